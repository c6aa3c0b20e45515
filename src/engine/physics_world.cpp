/*
 * Mirrors the game's colliders and rigid bodies into a Bullet world, steps it and answers ray and
 * sphere queries. New colliders and bodies wait in pending lists until a step or query flushes
 * them, bodies first; each then becomes an Entry or part of one, and an Entry owns its Bullet
 * object and shapes. A step copies moved poses in, simulates, copies the poses of active dynamic
 * bodies out and then tells listeners about new trigger contacts. The user pointer of a Bullet
 * object leads back to its Entry, which is how the pair filter, the queries and the trigger pass
 * find the game's side.
 */
#include "engine/physics_world.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/collider.hpp"
#include "engine/game_object.hpp"
#include "engine/ground_steps.hpp"
#include "engine/rigid_body.hpp"
#include "engine/runtime.hpp"
#include "engine/scenery_broadphase.hpp"

namespace fl {

namespace {

btVector3 bt(Vec3 v) {
    return {v.x, v.y, v.z};
}
btQuaternion bt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
Vec3 to_vec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
Quat to_quat(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

// Scale is left out because a Bullet transform holds rotation and position alone; it goes into the
// shapes and the centre offset instead.
btTransform pose_of(const GameObject& o) {
    return btTransform(bt(o.rotation().normalized()), bt(o.position()));
}

// Positions match within 1e-5 units, as the squared distance is held against 1e-10. Rotations go
// by the absolute dot product, since q and -q turn a thing the same way.
bool near_pose(const btTransform& a, const btTransform& b) {
    return (a.getOrigin() - b.getOrigin()).length2() < 1e-10f &&
           std::fabs(std::fabs(a.getRotation().dot(b.getRotation())) - 1.0f) < 1e-7f;
}

// The root counts as under itself, so a query that ignores an object also ignores the colliders on
// it.
bool under(const GameObject* o, const GameObject* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

// Whether a query that looks at the layers in `mask` and past `ignore` takes `c`.
bool wanted(const Collider* c, std::uint32_t mask, const GameObject* ignore) {
    // Masking keeps the shift within 32 bits: layer 33 would be read as layer 1.
    if (!c || !((mask >> (c->object().layer & 31)) & 1u)) return false;
    return !ignore || !under(&c->object(), ignore);
}

RaycastHit hit_on(Collider* c, const btVector3& point, const btVector3& normal, float distance) {
    RaycastHit hit;
    hit.collider = c;
    hit.object = &c->object();
    hit.point = to_vec(point);
    hit.normal = to_vec(normal.normalized());
    hit.distance = distance;
    return hit;
}

bool alive(const GameObject& o) {
    return o.active_in_hierarchy() && !o.destroyed();
}

// Keeps the transform Bullet reads for kinematic bodies (it derives their velocity from
// the change) and receives the one it writes for dynamic bodies.
struct Motion : btMotionState {
    btTransform pose = btTransform::getIdentity();
    void getWorldTransform(btTransform& out) const override { out = pose; }
    void setWorldTransform(const btTransform& in) override { pose = in; }
};

}  // namespace

// One Bullet collision object: a rigid body with its compound of colliders, or a collider
// of its own (static scenery, a trigger).
struct Entry {
    enum class Kind { Static, Trigger, Body };
    Kind kind = Kind::Static;
    Collider* collider = nullptr;  // own collider; for a body its first part
    RigidBody* rigid = nullptr;    // the body, or the body a trigger rides with
    std::vector<Collider*> parts;  // a body's colliders, in compound child order
    // Bullet holds plain pointers to these. For a body they are the child shapes in the order of
    // `parts`, then the compound. Declared before `object`, so the object is destroyed first.
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::unique_ptr<btRigidBody> object;
    Motion motion;
    btTransform last = btTransform::getIdentity();  // pose last synced with the object
    bool dirty = false;                             // a body whose colliders changed
    std::uint64_t order = 0;                        // when it entered: entries stay in this order

    // Whose pose and layer the entry goes by. A trigger riding with a body still answers with its
    // own collider's object.
    GameObject& owner() const { return kind == Kind::Body ? rigid->object() : collider->object(); }
    bool trigger() const { return kind == Kind::Trigger; }
    bool dynamic() const { return kind == Kind::Body && !rigid->is_kinematic(); }
    // Kinematic bodies count as moving too, and so does a trigger whose body has its Bullet
    // object.
    bool moving() const { return kind == Kind::Body || (rigid && rigid->bullet()); }
    const RigidBody* body_of() const { return rigid && rigid->bullet() ? rigid : nullptr; }
};

// Bullet's default pools hold 4096 contact manifolds and algorithms, written through at
// construction (3.6 MB); a level keeps a few hundred at most, and more fall back to the heap.
static btDefaultCollisionConstructionInfo small_pools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}

// The order of the members matters: the world is built on the four above it and must go before
// them, while the entries are declared after it and go first.
struct PhysicsWorld::Impl : btOverlapFilterCallback {
    btDefaultCollisionConfiguration config{small_pools()};
    btCollisionDispatcher dispatcher{&config};
    // Scenery pairs only with dynamic bodies and triggers (see needBroadphaseCollision).
    SceneryBroadphase broadphase{[](const btBroadphaseProxy* p) {
        // A kinematic body counts as scenery here as well, being neither dynamic nor a trigger.
        const Entry* e = entry_of(static_cast<const btCollisionObject*>(p->m_clientObject));
        return e && !e->dynamic() && !e->trigger();
    }};
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<Entry>> entries;
    // Colliders with an entry of their own; those merged into a body's compound are found through
    // its `parts`. Both maps hold plain pointers into `entries`, so whoever removes an entry must
    // also take it out of its map.
    std::unordered_map<const Collider*, Entry*> own;
    std::unordered_map<const RigidBody*, Entry*> bodies;
    // Pairs that touched after the last step, lower address first, so that a pair has one key.
    std::set<std::pair<Entry*, Entry*>> overlaps;
    std::vector<Collider*> pending_colliders;
    std::vector<RigidBody*> pending_bodies;
    // Bit b of collide[a] says whether layers a and b meet. The pair filter reads one direction,
    // so the table must stay symmetric.
    std::uint32_t collide[32];
    // Whose pose each entry reads, and which of those objects moved since the last sync.
    std::unordered_map<const GameObject*, std::vector<Entry*>> readers;
    std::vector<GameObject*> moved;
    std::vector<Entry*> to_sync;
    std::uint64_t next_order = 0;

