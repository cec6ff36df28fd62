#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/physics/PhysicsTypes.h"

class b2Body;
class b2Fixture;

namespace engine {

class PhysicsWorld;
class Rigidbody2D;

// The outline a collider is made of, in the collider object's local space
// before its scale: convex polygons (at most 8 points each) and two-sided segments.
struct ColliderShapes {
    std::vector<std::vector<Vector2>> polygons;
    std::vector<std::pair<Vector2, Vector2>> edges;
};

// Base of the 2D colliders. A collider belongs to the nearest Rigidbody2D on
// its object or an ancestor; without one it is static, and its shapes sit in
// world coordinates on the static body of its region of the world, so that a
// world full of tile colliders costs the step next to nothing and enabling or
// disabling one only adds or removes its few fixtures. Shapes take the
// object's world scale on x and y (z is ignored; a negative scale mirrors the
// outline and the offset).
//
// Shapes are (re)built lazily, before the next step or query, so that making
// a collider and then setting its outline and enabled flag costs one build.
class Collider2D : public Component {
public:
    ~Collider2D() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    // Marks the collider as worked by an effector on the object; the flag is
    // kept for the code that runs one-way platforms and does not change contacts here.
    bool usedByEffector() const { return usedByEffector_; }
    void SetUsedByEffector(bool used) { usedByEffector_ = used; }
    Vector2 offset() const { return extras_ ? extras_->offset : Vector2{}; }
    void SetOffset(Vector2 offset);
    // Null falls back to the body's material, then to the default one.
    const std::shared_ptr<PhysicsMaterial2D>& sharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<PhysicsMaterial2D> material);

    Rigidbody2D* attachedRigidbody() const { return body_; }
    // World-space box around the shapes: the simulated ones, or while the
    // collider is disabled (or not yet built) its outline at the transform.
    Rect bounds() const;
    // Current touching contacts, up to out.size(); returns how many were written.
    int GetContacts(std::span<ContactPoint2D> out) const;
    bool OverlapPoint(Vector2 worldPoint) const;
    // The simulated outline as world-space segments (polygon sides and edges),
    // appended to `out`; for debug drawing and diagnostics.
    void GetWorldSegments(std::vector<std::pair<Vector2, Vector2>>& out) const;
    // Number of Box2D fixtures; 0 while disabled or degenerate.
    int shapeCount() const;

    // "BoxCollider2D", "EdgeCollider2D", "PolygonCollider2D".
    virtual const char* KindName() const = 0;

    // Lets the world drop the sides this collider shares with its neighbours.
    // It takes effect while the collider is static, not a trigger, without
    // offset, and its outline is the four sides of the unit square around its
    // object, which sits unrotated and unscaled on an integer point (a tile).
    // Two such colliders on adjacent points then simulate only the sides that
    // face no such neighbour: a side between two of them can never be touched
    // from outside, and dropping it spares the fixtures of every buried side.
    // Each collider keeps its own fixtures, so contacts and ray hits still
    // name the tile they touch; enabling, disabling or moving one reshapes its
    // neighbours before the next step or query. bounds() stays the full square.
    bool mergesWithNeighbours() const { return mergeable_; }
    void SetMergesWithNeighbours(bool merge);

protected:
    Collider2D();

    virtual void BuildShapes(ColliderShapes& out) const = 0;
    // Subclasses call this after changing their outline.
    void ShapeChanged();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTransformChanged() override;

private:
    friend class PhysicsWorld;
    friend class Rigidbody2D;

    // Where the shapes sit on their Box2D body: the collider's scale, and its
    // position and angle relative to the body (to the world for static ones).
    struct Fit {
        Vector2 scale{1.0f, 1.0f};
        Vector2 position;
        float angle = 0.0f;  // radians
        bool operator==(const Fit&) const = default;
    };

    Rigidbody2D* FindBody() const;
    Fit CurrentFit() const;
    // Enters the simulation, on the nearest body or as a static collider.
    void Join();
    void Leave();
    // Called by a body that is going away; rejoin makes the collider look for
    // another body (or go static) when it is still in the scene.
    void BodyGone(bool rejoin);
    void SyncWithTransform();
    void TransformChanged();
    // Asks for a rebuild before the next step or query.
    void MarkDirty();
    // Fits the shapes to the current transform, skipping Box2D work when the
    // outline would come out the same.
    void Rebuild();
    void ReleaseFixtures();
    // Whether the outline is the unit square's four sides; cached until the outline changes.
    bool SquareOutline() const;
    // Takes, moves or gives up this collider's place among the merged tiles
    // after a change of its state; neighbours whose exposed sides change are queued.
    void UpdateTileCell();
    void LeaveTileCell();
    float Friction() const;
    float Bounciness() const;

    // A collider's Box2D fixtures in one pointer: most tile colliders (the
    // buried ones) have none, and a vector would cost three words each.
    class FixtureList {
    public:
        FixtureList() = default;
        ~FixtureList() { delete[] block_; }
        FixtureList(const FixtureList&) = delete;
        FixtureList& operator=(const FixtureList&) = delete;

        b2Fixture** begin() const { return block_ ? reinterpret_cast<b2Fixture**>(block_ + 1) : nullptr; }
        b2Fixture** end() const { return begin() + size(); }
        size_t size() const { return block_ ? static_cast<uint32_t>(*block_) : 0; }
        bool empty() const { return size() == 0; }
        b2Fixture* operator[](size_t i) const { return begin()[i]; }
        void clear();
        void reserve(size_t n);
        void push_back(b2Fixture* f);
        // Removes the fixtures `drop` answers true for, keeping the others' order.
        template <typename Drop>
        void erase_if(Drop&& drop) {
            b2Fixture** out = begin();
            for (b2Fixture** in = begin(); in != end(); ++in) {
                if (!drop(*in)) *out++ = *in;
            }
            if (block_) SetSize(static_cast<size_t>(out - begin()));
        }

    private:
        size_t capacity() const { return block_ ? static_cast<size_t>(*block_ >> 32) : 0; }
        void SetSize(size_t n) { *block_ = (*block_ & ~uint64_t{0xffffffff}) | n; }
        // Null, or the size (low half) and capacity (high half) followed by the fixtures.
        uint64_t* block_ = nullptr;
    };

    // What nearly every collider leaves at its default (it uses its body's or
    // the default material, at no offset), held apart.
    struct Extras {
        std::shared_ptr<PhysicsMaterial2D> material;
        Vector2 offset;
    };
    Extras& MakeExtras();
    // Lets the extras go once they hold only defaults.
    void TrimExtras();

    // Ordered by alignment, so that a world's worth of tiles wastes no padding.
    std::shared_ptr<PhysicsWorld> world_;
    std::unique_ptr<Extras> extras_;
    FixtureList fixtures_;
    Rigidbody2D* body_ = nullptr;    // attached body, or null when static
    b2Body* fixtureBody_ = nullptr;  // the body fixtures_ live on
    uint32_t seenVersion_ = 0;
    Fit fitted_;
    int32_t tileX_ = 0;
    int32_t tileY_ = 0;
    int listIndex_ = -1;   // in the world's static list
    int queueIndex_ = -1;  // in the world's rebuild queue

    bool isTrigger_ = false;
    bool usedByEffector_ = false;
    bool joined_ = false;
    bool shapesDirty_ = true;  // the fixtures do not match the outline and settings
    bool mergeable_ = false;
    bool inTileCell_ = false;            // holds tileX_, tileY_ in the world's tile table
    mutable int8_t squareOutline_ = -1;  // -1 not known yet, else 0 or 1
};

}  // namespace engine
