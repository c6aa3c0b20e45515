#include "engine/scenery_broadphase.hpp"

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>

namespace fl {

namespace {

// A resting object over more cells than this is looked at by every query instead.
constexpr int kMaxCells = 64;
constexpr float kMinCell = 8.0f;
constexpr int kMaxSide = 256;

template <typename T>
void list_append(T* item, T*& list) {
    item->links[0] = nullptr;
    item->links[1] = list;
    if (list) list->links[0] = item;
    list = item;
}

template <typename T>
void list_remove(T* item, T*& list) {
    if (item->links[0])
        item->links[0]->links[1] = item->links[1];
    else
        list = item->links[1];
    if (item->links[1]) item->links[1]->links[0] = item->links[0];
}

// Every overlap a tree walk finds is offered as a pair and counted, as Bullet's own does.
struct TreeCollider : btDbvt::ICollide {
    explicit TreeCollider(btDbvtBroadphase& b) : bp(b) {}
    btDbvtBroadphase& bp;
    void Process(const btDbvtNode* na, const btDbvtNode* nb) override {
        if (na == nb) return;
        bp.m_paircache->addOverlappingPair(static_cast<btDbvtProxy*>(na->data),
                                           static_cast<btDbvtProxy*>(nb->data));
        ++bp.m_newpairs;
    }
};

void erase_one(std::vector<std::uint32_t>& list, std::uint32_t id) {
    auto it = std::find(list.begin(), list.end(), id);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
}

}  // namespace

// Bullet's own update, step for step, but for the walk of the resting tree.
void SceneryBroadphase::setAabb(btBroadphaseProxy* absproxy, const btVector3& aabb_min,
                                const btVector3& aabb_max, btDispatcher*) {
    auto* proxy = static_cast<btDbvtProxy*>(absproxy);
    ATTRIBUTE_ALIGNED16(btDbvtVolume) aabb = btDbvtVolume::FromMM(aabb_min, aabb_max);
    bool docollide = false;
    if (proxy->stage == STAGECOUNT) {
        wake(proxy);
        m_sets[1].remove(proxy->leaf);
        proxy->leaf = m_sets[0].insert(aabb, proxy);
        docollide = true;
    } else {
        ++m_updates_call;
        if (Intersect(proxy->leaf->volume, aabb)) {
            const btVector3 delta = aabb_min - proxy->m_aabbMin;
            btVector3 velocity(((proxy->m_aabbMax - proxy->m_aabbMin) / 2) * m_prediction);
            if (delta[0] < 0) velocity[0] = -velocity[0];
            if (delta[1] < 0) velocity[1] = -velocity[1];
            if (delta[2] < 0) velocity[2] = -velocity[2];
            if (m_sets[0].update(proxy->leaf, aabb, velocity, gDbvtMargin)) {
                ++m_updates_done;
                docollide = true;
            }
        } else {
            m_sets[0].update(proxy->leaf, aabb);
            ++m_updates_done;
            docollide = true;
        }
    }
    list_remove(proxy, m_stageRoots[proxy->stage]);
    proxy->m_aabbMin = aabb_min;
    proxy->m_aabbMax = aabb_max;
    proxy->stage = m_stageCurrent;
    list_append(proxy, m_stageRoots[m_stageCurrent]);
    if (!docollide) return;
    m_needcleanup = true;
    if (m_deferedcollide) return;
    collide_resting(proxy);
    TreeCollider collider(*this);
    m_sets[0].collideTTpersistentStack(m_sets[0].m_root, proxy->leaf, collider);
}

void SceneryBroadphase::collide_resting(btDbvtProxy* proxy) {
    if (!m_sets[1].m_root) return;
    if (nx_ > 0 && blind_ && blind_(proxy)) {
        // The walk would reach exactly the resting leaves that overlap this one, since a
        // node's bounds hold its children's: find them in the grid instead, each once (in
        // the cell where its overlap begins).
        const auto& pairs = *static_cast<btHashedOverlappingPairCache*>(m_paircache);
        const btDbvtVolume& q = proxy->leaf->volume;
        int seen = 0;
        bool wanted = false;
        auto meet = [&](const Item& it) {
            if (!Intersect(it.volume, q)) return false;
            ++seen;
            return wanted = !it.blind && pairs.needsBroadphaseCollision(it.proxy, proxy);
        };
        const int qx0 = cell_x(q.Mins().x()), qx1 = cell_x(q.Maxs().x());
        const int qz0 = cell_z(q.Mins().z()), qz1 = cell_z(q.Maxs().z());
        for (int z = qz0; z <= qz1 && !wanted; ++z) {
            for (int x = qx0; x <= qx1 && !wanted; ++x) {
                for (std::uint32_t id :
                     cells_[std::size_t(z) * std::size_t(nx_) + std::size_t(x)]) {
                    const Item& it = items_[id];
                    if (cell_x(std::max(it.volume.Mins().x(), q.Mins().x())) != x ||
                        cell_z(std::max(it.volume.Mins().z(), q.Mins().z())) != z)
                        continue;
                    if (meet(it)) break;
                }
            }
        }
        for (std::size_t i = 0; i < big_.size() && !wanted; ++i) meet(items_[big_[i]]);
        if (!wanted) {
            m_newpairs += seen;
            return;
        }
    }
    TreeCollider collider(*this);
    m_sets[1].collideTTpersistentStack(m_sets[1].m_root, proxy->leaf, collider);
}

void SceneryBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    if (static_cast<btDbvtProxy*>(proxy)->stage == STAGECOUNT)
        wake(static_cast<btDbvtProxy*>(proxy));
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void SceneryBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    // The stage that comes round next goes to rest in this call: note who is in it.
    resting_.clear();
    for (btDbvtProxy* p = m_stageRoots[(m_stageCurrent + 1) % STAGECOUNT]; p; p = p->links[1])
        resting_.push_back(p);
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
    if (resting_.empty()) return;
    if (nx_ == 0) lay_out(resting_);
    for (btDbvtProxy* p : resting_)
        if (p->stage == STAGECOUNT) rest(p);
}

