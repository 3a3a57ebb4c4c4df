// A small position-based soft body: a fixed-capacity set of points moved by Verlet
// integration under one constant acceleration, with drag, optional random jitter
// (drift, drawn from brisvel::rand), anchored points and distance constraints
// relaxed in a fixed number of passes per step.
#pragma once

#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/math/Vector.h"

namespace brisvel {

class VerletMesh {
public:
    // x, y, z and the weight: 1 for a free point, 0 for an anchored one.
    struct Point {
        f32 x, y, z, w;
    };
    struct DistanceConstraint {
        i32 a, b;
        f32 restLength;
    };

    explicit VerletMesh(int capacity);
    ~VerletMesh();
    VerletMesh(const VerletMesh&) = delete;
    VerletMesh& operator=(const VerletMesh&) = delete;

    // A free point at p (no speed); its index, or -1 (logged) when the mesh is full.
    int addPosition(const Vector3& p);
    // The point keeps its place from now on: integration, drift and constraints leave
    // it alone; setPositionAt moves it without giving it speed.
    void anchorPositionAt(int i);
    // An anchored point moves without gaining speed; a free point jumps and the jump
    // turns into velocity.
    void setPositionAt(int i, const Vector3& p);
    // A constraint holding a and b at their present distance; false (logged) for an
    // index that is not a point.
    bool addDistanceConstraint(int a, int b);
    void clearConstraints() { constraints.clear(); }

    void setDrag(f32 d) { drag = d; }
    void setAccel(const Vector3& a) { accel = a; }
    void setDrift(f32 d) { drift = d; }
    void setNumConstraintPasses(int n) { constraintPasses = n; }

    // Every velocity becomes zero.
    void sync();
    // One integration step, then the constraint passes.
    void update(f32 dt);
    // The constraint passes alone.
    void satisfyConstraints();
    void performVerletIntegration(f32 dt);
    // One pass over the constraints in order.
    void satisfyDistanceConstraints();

    int getCount() const { return count; }
    int getCapacity() const { return capacity; }
    Vector3 getPositionAt(int i) const;
    const Point* getCurrent() const { return current; }
    const Point* getPrevious() const { return previous; }
    int getNumConstraints() const { return constraints.count; }

private:
    bool isIndex(int i) const { return i >= 0 && i < count; }

    Point* storage;   // 2 x capacity records, zeroed
    Point* current;   // one half of the storage
    Point* previous;  // the other half
    int count = 0;
    int capacity;
    Vector3 accel;
    f32 drag = 0.01f;
    f32 drift = 0.0f;
    FlexArray<DistanceConstraint> constraints;
    int constraintPasses = 4;
};

}  // namespace brisvel
