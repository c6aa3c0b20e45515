/*
 * Fills the shared table of GL entry points by asking the resolver for each name in the list,
 * going on past a missing one and reporting the first. It then calls the freshly fetched query
 * functions, so a context must be current when it runs.
 */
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
    // A desktop driver hands out an entry point for any name; only trust this one where the
    // version or the extension promises it.
    ReleaseShaderCompiler = nullptr;
    GLint major = 0, minor = 0;
    if (GetIntegerv != nullptr) {
        GetIntegerv(GL_MAJOR_VERSION, &major);
        GetIntegerv(GL_MINOR_VERSION, &minor);
    }
    bool es = false, es2_compatible = false;
    if (GetString != nullptr) {
        const auto* version = reinterpret_cast<const char*>(GetString(GL_VERSION));
        // Only a prefix counts: GLES version strings begin with these words.
        es = version != nullptr && std::string(version).find("OpenGL ES") == 0;
    }
    if (GetStringi != nullptr && GetIntegerv != nullptr) {
        GLint count = 0;
        GetIntegerv(GL_NUM_EXTENSIONS, &count);
        for (GLint i = 0; i < count && !es2_compatible; ++i) {
            const auto* name = reinterpret_cast<const char*>(GetStringi(GL_EXTENSIONS, GLuint(i)));
            es2_compatible = name != nullptr && std::string(name) == "GL_ARB_ES2_compatibility";
        }
    }
    // A desktop 3.3 context without the extension keeps the null pointer, while 4.1 gets the
    // function.
    if (es || major > 4 || (major == 4 && minor >= 1) || es2_compatible)
        ReleaseShaderCompiler =
            reinterpret_cast<PFNGLRELEASESHADERCOMPILERPROC>(resolve("glReleaseShaderCompiler"));
    return missing;
}

}  // namespace fl::render