namespace {

struct RayTester : btDbvt::ICollide {
    explicit RayTester(btBroadphaseRayCallback& c) : callback(c) {}
    btBroadphaseRayCallback& callback;
    void Process(const btDbvtNode* leaf) override {
        callback.process(static_cast<btDbvtProxy*>(leaf->data));
    }
};

// Whether the walk of a tree (second child first, depth first) comes to leaf a before b.
bool walked_before(const btDbvtNode* a, const btDbvtNode* b) {
    int da = 0, db = 0;
    for (const btDbvtNode* n = a; n->parent; n = n->parent) ++da;
    for (const btDbvtNode* n = b; n->parent; n = n->parent) ++db;
    for (; da > db; --da) a = a->parent;
    for (; db > da; --db) b = b->parent;
    if (a == b) return false;  // one holds the other: not two leaves
    while (a->parent != b->parent) a = a->parent, b = b->parent;
    return a == a->parent->childs[1];
}

}  // namespace

void SceneryBroadphase::rayTest(const btVector3& from, const btVector3& to,
                                btBroadphaseRayCallback& callback, const btVector3& aabb_min,
                                const btVector3& aabb_max) {
    if (nx_ == 0) {
        btDbvtBroadphase::rayTest(from, to, callback, aabb_min, aabb_max);
        return;
    }
    RayTester tester(callback);
    m_sets[0].rayTestInternal(m_sets[0].m_root, from, to, callback.m_rayDirectionInverse,
                              callback.m_signs, callback.m_lambda_max, aabb_min, aabb_max,
                              m_rayTestStacks[0], tester);
    if (!m_sets[1].m_root) return;
    // The walk reaches just the leaves whose own bounds pass its test (a node's bounds hold
    // its children's). Those lie in the grid round the ray's box, widened well past any
    // rounding; each is put through the same test, then visited in the walk's order.
    const float pad = 0.5f + 1e-4f * std::max({std::fabs(from.x()), std::fabs(from.z()),
                                               std::fabs(to.x()), std::fabs(to.z())});
    const float lo_x = std::min(from.x(), to.x()) + aabb_min.x() - pad;
    const float hi_x = std::max(from.x(), to.x()) + aabb_max.x() + pad;
    const float lo_z = std::min(from.z(), to.z()) + aabb_min.z() - pad;
    const float hi_z = std::max(from.z(), to.z()) + aabb_max.z() + pad;
    if (!(std::isfinite(lo_x) && std::isfinite(hi_x) && std::isfinite(lo_z) &&
          std::isfinite(hi_z))) {
        m_sets[1].rayTestInternal(m_sets[1].m_root, from, to, callback.m_rayDirectionInverse,
                                  callback.m_signs, callback.m_lambda_max, aabb_min, aabb_max,
                                  m_rayTestStacks[0], tester);
        return;
    }
    hits_.clear();
    auto passes = [&](const Item& it) {
        btVector3 bounds[2] = {it.volume.Mins() - aabb_max, it.volume.Maxs() - aabb_min};
        btScalar tmin = 1.0f;
        return btRayAabb2(from, callback.m_rayDirectionInverse, callback.m_signs, bounds, tmin,
                          0.0f, callback.m_lambda_max);
    };
    const int x0 = cell_x(lo_x), x1 = cell_x(hi_x), z0 = cell_z(lo_z), z1 = cell_z(hi_z);
    for (int z = z0; z <= z1; ++z) {
        for (int x = x0; x <= x1; ++x) {
            for (std::uint32_t id : cells_[std::size_t(z) * std::size_t(nx_) + std::size_t(x)]) {
                const Item& it = items_[id];
                // Once, in the first cell of the item the box covers.
                if (std::max(it.x0, x0) != x || std::max(it.z0, z0) != z) continue;
                if (passes(it)) hits_.push_back(it.proxy->leaf);
            }
        }
    }
    for (std::uint32_t id : big_)
        if (passes(items_[id])) hits_.push_back(items_[id].proxy->leaf);
    std::sort(hits_.begin(), hits_.end(), walked_before);
    for (const btDbvtNode* leaf : hits_) tester.Process(leaf);
}

