/*
 * Draws 3D parts into small off-screen pictures and keeps each one until something it shows
 * changes. draw() drops the slots of vanished owners, then for each shown PartPicture fills items_
 * through collect() and gather(), hashes them, and calls render() only if the hash is new. items_
 * is scratch space shared by these steps, so render() must follow the collect() for the same
 * picture. texture() hands out the finished result. The work needs the GL context to be current.
 */
#include "render/part_pictures.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/mesh_renderer.hpp"
#include "engine/part_picture.hpp"
#include "engine/runtime.hpp"
#include "render/gl_functions.hpp"
#include "render/world_renderer.hpp"

namespace fl::render {

namespace {

constexpr float kFieldOfView = 26;

// FNV-1a over what a picture shows: a change anywhere draws it again.
struct Signature {
    // Values are hashed by their raw bytes, so only plain types without padding belong here. A
    // pointer counts by its address: a mesh altered in place does not change the hash.
    std::uint64_t h = 1469598103934665603ull;
    void add(const void* data, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void add(const T& v) {
        add(&v, sizeof v);
    }
};

}  // namespace

PartPictures::~PartPictures() {
    for (auto& [key, slot] : slots_) release(slot);
}

void PartPictures::release(Slot& slot) {
    // Without loaded GL functions there is nothing to call. The names are zeroed afterwards, so a
    // second release does nothing and draw() can tell a slot without a target by framebuffer 0.
    if (!gl.loaded()) return;
    if (slot.framebuffer != 0) gl.DeleteFramebuffers(1, &slot.framebuffer);
    if (slot.depth != 0) gl.DeleteTextures(1, &slot.depth);
    slot.framebuffer = slot.depth = 0;
}

const Texture* PartPictures::texture(const PartPicture& p) const {
    auto it = slots_.find(&p);
    // The key is a bare address, which a later component may be given again. Comparing the owner
    // keeps it from receiving its predecessor's picture.
    if (it == slots_.end() || !it->second.ready || it->second.owner.get() != &p) return nullptr;
    return &it->second.color;
}

void PartPictures::gather(GameObject& o, const PartPicture& p, WorldRenderer& world,
                          const Mat4& to_subject, bool is_subject) {
    // The subject may be a roof board that is not fitted; under it, only what it shows.
    if (!is_subject && !o.active_self()) return;
    // A renderer that is off or has no mesh adds nothing itself, but its children are still
    // visited. An inactive object below the subject ends the walk for its whole branch.
    if (auto* r = o.get<MeshRenderer>(); r != nullptr && r->enabled() && r->mesh) {
        const auto add = [&](const Material* m) {
            SceneRenderer::Item item;
            if (!world.make_item(*r, item, m)) return;
            item.model = to_subject * item.model;
            item.cast_shadow = false;
            items_.push_back(item);
        };
        // The swapped material is matched by identity. With `under` set, the mesh is added twice,
        // `under` first and `with` after it.
        if (p.replace && p.with && r->shared_material() == p.replace) {
            if (p.under) add(p.under.get());
            add(p.with.get());
        } else {
            add(nullptr);
        }
    }
    for (GameObject* child : o.children()) gather(*child, p, world, to_subject, false);
}

bool PartPictures::collect(const PartPicture& p, WorldRenderer& world) {
    // Cleared before the subject is checked, so a failed collect leaves no items of the picture
    // before.
    items_.clear();
    GameObject* subject = p.subject.get();
    // Undoes only the subject's position and rotation. Moving or turning the whole subject
    // therefore leaves the picture, and its hash, the same.
    if (subject == nullptr) return false;
    // Seen in the subject's own axes but at its own size: a flat wheel stays flat.
    const Mat4 to_subject =
        Mat4::trs(subject->position(), subject->rotation(), Vec3::one()).inverse();
    gather(*subject, p, world, to_subject, true);
    return !items_.empty();
}

bool PartPictures::make_target(Slot& slot) {
    slot.color.create(kSize, kSize, 4, nullptr, true, false, true);
    gl.GenTextures(1, &slot.depth);
    gl.BindTexture(GL_TEXTURE_2D, slot.depth);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kSize, kSize, 0, GL_DEPTH_COMPONENT,
                  GL_UNSIGNED_INT, nullptr);
    // The default minifying filter expects mipmaps, and this texture has a single level.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.GenFramebuffers(1, &slot.framebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, slot.framebuffer);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, slot.color.id(),
                            0);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, slot.depth, 0);
    const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    // On failure the framebuffer goes back to 0 while the slot keeps its owner, so draw() passes
    // over it and does not try again each frame.
    if (!complete) release(slot);
    return complete;
}

