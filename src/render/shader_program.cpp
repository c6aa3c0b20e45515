/*
 * Builds a GL program from two shader bodies and sets its uniforms by name. A rebuild replaces the
 * old program only after the new one has linked, so a failure leaves the old one in place. The
 * setters share a cache of uniform locations that lasts until the next successful build. They
 * write to whichever program is current, so use() has to come before them.
 */
#include "render/shader_program.hpp"

#include <vector>

#include "render/gl_functions.hpp"

namespace fl::render {

namespace {

// Returns 0 on failure, a name GL never gives a shader, with the log in `error`. Otherwise the
// caller owns the shader and must delete it.
GLuint compile(GLenum kind, const std::string& source, std::string& error) {
    GLuint shader = gl.CreateShader(kind);
    const char* text = source.c_str();
    gl.ShaderSource(shader, 1, &text, nullptr);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        GLint length = 0;
        gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one zeroed byte, so that an empty log still reads as a terminated string.
        std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1));
        gl.GetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") +
                log.data();
        gl.DeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
    if (id_ != 0 && gl.loaded()) gl.DeleteProgram(id_);
}

std::string ShaderProgram::prefix(Dialect dialect) {
    if (dialect == Dialect::Es) {
        // GLSL ES gives fragment shaders no default precision for floats, nor any stage one for
        // shadow samplers, so both are declared here. The #version line has to come before
        // everything else in the source.
        return "#version 300 es\nprecision highp float;\nprecision highp int;\n"
               "precision highp sampler2DShadow;\n";
    }
    return "#version 330 core\n";
}

bool ShaderProgram::build(std::string_view vertex_body, std::string_view fragment_body,
                          Dialect dialect, std::string& error) {
    std::string head = prefix(dialect);
    GLuint vs = compile(GL_VERTEX_SHADER, head + std::string(vertex_body), error);
    if (vs == 0) return false;
    GLuint fs = compile(GL_FRAGMENT_SHADER, head + std::string(fragment_body), error);
    if (fs == 0) {
        gl.DeleteShader(vs);
        return false;
    }
    GLuint program = gl.CreateProgram();
    gl.AttachShader(program, vs);
    gl.AttachShader(program, fs);
    gl.LinkProgram(program);
    // GL only marks an attached shader for deletion and frees it along with the program, so
    // neither outcome below has shaders left to clean up.
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint ok = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        GLint length = 0;
        gl.GetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1));
        gl.GetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = std::string("link: ") + log.data();
        gl.DeleteProgram(program);
        return false;
    }
    if (id_ != 0) gl.DeleteProgram(id_);
    id_ = program;
    // Locations belong to one linked program; old ones could point at other uniforms in the new
    // one.
    locations_.clear();
    return true;
}

void ShaderProgram::use() const {
    gl.UseProgram(id_);
}

int ShaderProgram::location(const char* name) {
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    int loc = gl.GetUniformLocation(id_, name);
    // A name the program lacks is cached too, as -1, which GL ignores when a uniform is set.
    locations_.emplace(name, loc);
    return loc;
}

void ShaderProgram::set(const char* name, int v) {
    gl.Uniform1i(location(name), v);
}
void ShaderProgram::set(const char* name, float v) {
    gl.Uniform1f(location(name), v);
}
void ShaderProgram::set(const char* name, float x, float y) {
    gl.Uniform2f(location(name), x, y);
}
void ShaderProgram::set(const char* name, Vec3 v) {
    gl.Uniform3f(location(name), v.x, v.y, v.z);
}
void ShaderProgram::set(const char* name, float x, float y, float z, float w) {
    gl.Uniform4f(location(name), x, y, z, w);
}
void ShaderProgram::set(const char* name, const Mat4& m) {
    // GL_FALSE makes GL read the sixteen floats column by column, the order Mat4 has to keep them
    // in.
    gl.UniformMatrix4fv(location(name), 1, GL_FALSE, m.data());
}

}  // namespace fl::render