void SceneryBroadphase::lay_out(const std::vector<btDbvtProxy*>& first) {
    // Over the town as it first comes to rest; anything outside falls in the edge cells.
    float x0 = 0, z0 = 0, x1 = 0, z1 = 0;
    bool any = false;
    for (const btDbvtProxy* p : first) {
        const btVector3 &mi = p->m_aabbMin, &mx = p->m_aabbMax;
        if (!(mx.x() - mi.x() < 500.0f) || !(mx.z() - mi.z() < 500.0f)) continue;  // the ground
        x0 = any ? std::min(x0, mi.x()) : mi.x();
        z0 = any ? std::min(z0, mi.z()) : mi.z();
        x1 = any ? std::max(x1, mx.x()) : mx.x();
        z1 = any ? std::max(z1, mx.z()) : mx.z();
        any = true;
    }
    const float cell = std::max(kMinCell, std::max(x1 - x0, z1 - z0) / float(kMaxSide));
    per_cell_ = 1.0f / cell;
    origin_x_ = x0;
    origin_z_ = z0;
    nx_ = std::min(kMaxSide, int((x1 - x0) / cell) + 1);
    nz_ = std::min(kMaxSide, int((z1 - z0) / cell) + 1);
    cells_.assign(std::size_t(nx_) * std::size_t(nz_), {});
}

int SceneryBroadphase::cell_x(float x) const {
    // Monotone in x, so an overlap's first point lies in a cell both bounds cover. Below
    // zero is clamped anyway, so truncation serves as floor.
    const float f = (x - origin_x_) * per_cell_;
    if (!(f > 0)) return 0;
    return f >= float(nx_ - 1) ? nx_ - 1 : int(f);
}

int SceneryBroadphase::cell_z(float z) const {
    const float f = (z - origin_z_) * per_cell_;
    if (!(f > 0)) return 0;
    return f >= float(nz_ - 1) ? nz_ - 1 : int(f);
}

void SceneryBroadphase::rest(btDbvtProxy* proxy) {
    std::uint32_t id;
    if (free_.empty()) {
        id = std::uint32_t(items_.size());
        items_.emplace_back();
    } else {
        id = free_.back();
        free_.pop_back();
    }
    Item& it = items_[id];
    it.proxy = proxy;
    it.volume = proxy->leaf->volume;
    it.blind = blind_ && blind_(proxy);
    it.x0 = cell_x(it.volume.Mins().x());
    it.x1 = cell_x(it.volume.Maxs().x());
    it.z0 = cell_z(it.volume.Mins().z());
    it.z1 = cell_z(it.volume.Maxs().z());
    if ((it.x1 - it.x0 + 1) * (it.z1 - it.z0 + 1) > kMaxCells) {
        it.x1 = it.x0 - 1;
        big_.push_back(id);
    } else {
        for (int z = it.z0; z <= it.z1; ++z)
            for (int x = it.x0; x <= it.x1; ++x)
                cells_[std::size_t(z) * std::size_t(nx_) + std::size_t(x)].push_back(id);
    }
    index_[proxy] = id;
}

void SceneryBroadphase::wake(btDbvtProxy* proxy) {
    auto found = index_.find(proxy);
    if (found == index_.end()) return;
    const std::uint32_t id = found->second;
    index_.erase(found);
    Item& it = items_[id];
    if (it.x1 < it.x0) {
        erase_one(big_, id);
    } else {
        for (int z = it.z0; z <= it.z1; ++z)
            for (int x = it.x0; x <= it.x1; ++x)
                erase_one(cells_[std::size_t(z) * std::size_t(nx_) + std::size_t(x)], id);
    }
    it.proxy = nullptr;
    free_.push_back(id);
    if (index_.empty()) {
        // A new town lays the grid out afresh.
        items_.clear();
        free_.clear();
        big_.clear();
        cells_.clear();
        nx_ = nz_ = 0;
    }
}

}  // namespace fl
