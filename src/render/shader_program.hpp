#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/math.hpp"

namespace fl::render {

/// A linked vertex + fragment program. Shader bodies are written without a #version line in
/// the common subset of GLSL 3.30 core and GLSL ES 3.00; the dialect picks the prefix.
class ShaderProgram {
  public:
    enum class Dialect { Desktop, Es };

    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    /// Returns false and fills `error` with the compiler or linker log on failure.
    bool build(std::string_view vertex_body, std::string_view fragment_body, Dialect dialect,
               std::string& error);
    static std::string prefix(Dialect dialect);

    void use() const;
    int location(const char* name);
    void set(const char* name, int v);
    void set(const char* name, float v);
    void set(const char* name, float x, float y);
    void set(const char* name, Vec3 v);
    void set(const char* name, float x, float y, float z, float w);
    void set(const char* name, const Mat4& m);

    std::uint32_t id() const { return id_; }

  private:
    std::uint32_t id_ = 0;
    std::unordered_map<std::string, int> locations_;
};

}  // namespace fl::render