    static Entry* entry_of(const btCollisionObject* o) {
        return o ? static_cast<Entry*>(o->getUserPointer()) : nullptr;
    }

    Impl() {
        // Until told otherwise, each layer meets all 32.
        std::fill(std::begin(collide), std::end(collide), ~0u);
        world.setGravity(btVector3(0, -9.81f, 0));
        world.getPairCache()->setOverlapFilterCallback(this);
        // Scenery does not move by itself: its bounds are updated when the game moves it.
        world.setForceUpdateAllAabbs(false);
    }
    ~Impl() override {
        // The entries are destroyed before the world, which would be left with pointers to freed
        // objects if they were not taken out here.
        for (auto& e : entries) world.removeRigidBody(e->object.get());
    }

    // Which pairs Bullet should even look at: anything against a moving dynamic body, and
    // triggers against anything that rides on a body. Static scenery never meets itself.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const Entry* a = entry_of(static_cast<btCollisionObject*>(p0->m_clientObject));
        const Entry* b = entry_of(static_cast<btCollisionObject*>(p1->m_clientObject));
        // Objects that carry no entry are left to Bullet.
        if (!a || !b) return true;
        // A trigger does not meet the body it rides with, nor another trigger of that body.
        if (a->body_of() && a->body_of() == b->body_of()) return false;
        // A kinematic body therefore passes against a dynamic body or a trigger, but not against
        // scenery or another kinematic body.
        const bool wanted = a->dynamic() || b->dynamic() ||
                            ((a->trigger() || b->trigger()) && (a->moving() || b->moving()));
        if (!wanted) return false;
        const int la = a->owner().layer & 31, lb = b->owner().layer & 31;
        return (collide[la] >> lb) & 1u;
    }

    void add_entry(std::unique_ptr<Entry> e) {
        // The user pointer must be set before the object is added: adding it can run the pair
        // filter, which finds the entry through it. Group 1 with mask -1 shuts nothing out, so the
        // choice stays with needBroadphaseCollision.
        e->object->setUserPointer(e.get());
        world.addRigidBody(e->object.get(), 1, -1);
        e->order = next_order++;
        GameObject& o = e->owner();
        readers[&o].push_back(e.get());
        // Counts the entries that read this object's pose; remove_entry drops the object from
        // `moved` when the count returns to zero.
        ++o.physics_refs_;
        entries.push_back(std::move(e));
    }

    void forget_moved(GameObject& o) {
        // The flag spares a search through `moved` for objects that are not listed.
        if (!o.physics_moved_) return;
        o.physics_moved_ = false;
        std::erase(moved, &o);
    }

