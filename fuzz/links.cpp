// Feeds arbitrary text as the links file. It never throws; whatever address it keeps must be
// one the platform would open.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/application.hpp"
#include "engine/log.hpp"
#include "frontend/links.hpp"
#include "memory_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fl::Log log;
    log.set_stderr(false);
    const fl::fuzz::MemoryFile file(data, size);
    const fl::Links links = fl::Links::load(file.path(), log);
    for (const auto* url : {&links.developer_page, &links.privacy_policy})
        if (!url->empty() && !fl::Application::is_allowed_url(*url)) std::abort();
    for (const auto& g : links.promotions)
        if (!g.url.empty() && !fl::Application::is_allowed_url(g.url)) std::abort();
    (void)links.menu_promotion(0);
    (void)links.menu_promotion(1);
    return 0;
}
