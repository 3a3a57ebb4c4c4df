/*
 * Keeps the points in one zeroed array split into current and previous halves, whose difference is
 * each point's velocity. Integration writes the next positions over the previous half and swaps
 * the pointers, then the constraint passes move the new current positions. Adding a point or
 * calling sync makes previous equal current, giving zero velocity, and a weight w of 0 keeps a
 * point still.
 */
#include "brisvel/util/VerletMesh.h"

#include <cmath>
#include <cstring>

#include "brisvel/kernel/Kernel.h"
#include "brisvel/math/Float.h"
#include "brisvel/util/Random.h"

namespace brisvel {

VerletMesh::VerletMesh(int cap) : capacity(cap < 0 ? 0 : cap) {
    // At least one record is allocated, so both pointers are valid even for capacity 0.
    size_t n = size_t(capacity) * 2;
    storage = new Point[n ? n : 1];
    std::memset(static_cast<void*>(storage), 0, sizeof(Point) * (n ? n : 1));
    current = storage;
    previous = storage + capacity;
}

VerletMesh::~VerletMesh() { delete[] storage; }

int VerletMesh::addPosition(const Vector3& p) {
    if (count >= capacity) {
        Kernel_Log("VerletMesh: no room for point %d (capacity %d)", count, capacity);
        return -1;
    }
    current[count] = Point{p.x, p.y, p.z, 1.0f};
    previous[count] = current[count];
    return count++;
}

void VerletMesh::anchorPositionAt(int i) {
    if (!isIndex(i)) return;
    current[i].w = 0.0f;
    previous[i].w = 0.0f;
}

void VerletMesh::setPositionAt(int i, const Vector3& p) {
    if (!isIndex(i)) return;
    if (current[i].w == 0.0f) {
        current[i] = Point{p.x, p.y, p.z, 0.0f};
        previous[i] = current[i];
    } else {
        // Only current changes, so the jump becomes velocity on the next step.
        current[i] = Point{p.x, p.y, p.z, 1.0f};
    }
}

bool VerletMesh::addDistanceConstraint(int a, int b) {
    if (!isIndex(a) || !isIndex(b)) {
        Kernel_Log("VerletMesh: constraint between %d and %d refused (%d points)", a, b, count);
        return false;
    }
    Vector3 d(current[a].x - current[b].x, current[a].y - current[b].y, current[a].z - current[b].z);
    // The rest length is the distance between the points at the time of the call.
    constraints.append(DistanceConstraint{a, b, Vector3_Length(d)});
    return true;
}

Vector3 VerletMesh::getPositionAt(int i) const {
    if (!isIndex(i)) return Vector3();
    return Vector3(current[i].x, current[i].y, current[i].z);
}

void VerletMesh::sync() {
    if (count > 0) std::memcpy(static_cast<void*>(previous), current, sizeof(Point) * size_t(count));
}

void VerletMesh::update(f32 dt) {
    performVerletIntegration(dt);
    satisfyConstraints();
}

void VerletMesh::satisfyConstraints() {
    for (int pass = 0; pass < constraintPasses; ++pass) satisfyDistanceConstraints();
}

void VerletMesh::performVerletIntegration(f32 dt) {
    Vector3 a = accel * (dt * dt);
    f32 k1 = 2.0f - drag;
    f32 k2 = 1.0f - drag;
    for (int i = 0; i < count; ++i) {
        Point& next = previous[i];  // written over the previous record
        const Point& cur = current[i];
        if (cur.w == 0.0f) {
            // An anchored point stays where it was put.
            next.x = cur.x;
            next.y = cur.y;
            next.z = cur.z;
            continue;
        }
        // next = cur + (cur - prev)(1 - drag) + accel dt squared: cur 1, prev 0.9 and drag 0.01
        // give 1.099, so a speed of 0.1 becomes 0.099.
        next.x = cur.x * k1 - next.x * k2 + a.x;
        next.y = cur.y * k1 - next.y * k2 + a.y;
        next.z = cur.z * k1 - next.z * k2 + a.z;
    }
    if (!Float_IsTiny(drift)) {
        for (int i = 0; i < count; ++i) {
            Point& next = previous[i];
            if (next.w == 0.0f) continue;
            // Each offset is uniform in [-drift, drift] and drawn in a fixed z, y, x order, so a
            // given srand seed repeats the same jitter.
            f32 r1 = f32(brisvel::rand()), r2 = f32(brisvel::rand()), r3 = f32(brisvel::rand());
            next.z += (2.0f * r1 / 32767.0f - 1.0f) * drift;
            next.y += (2.0f * r2 / 32767.0f - 1.0f) * drift;
            next.x += (2.0f * r3 / 32767.0f - 1.0f) * drift;
        }
    }
    Point* t = current;
    current = previous;
    previous = t;
}

void VerletMesh::satisfyDistanceConstraints() {
    for (const DistanceConstraint& c : constraints) {
        Point& pa = current[c.a];
        Point& pb = current[c.b];
        Vector3 d(pb.x - pa.x, pb.y - pa.y, pb.z - pa.z);
        f32 len = Vector3_Length(d);
        // The floor avoids dividing by zero for coincident points. With rest 1 and length 2 along
        // x, f is 0.5, so each free end moves 0.5 and the distance becomes 1; an anchored end
        // stays put, and its partner moves only half.
        f32 divisor = len > 0.01f ? len : 0.01f;
        f32 f = (len - c.restLength) / divisor;
        f32 ka = 0.5f * pa.w * f, kb = 0.5f * pb.w * f;
        pa.x += d.x * ka;
        pa.y += d.y * ka;
        pa.z += d.z * ka;
        pb.x -= d.x * kb;
        pb.y -= d.y * kb;
        pb.z -= d.z * kb;
    }
}

}  // namespace brisvel