    // The set holds plain pointers. A later entry given the same address would otherwise pass for
    // one already touching, and its first contact would go unreported.
    void drop_overlaps(Entry* e) {
        for (auto it = overlaps.begin(); it != overlaps.end();)
            it = (it->first == e || it->second == e) ? overlaps.erase(it) : std::next(it);
    }

    // Frees the entry, so `e` is dangling afterwards. Callers first take it out of `own` or
    // `bodies` and copy whatever they still need from it.
    void remove_entry(Entry* e) {
        world.removeRigidBody(e->object.get());
        drop_overlaps(e);
        // The owner is still whole here, also from a component's destructor: its components
        // go before the fields this touches.
        GameObject& o = e->owner();
        if (auto it = readers.find(&o); it != readers.end()) {
            std::erase(it->second, e);
            if (it->second.empty()) readers.erase(it);
        }
        if (--o.physics_refs_ == 0) forget_moved(o);
        std::erase_if(entries, [e](const auto& p) { return p.get() == e; });
    }

    // The centre is scaled before the object's rotation applies: a centre of (0, 1, 0) on an
    // unrotated object of scale 2 lies 2 units above its origin.
    static btTransform collider_pose(const Collider& c) {
        const GameObject& o = c.object();
        btTransform t = pose_of(o);
        return t * btTransform(btQuaternion::getIdentity(), bt(c.center.scaled(o.lossy_scale())));
    }

    // Enters a collider on its own: a trigger, or a solid one that is in no body's compound. The
    // collider must not be in the world yet.
    void add_own(Collider& c) {
        auto e = std::make_unique<Entry>();
        e->kind = c.is_trigger ? Entry::Kind::Trigger : Entry::Kind::Static;
        e->collider = &c;
        e->rigid = c.attached_rigid_body();
        e->shapes.push_back(c.make_shape(c.object().lossy_scale()));
        // Zero mass makes the object immovable for Bullet, and with no motion state its pose has
        // to be set by hand, here and in sync_in.
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, e->shapes.back().get());
        e->object = std::make_unique<btRigidBody>(info);
        e->last = collider_pose(c);
        e->object->setWorldTransform(e->last);
        int flags = e->object->getCollisionFlags();
        // Contacts are still found, which step() needs to report them, but they push nothing.
        if (c.is_trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (e->rigid) {
            // Rides along with its body: moved every step, never asleep.
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            e->object->setActivationState(DISABLE_DEACTIVATION);
        }
        e->object->setCollisionFlags(flags);
        own[&c] = e.get();
        c.in_world_ = true;
        add_entry(std::move(e));
    }

    // (Re)builds a body's compound from the colliders that belong to it.
    void build_body(Entry& e) {
        RigidBody& rb = *e.rigid;
        GameObject& root = rb.object();
        // Flags are cleared for the old parts first, so a collider that no longer belongs ends up
        // marked as out; those kept are marked again below.
        for (Collider* c : e.parts) c->in_world_ = false;
        e.parts.clear();
        e.dirty = false;
        std::vector<Collider*> all;
        root.get_all_in_children<Collider>(all);
        for (Collider* c : all) {
            // Triggers keep entries of their own, and a collider below a nested body belongs to
            // that body, not to this one.
            if (c->is_trigger || !c->is_active_and_enabled() || c->attached_rigid_body() != &rb)
                continue;
            // A collider that came in earlier as scenery would otherwise be in the world twice.
            // The map entry goes first, because remove_entry frees what it points to.
            if (auto it = own.find(c); it != own.end()) {
                Entry* stale = it->second;
                own.erase(it);
                remove_entry(stale);
            }
            e.parts.push_back(c);
            c->in_world_ = true;
        }
        e.collider = e.parts.empty() ? nullptr : e.parts.front();
        std::vector<std::unique_ptr<btCollisionShape>> shapes;
        auto compound = std::make_unique<btCompoundShape>();
        // Child poses are relative to the body: with an unrotated root at x = 10 and a collider at
        // x = 12, the child sits at x = 2.
        const btTransform inv = pose_of(root).inverse();
        for (Collider* c : e.parts) {
            // Child i of the compound is parts[i]; raycast relies on this to name the collider it
            // hit.
            shapes.push_back(c->make_shape(c->object().lossy_scale()));
            compound->addChildShape(inv * collider_pose(*c), shapes.back().get());
        }
        btVector3 inertia(0, 0, 0);
        // Bullet takes zero mass as immovable, so a dynamic body gets at least 0.001.
        const float mass = rb.is_kinematic() ? 0.0f : std::max(rb.mass, 1e-3f);
        if (mass > 0) {
            if (compound->getNumChildShapes() > 0) compound->calculateLocalInertia(mass, inertia);
            if (!(inertia.length2() > 0)) inertia = btVector3(mass, mass, mass) * 0.1f;
        }
        const bool in = e.object != nullptr;
        // The shape must not change while the object is in the world, as Bullet's bounds and
        // cached contacts still belong to the old one.
        if (in) world.removeRigidBody(e.object.get());
        if (!in) {
            btRigidBody::btRigidBodyConstructionInfo info(mass, &e.motion, compound.get(), inertia);
            e.object = std::make_unique<btRigidBody>(info);
        } else {
            e.object->setCollisionShape(compound.get());
        }
        shapes.push_back(std::move(compound));
        e.shapes.swap(shapes);  // the old shapes go only now that Bullet forgot them
        apply_kind(e, mass, inertia);
        // After a first build the object is not yet in the world: enter_body hands it to
        // add_entry, which sets the user pointer first.
        if (in) world.addRigidBody(e.object.get(), 1, -1);
    }

