/*
 * Keeps one process-wide list of enabled pictures: on_enable adds each without duplicates, and
 * both on_disable and the destructor take it out.
 */
#include "engine/part_picture.hpp"

#include <algorithm>

namespace fl {

namespace {
std::vector<PartPicture*> g_shown;
}  // namespace

PartPicture::~PartPicture() {
    std::erase(g_shown, this);
}

const std::vector<PartPicture*>& PartPicture::shown() {
    return g_shown;
}

void PartPicture::on_enable() {
    if (std::find(g_shown.begin(), g_shown.end(), this) == g_shown.end()) g_shown.push_back(this);
}

void PartPicture::on_disable() {
    std::erase(g_shown, this);
}

}  // namespace fl
