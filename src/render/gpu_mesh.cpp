/*
 * Owns one vertex array with its vertex and index buffers and draws them as triangles. Upload
 * fills the buffers, records the attribute layout in the vertex array, and stores the index count,
 * bounds and closedness, so the CPU mesh is not needed for drawing. The three GL names are made
 * and freed together, and `vao_` being zero stands for having none.
 */
#include "render/gpu_mesh.hpp"

#include <cstddef>
#include <utility>

#include "render/gl_functions.hpp"

namespace fl::render {

GpuMesh::GpuMesh(const MeshData& data) {
    upload(data);
}

GpuMesh::~GpuMesh() {
    release();
}

GpuMesh::GpuMesh(GpuMesh&& other) noexcept {
    *this = std::move(other);
}

GpuMesh& GpuMesh::operator=(GpuMesh&& other) noexcept {
    // Moving onto itself would otherwise free the buffers it is meant to keep.
    if (this != &other) {
        release();
        // The source is left with zero names, so its destructor deletes nothing.
        vao_ = std::exchange(other.vao_, 0u);
        vbo_ = std::exchange(other.vbo_, 0u);
        ibo_ = std::exchange(other.ibo_, 0u);
        index_count_ = std::exchange(other.index_count_, 0);
        min_ = other.min_;
        max_ = other.max_;
        outside_only_ = other.outside_only_;
        closed_ = other.closed_;
    }
    return *this;
}

void GpuMesh::release() {
    // Without loaded functions there is nothing to call, so the names are just forgotten.
    if (vao_ != 0 && gl.loaded()) {
        gl.DeleteVertexArrays(1, &vao_);
        gl.DeleteBuffers(1, &vbo_);
        gl.DeleteBuffers(1, &ibo_);
    }
    vao_ = vbo_ = ibo_ = 0;
    index_count_ = 0;
}

void GpuMesh::upload(const MeshData& data) {
    // A second upload reuses the names and replaces the contents.
    if (vao_ == 0) {
        gl.GenVertexArrays(1, &vao_);
        gl.GenBuffers(1, &vbo_);
        gl.GenBuffers(1, &ibo_);
    }
    gl.BindVertexArray(vao_);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    gl.BufferData(GL_ARRAY_BUFFER,
                  static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshData::Vertex)),
                  data.vertices.data(), GL_STATIC_DRAW);
    // The index buffer binding is stored in the bound vertex array, so that must be bound before
    // this and unbound first afterwards.
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                  static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                  data.indices.data(), GL_STATIC_DRAW);
    constexpr auto stride = static_cast<GLsizei>(sizeof(MeshData::Vertex));
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(offsetof(MeshData::Vertex, nx)));
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(offsetof(MeshData::Vertex, u)));
    gl.EnableVertexAttribArray(13);
    gl.VertexAttribPointer(13, 4, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(offsetof(MeshData::Vertex, r)));
    gl.BindVertexArray(0);
    index_count_ = static_cast<std::int32_t>(data.indices.size());
    data.bounds(min_, max_);
    // A solid mesh is not asked: its trim and lamps lie on it in open pieces.
    closed_ = !data.solid && data.closed();
    outside_only_ = data.solid || closed_;
}

void GpuMesh::draw() const {
    if (index_count_ == 0) return;
    gl.BindVertexArray(vao_);
    gl.DrawElements(GL_TRIANGLES, index_count_, GL_UNSIGNED_INT, nullptr);
}

void GpuMesh::draw_instanced(int count, std::int32_t first, std::int32_t indices) const {
    // The default -1 means the rest of the mesh: with 300 indices and `first` 60, 240 are drawn.
    if (indices < 0) indices = index_count_ - first;
    if (indices <= 0 || count <= 0) return;
    gl.DrawElementsInstanced(
        GL_TRIANGLES, indices, GL_UNSIGNED_INT,
        reinterpret_cast<const void*>(static_cast<std::size_t>(first) * sizeof(std::uint32_t)),
        count);
}

}  // namespace fl::render