    // Applies the body's settings to its Bullet object. build_body calls this while the object is
    // outside the world, so that adding it again finds flags and gravity already in place.
    void apply_kind(Entry& e, float mass, const btVector3& inertia) {
        RigidBody& rb = *e.rigid;
        btRigidBody& body = *e.object;
        int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (rb.is_kinematic()) {
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            body.setMassProps(0.0f, btVector3(0, 0, 0));
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            // Bullet reads the motion state of a kinematic body in a step unless the body sleeps,
            // so it must not fall asleep.
            body.setActivationState(DISABLE_DEACTIVATION);
        } else {
            body.setMassProps(mass, inertia);
            body.forceActivationState(ACTIVE_TAG);
            body.activate(true);
        }
        body.setCollisionFlags(flags);
        body.updateInertiaTensor();
        body.setDamping(rb.linear_damping, rb.angular_damping);
        if (rb.use_gravity) {
            body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(world.getGravity());
        } else {
            // Zero gravity alone would not last: Bullet hands the world's gravity to a body when
            // it is added or when that gravity changes, unless this flag is set.
            body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(btVector3(0, 0, 0));
        }
        // All copies of the pose are brought together, so the next sync_in does not take the
        // difference for a teleport and the step starts without a jump.
        e.last = pose_of(rb.object());
        e.motion.pose = e.last;
        body.setWorldTransform(e.last);
        body.setInterpolationWorldTransform(e.last);
    }

    Entry* body_entry(const RigidBody& rb) {
        auto it = bodies.find(&rb);
        return it == bodies.end() ? nullptr : it->second;
    }

    // Before a step: bring Bullet up to date with objects the game moved. Only entries
    // whose object moved are looked at, in the order they entered as ever: Bullet's
    // broadphase tree takes its shape from the order of its updates.
    void sync_in() {
        // forget_collider leaves this rebuild for later. It has to come before the gathering
        // below, since a rebuild can remove entries and `to_sync` holds plain pointers.
        for (auto& [rb, e] : bodies)
            if (e->dirty) build_body(*e);
        to_sync.clear();
        for (GameObject* o : moved) {
            o->physics_moved_ = false;
            if (auto it = readers.find(o); it != readers.end())
                to_sync.insert(to_sync.end(), it->second.begin(), it->second.end());
        }
        moved.clear();
        std::sort(to_sync.begin(), to_sync.end(),
                  [](const Entry* a, const Entry* b) { return a->order < b->order; });
        for (Entry* e : to_sync) {
            if (e->kind == Entry::Kind::Body) {
                const btTransform now = pose_of(e->rigid->object());
                // A kinematic body takes up its new pose from the motion state during the step.
                // For a dynamic one, `last` holds what sync_out wrote, so a difference here means
                // that the game moved it; its velocity is kept.
                if (e->rigid->is_kinematic()) {
                    e->motion.pose = now;
                } else if (!near_pose(now, e->last)) {
                    e->object->setWorldTransform(now);  // teleported by the game
                    e->object->setInterpolationWorldTransform(now);
                    e->motion.pose = now;
                    e->object->activate(true);
                }
                e->last = now;
            } else {
                const btTransform now = collider_pose(*e->collider);
                if (near_pose(now, e->last)) continue;
                e->last = now;
                e->object->setWorldTransform(now);
                // Bullet does not refresh the bounds of resting objects here, as the constructor
                // turned that off. Without this call, pairs and queries would look for the
                // collider in its old place.
                world.updateSingleAabb(e->object.get());
            }
        }
    }

