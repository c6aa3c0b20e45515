#include "render/gl_functions.hpp"

#include <string>

namespace fl::render {

GlFunctions gl;

const char* GlFunctions::load(Resolver resolve) {
    const char* missing = nullptr;
#define FL_GL_LOAD(type, name)                          \
    name = reinterpret_cast<type>(resolve("gl" #name)); \
    if (name == nullptr && missing == nullptr) missing = "gl" #name;
    FL_GL_FUNCTIONS(FL_GL_LOAD)
#undef FL_GL_LOAD
    return missing;
}

}  // namespace fl::render