void PartPictures::render(Slot& slot, const PartPicture& p, WorldRenderer& world) {
    // Seen from far enough for the bounding sphere, then the lens is narrowed until the
    // part's corners touch the edge: any part fills its picture.
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    // Hands all eight corners of an item's bounds to fn, in the subject's axes; the three bits of
    // i choose min or max for x, y and z.
    const auto corners = [](const SceneRenderer::Item& item, auto&& fn) {
        const Vec3 a = item.mesh->bounds_min(), b = item.mesh->bounds_max();
        for (int i = 0; i < 8; ++i)
            fn(item.model.transform_point(
                {(i & 1) ? b.x : a.x, (i & 2) ? b.y : a.y, (i & 4) ? b.z : a.z}));
    };
    // lo and hi start inside out so that the first corner sets both. This needs at least one item,
    // which collect() has made sure of.
    for (const auto& item : items_) {
        corners(item, [&](Vec3 c) {
            lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
            hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
        });
    }
    const Vec3 centre = (lo + hi) * 0.5f;
    const float radius = std::max((hi - lo).length() * 0.5f, 0.01f);
    // For radius 1 this is 1 / sin(13 degrees), about 4.45. The near and far planes below lie 1.5
    // radii to either side of the centre, so the sphere is never cut.
    const float distance = radius / std::sin(kFieldOfView * 0.5f * kDeg2Rad);
    const Quat turn = Quat::euler(p.view);
    const Vec3 eye = centre - turn * Vec3::forward() * distance;

    SceneRenderer::View view;
    // The flip makes points before the camera have negative z, which the v.z test below and the
    // projection count on.
    view.view = Mat4::scale({1, 1, -1}) * Mat4::trs(eye, turn, Vec3::one()).inverse();
    const float aspect = std::clamp(p.aspect, 0.1f, 10.0f);
    // The largest tangent of half the view angle that any corner needs. A corner at (0.6, 0.3, -4)
    // with aspect 2 needs 0.15 / 2 = 0.075 across and 0.075 up; with the 4 percent margin the lens
    // becomes about 8.9 degrees.
    float spread = 0.01f;
    for (const auto& item : items_) {
        corners(item, [&](Vec3 c) {
            const Vec3 v = view.view.transform_point(c);
            if (v.z < -0.001f)
                spread = std::max({spread, std::fabs(v.x / v.z) / aspect, std::fabs(v.y / v.z)});
        });
    }
    const float fov = 2 * std::atan(spread * 1.04f) / kDeg2Rad;
    view.projection = Mat4::perspective(fov, aspect, std::max(distance - radius * 1.5f, 0.01f),
                                        distance + radius * 1.5f);
    view.position = eye;
    // The target is square whatever the aspect, so a picture has the right proportions only when
    // shown at its own aspect.
    view.viewport[2] = view.viewport[3] = kSize;
    view.clear[0] = view.clear[1] = view.clear[2] = view.clear[3] = 0;  // see-through

    // A studio light from over the viewer's left shoulder, whichever way the part is seen.
    SceneRenderer::Lighting light;
    light.direction = turn * Vec3{0.45f, -0.65f, 0.6f}.normalized();
    light.intensity = 1.1f;
    light.sky = {0.62f, 0.64f, 0.7f};
    light.ground = {0.4f, 0.38f, 0.36f};
    light.fog_density = 0;
    light.shadows = false;

    gl.BindFramebuffer(GL_FRAMEBUFFER, slot.framebuffer);
    world.scene().render(view, light, items_);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    // The smaller levels still hold the previous picture, so they are rebuilt after each render.
    slot.color.bind(0);
    gl.GenerateMipmap(GL_TEXTURE_2D);
    slot.ready = true;
    ++drawn_;
}

void PartPictures::draw(Runtime& runtime, WorldRenderer& world) {
    // Runs before the slots are looked up below, so that a new component at an old address starts
    // with a fresh slot.
    for (auto it = slots_.begin(); it != slots_.end();) {
        if (it->second.owner.get() != it->first) {
            release(it->second);
            it = slots_.erase(it);
        } else {
            ++it;
        }
    }
    for (PartPicture* p : PartPicture::shown()) {
        // The list is shared between runtimes, hence the first test. A picture that is switched
        // off keeps its slot and the last image in it.
        if (&p->runtime() != &runtime || !p->is_active_and_enabled()) continue;
        if (!collect(*p, world)) {
            // Nothing to show (no subject now): no stale picture either.
            if (auto it = slots_.find(p); it != slots_.end()) it->second.ready = false;
            continue;
        }
        Signature sig;
        sig.add(p->view);
        sig.add(p->aspect);
        for (const auto& item : items_) {
            sig.add(item.mesh);
            // Rounded: a part of a model on a turntable comes out a hair different each frame.
            for (float v : item.model.m) sig.add(std::lround(v * 1e4f));
            sig.add(item.color);
            sig.add(item.texture);
            sig.add(item.uv);
            sig.add(item.tile);
            sig.add(item.object_scale);
            sig.add(item.emission);
        }
        Slot& slot = slots_[p];
        if (slot.owner.get() != p) {
            slot.owner = p;
            if (!make_target(slot)) continue;
        }
        // Either the target could not be made earlier, or the stored picture still shows exactly
        // this.
        if (slot.framebuffer == 0 || (slot.ready && slot.signature == sig.h)) continue;
        slot.signature = sig.h;
        render(slot, *p, world);
    }
}

}  // namespace fl::render