    // After a step: moving bodies write their pose back to their objects.
    void sync_out() {
        for (auto& e : entries) {
            // A sleeping body has not moved, so its object already has the right pose.
            if (!e->dynamic() || !e->object->isActive()) continue;
            const btTransform& t = e->object->getWorldTransform();
            GameObject& o = e->rigid->object();
            o.set_position(to_vec(t.getOrigin()));
            o.set_rotation(to_quat(t.getRotation()).normalized());
            // Read back from the object, just as sync_in will do, so that rounding on the way
            // through it does not pass for a teleport.
            e->last = pose_of(o);
        }
    }
};

PhysicsWorld::PhysicsWorld(Runtime& rt) : runtime_(rt), impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

btDiscreteDynamicsWorld& PhysicsWorld::bullet() {
    return impl_->world;
}

void PhysicsWorld::set_gravity(Vec3 g) {
    impl_->world.setGravity(bt(g));
    // Bullet passes a new world gravity to active bodies alone; this loop reaches the sleeping
    // ones too, though it does not wake them.
    for (auto& e : impl_->entries)
        if (e->kind == Entry::Kind::Body && e->rigid->use_gravity) e->object->setGravity(bt(g));
}

// Bodies still waiting in the pending list are not counted.
int PhysicsWorld::body_count() const {
    return int(impl_->bodies.size());
}

// A body counts once with all its solid colliders: one with three of them and a trigger makes two
// entries.
int PhysicsWorld::collision_object_count() const {
    return int(impl_->entries.size());
}

void PhysicsWorld::set_layers_collide(int a, int b, bool on) {
    // Layers outside 0 to 31 are ignored, as they would index past the table.
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    // Bit y of row x is changed alone; calling it both ways round keeps the table symmetric.
    auto set = [&](int x, int y) {
        impl_->collide[x] = on ? impl_->collide[x] | (1u << y) : impl_->collide[x] & ~(1u << y);
    };
    set(a, b);
    set(b, a);
}

bool PhysicsWorld::layers_collide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (impl_->collide[a] >> b) & 1u;
}

void PhysicsWorld::add_collider(Collider& c) {
    // Entered at the next step or query, so that a collider set up right after it was
    // added (size, trigger flag) enters the world as configured.
    if (c.in_world_) return;
    if (std::find(impl_->pending_colliders.begin(), impl_->pending_colliders.end(), &c) ==
        impl_->pending_colliders.end())
        impl_->pending_colliders.push_back(&c);
}

void PhysicsWorld::flush_pending() {
    Impl& im = *impl_;
    // Each list is emptied before it is walked, so anything queued meanwhile waits for the next
    // round instead of upsetting the loop. Items no longer enabled are dropped, and colliders
    // already taken in by a body's build are passed over by enter_collider.
    while (!im.pending_bodies.empty() || !im.pending_colliders.empty()) {
        // Bodies first: each takes in its colliders in one build.
        auto bodies = std::exchange(im.pending_bodies, {});
        for (RigidBody* rb : bodies)
            if (rb->is_active_and_enabled()) enter_body(*rb);
        auto colliders = std::exchange(im.pending_colliders, {});
        for (Collider* c : colliders)
            if (c->is_active_and_enabled()) enter_collider(*c);
    }
}

void PhysicsWorld::enter_collider(Collider& c) {
    if (c.in_world_) return;
    RigidBody* rb = c.attached_rigid_body();
    if (!c.is_trigger && rb) {
        // A solid collider joins its body by a rebuild of the whole compound. If the body has not
        // entered, the collider stands alone until that body's build takes it over.
        if (Entry* body = impl_->body_entry(*rb)) {
            impl_->build_body(*body);
            return;
        }
    }
    impl_->add_own(c);
}

void PhysicsWorld::remove_collider(Collider& c) {
    std::erase(impl_->pending_colliders, &c);
    if (!c.in_world_) return;
    // A collider in the world has either an entry of its own or a place among a body's parts; the
    // two cases are tried in turn.
    if (auto it = impl_->own.find(&c); it != impl_->own.end()) {
        Entry* e = it->second;
        impl_->own.erase(it);
        impl_->remove_entry(e);
        c.in_world_ = false;
        return;
    }
    for (auto& [rb, e] : impl_->bodies) {
        if (std::find(e->parts.begin(), e->parts.end(), &c) == e->parts.end()) continue;
        // Rebuild without it: build_body skips colliders that are no longer enabled.
        std::erase(e->parts, &c);
        // Cleared by hand, because build_body resets the flags of those still in `parts` and this
        // one has just left.
        c.in_world_ = false;
        impl_->build_body(*e);
        return;
    }
    c.in_world_ = false;
}

void PhysicsWorld::add_body(RigidBody& rb) {
    if (impl_->body_entry(rb)) return;
    if (std::find(impl_->pending_bodies.begin(), impl_->pending_bodies.end(), &rb) ==
        impl_->pending_bodies.end())
        impl_->pending_bodies.push_back(&rb);
}

// Builds the Bullet object, fills in the body's own fields and only then adds the entry, so the
// body is complete before the world and its pair filter see it.
void PhysicsWorld::enter_body(RigidBody& rb) {
    if (impl_->body_entry(rb)) return;
    auto e = std::make_unique<Entry>();
    e->kind = Entry::Kind::Body;
    e->rigid = &rb;
    Entry* raw = e.get();
    impl_->bodies[&rb] = raw;
    impl_->build_body(*raw);
    rb.body_ = raw->object.get();
    // Lives as long as this Bullet object: remove_body and forget_body reset it together with
    // `body_`.
    rb.body_life_ = std::make_shared<char>(0);
    impl_->add_entry(std::move(e));
    // Hands back the linear velocity that remove_body saved, so a body switched off and on again
    // moves on as before. Its spin is not kept.
    if (!rb.is_kinematic()) raw->object->setLinearVelocity(bt(rb.pending_velocity_));
}

void PhysicsWorld::remove_body(RigidBody& rb) {
    std::erase(impl_->pending_bodies, &rb);
    Entry* e = impl_->body_entry(rb);
    if (!e) return;
    // Has to be read now, since the Bullet object goes with the entry below.
    rb.pending_velocity_ = to_vec(e->object->getLinearVelocity());
    impl_->bodies.erase(&rb);
    // A copy, because remove_entry frees the entry while its colliders are still needed.
    std::vector<Collider*> parts = e->parts;
    for (Collider* c : parts) c->in_world_ = false;
    rb.body_ = nullptr;
    rb.body_life_.reset();
    impl_->remove_entry(e);
    // Colliders still enabled stay in the world as static scenery.
    for (Collider* c : parts)
        if (c->is_active_and_enabled()) impl_->add_own(*c);
}

void PhysicsWorld::refresh_body_kind(RigidBody& rb) {
    // A body that has not entered needs nothing: enter_body reads its settings when it builds it.
    if (Entry* e = impl_->body_entry(rb)) impl_->build_body(*e);
}

void PhysicsWorld::forget_collider(Collider& c) {
    std::erase(impl_->pending_colliders, &c);
    // From a destructor: the objects around may be half gone, so touch only Bullet.
    if (auto it = impl_->own.find(&c); it != impl_->own.end()) {
        Entry* e = it->second;
        impl_->own.erase(it);
        impl_->remove_entry(e);
    }
    for (auto& [rb, e] : impl_->bodies) {
        if (std::erase(e->parts, &c) == 0) continue;
        // The rebuild waits for the next sync_in, as it would walk the object's children, which
        // may be half gone now.
        e->dirty = true;
        // Keeps the body's representative collider on a live part, since step() reads it for
        // trigger pairs.
        if (e->collider == &c) e->collider = e->parts.empty() ? nullptr : e->parts.front();
    }
    c.in_world_ = false;
}

// The counterpart of remove_body for a body that is going for good: no velocity is saved, and its
// colliders are not entered again as scenery.
void PhysicsWorld::forget_body(RigidBody& rb) {
    std::erase(impl_->pending_bodies, &rb);
    Entry* e = impl_->body_entry(rb);
    if (!e) return;
    impl_->bodies.erase(&rb);
    for (Collider* c : e->parts) c->in_world_ = false;
    rb.body_ = nullptr;
    rb.body_life_.reset();
    impl_->remove_entry(e);
}

void PhysicsWorld::note_moved(GameObject& o) {
    // Duplicates are not looked for; one would only make sync_in look at the same entries twice.
    impl_->moved.push_back(&o);
}

void PhysicsWorld::forget_moved(GameObject& o) {
    impl_->forget_moved(o);
}

void PhysicsWorld::step(float dt) {
    // Written this way round so that NaN is turned away along with zero and negative steps.
    if (!(dt > 0)) return;
    flush_pending();
    Impl& im = *impl_;
    im.sync_in();
    // With zero as the sub-step limit, Bullet advances by exactly dt in a single step, so the
    // caller decides the step length.
    im.world.stepSimulation(dt, 0);
    im.sync_out();

    // Trigger entries: pairs touching now that did not touch after the last step.
    std::set<std::pair<Entry*, Entry*>> now;
    std::vector<std::pair<Entry*, Entry*>> entered;
    const int n = im.dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = im.dispatcher.getManifoldByIndexInternal(i);
        Entry* a = Impl::entry_of(m->getBody0());
        Entry* b = Impl::entry_of(m->getBody1());
        if (!a || !b || !(a->trigger() || b->trigger())) continue;
        // Bullet keeps a manifold, and points in it, for shapes that are merely close. A contact
        // counts once some point has a distance of zero or less.
        bool touching = false;
        for (int k = 0; k < m->getNumContacts() && !touching; ++k)
            touching = m->getContactPoint(k).getDistance() <= 0.0f;
        if (!touching) continue;
        // A pair is reported when it starts to touch and again only after a step apart: touching
        // in steps 4, 5 and 7 but not in 6, it is reported at 4 and 7. Ordering the key by address
        // makes (a, b) and (b, a) one pair, and the insert drops further manifolds of it.
        auto key = a < b ? std::make_pair(a, b) : std::make_pair(b, a);
        if (now.insert(key).second && !im.overlaps.count(key)) entered.push_back(key);
    }
    im.overlaps.swap(now);

    // Gather who hears of each entry before any handler runs: a handler may switch
    // objects off, which takes their entries out of the world.
    struct Side {
        Collider* self;
        Collider* other;
        GameObject* listeners[2];
    };
    std::vector<Side> sides;
    for (auto [a, b] : entered) {
        // A body that has lost all its colliders has none to name to the listeners.
        if (!a->collider || !b->collider) continue;
        // Both sides hear of the contact, so a pair yields two records.
        for (int k = 0; k < 2; ++k) {
            Entry* self = k == 0 ? a : b;
            Entry* other = k == 0 ? b : a;
            // A trigger on a child of a body is heard by the child and by the body's object; if
            // both are the same object, it is listed once. For a body, its own object alone
            // listens.
            GameObject* first = &self->collider->object();
            GameObject* second = self->rigid ? &self->rigid->object() : nullptr;
            if (self->kind == Entry::Kind::Body) first = &self->rigid->object(), second = nullptr;
            if (second == first) second = nullptr;
            // For a body the collider passed on is its first part, whichever part was touched.
            sides.push_back({self->collider, other->collider, {first, second}});
        }
    }
    for (const Side& s : sides) {
        // Asked again for each record, since a handler run before this one may have taken either
        // collider out.
        if (!s.self->in_world() || !s.other->in_world()) continue;
        if (!alive(s.other->object())) continue;
        for (GameObject* o : s.listeners) {
            if (!o || !alive(*o)) continue;
            // The handlers run from a copy of the list, as one of them may add or remove
            // components.
            std::vector<Behaviour*> listeners;
            for (auto& c : o->components()) listeners.push_back(c.get());
            for (Behaviour* b : listeners)
                if (b->is_active_and_enabled() && alive(s.other->object()))
                    b->on_trigger_enter(*s.other);
        }
    }
}

void PhysicsWorld::add_ground_steps(const GroundSteps& steps) {
    // The pointer itself is kept, so remove_ground_steps has to be called before the steps go
    // away.
    if (std::find(ground_steps_.begin(), ground_steps_.end(), &steps) == ground_steps_.end())
        ground_steps_.push_back(&steps);
}

void PhysicsWorld::remove_ground_steps(const GroundSteps& steps) {
    std::erase(ground_steps_, &steps);
}

// Gives the smallest value cast_down returns among the steps near the end point, or nothing if
// none of them is hit. Nearness is judged at `to`, not at `from`.
std::optional<float> PhysicsWorld::cast_ground_steps(Vec3 from, Vec3 to) const {
    std::optional<float> best;
    for (const GroundSteps* g : ground_steps_) {
        if (!g->near(to.x, to.z)) continue;
        if (auto f = g->cast_down(from, to); f && (!best || *f < *best)) best = f;
    }
    return best;
}

void PhysicsWorld::on_active_changed(GameObject&, bool) {
    // Colliders and bodies are components: their on_enable / on_disable already moved
    // them in or out of the world.
}

void PhysicsWorld::on_destroyed(GameObject&) {}

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float max_distance,
                                                std::uint32_t mask, bool hit_triggers,
                                                const GameObject* ignore) const {
    // Colliders added since the last step must be found, hence the cast in a const query. Moves
    // are not brought in here: an object moved since the last step is still found at its old pose.
    const_cast<PhysicsWorld*>(this)->flush_pending();
    const Vec3 dir = direction.normalized();
    // The length test tells a usable unit direction from a zero one.
    if (dir.length() < 0.5f || !std::isfinite(origin.x) || !std::isfinite(origin.y) ||
        !std::isfinite(origin.z) || !(max_distance > 0))
        return std::nullopt;
    // "Unlimited" is far beyond any city; Bullet needs an end point.
    const float length = std::min(max_distance, 1.0e5f);
    const btVector3 from = bt(origin), to = bt(origin + dir * length);

    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        Callback(const btVector3& a, const btVector3& b) : ClosestRayResultCallback(a, b) {}
        std::uint32_t mask = 0;
        bool triggers = false;
        const GameObject* ignore = nullptr;
        Collider* hit = nullptr;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const Entry* e = Impl::entry_of(static_cast<btCollisionObject*>(proxy->m_clientObject));
            if (!e) return false;
            if (e->trigger() && !triggers) return false;
            // A body passes whatever its first part is; addSingleResult judges the part that was
            // hit.
            return e->kind == Entry::Kind::Body || e->collider;
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                                 bool normal_in_world) override {
            const Entry* e = Impl::entry_of(r.m_collisionObject);
            Collider* c = e->collider;
            if (e->kind == Entry::Kind::Body) {
                // For a compound, Bullet puts the child's index into m_triangleIndex, so 2 means
                // parts[2]. A child shape that reported triangles of its own would break this.
                const int i = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
                c = i >= 0 && std::size_t(i) < e->parts.size() ? e->parts[std::size_t(i)] : nullptr;
            }
            // Returning the fraction unchanged leaves the ray at its present length, so it goes on
            // past the refused collider.
            if (!wanted(c, mask, ignore)) return m_closestHitFraction;
            // Bullet reports only hits nearer than the closest so far, so the last one stored is
            // the nearest.
            hit = c;
            return ClosestRayResultCallback::addSingleResult(r, normal_in_world);
        }
    };
    Callback cb(from, to);
    cb.mask = mask;
    cb.triggers = hit_triggers;
    cb.ignore = ignore;
    impl_->world.rayTest(from, to, cb);
    if (!cb.hasHit() || !cb.hit) return std::nullopt;
    return hit_on(cb.hit, cb.m_hitPointWorld, cb.m_hitNormalWorld,
                  cb.m_closestHitFraction * length);
}

std::optional<RaycastHit> PhysicsWorld::sphere_cast(Vec3 origin, float radius, Vec3 direction,
                                                    float max_distance, std::uint32_t mask,
                                                    const GameObject* ignore) const {
    const_cast<PhysicsWorld*>(this)->flush_pending();
    const Vec3 dir = direction.normalized();
    // Unlike raycast, an infinite range is refused here rather than shortened.
    if (dir.length() < 0.5f || !std::isfinite(origin.x) || !std::isfinite(origin.y) ||
        !std::isfinite(origin.z) || !(max_distance > 0) || !(radius > 0) ||
        !std::isfinite(max_distance))
        return std::nullopt;
    const btSphereShape sphere(radius);
    btTransform from, to;
    from.setIdentity();
    to.setIdentity();
    from.setOrigin(bt(origin));
    to.setOrigin(bt(origin + dir * max_distance));

    struct Callback : btCollisionWorld::ClosestConvexResultCallback {
        Callback(const btVector3& a, const btVector3& b) : ClosestConvexResultCallback(a, b) {}
        std::uint32_t mask = 0;
        const GameObject* ignore = nullptr;
        Collider* hit = nullptr;
        // A body is swept as its first part.
        static Collider* swept(const Entry& e) {
            // Layer, ignore test and reported collider all go by this one part, whichever part the
            // sphere meets.
            if (e.kind != Entry::Kind::Body) return e.collider;
            return e.parts.empty() ? nullptr : e.parts.front();
        }
        // What the result would turn away is not swept at all (the taxi the camera looks
        // past, above all).
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const Entry* e = Impl::entry_of(static_cast<btCollisionObject*>(proxy->m_clientObject));
            // Triggers are left out of sphere casts altogether.
            return e && !e->trigger() && wanted(swept(*e), mask, ignore);
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                                 bool normal_in_world) override {
            Collider* c = swept(*Impl::entry_of(r.m_hitCollisionObject));
            if (!wanted(c, mask, ignore)) return m_closestHitFraction;
            hit = c;
            return ClosestConvexResultCallback::addSingleResult(r, normal_in_world);
        }
    };
    Callback cb(from.getOrigin(), to.getOrigin());
    cb.mask = mask;
    cb.ignore = ignore;
    impl_->world.convexSweepTest(&sphere, from, to, cb);
    if (!cb.hasHit() || !cb.hit) return std::nullopt;
    // The distance is how far the sphere's centre travelled: a fraction of 0.25 over a range of 10
    // gives 2.5, while the hit point lies on the surface it met.
    return hit_on(cb.hit, cb.m_hitPointWorld, cb.m_hitNormalWorld,
                  cb.m_closestHitFraction * max_distance);
}

}  // namespace fl
