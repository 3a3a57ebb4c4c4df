#include "brisvel/debug/DebugDraw.h"

#include <cmath>

#include "brisvel/render/Render.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"

namespace brisvel {

namespace {

const f32 kTwoPi = 6.2831855f;

// The sphere is a pole at each end of the z axis and rings of latitude between
// them, each ring holding one vertex per meridian of the slice.
const int kSphereSectors = 7;
const int kSphereRings = 5;
const int kSphereVertices = 2 + kSphereRings * (kSphereSectors + 1);
const int kSphereIndices = 6 * kSphereSectors * kSphereRings;
static_assert(kSphereVertices <= 42 && kSphereIndices <= 282, "the sphere fits its mesh");

f32 ReduceAngle(f32 a) {
    f32 r = std::fmod(a, kTwoPi);
    if (r < 0.0f) r += kTwoPi;
    return r >= kTwoPi ? 0.0f : r;
}

}  // namespace

f32 Debug_ArcSpan(f32 start, f32 end, f32* reducedStart) {
    const f32 s = ReduceAngle(start);
    if (reducedStart) *reducedStart = s;
    const f32 span = ReduceAngle(end - start);
    if (span == 0.0f) {
        // Equal angles give no slice; angles a whole number of turns apart give a
        // full one. "Equal" allows for a few units in the last place.
        const f32 scale = std::fmax(std::fabs(start), std::fabs(end));
        if (std::fabs(end - start) > 4.0f * scale * 1.1920929e-7f) return kTwoPi;
    }
    return span;
}

void Debug_DrawSphereSection(const TransformMatrix& m, f32 radius, f32 start, f32 end, u32 colour) {
    if (!gRenderScene || !gNullMaterial || !std::isfinite(radius)) return;
    f32 from = 0.0f;
    const f32 span = Debug_ArcSpan(start, end, &from);
    if (span <= 0.0f) return;
    FlatRenderMesh* mesh =
        gRenderScene->getFlatMesh(gNullMaterial, kSphereVertices, kSphereIndices, kPrimitiveIndexedTriangles);
    if (!mesh) return;

    const int base = mesh->getNumVertices();
    FlatVertex* v = mesh->getVertices() + base;
    const int columns = kSphereSectors + 1;
    auto put = [&](int i, const Vector3& local) {
        const Vector3 p = Matrix_TransformPoint(local * radius, m);
        v[i] = FlatVertex{p.x, p.y, p.z, colour};
    };
    put(0, Vector3(0, 0, 1));
    put(1, Vector3(0, 0, -1));
    for (int ring = 0; ring < kSphereRings; ++ring) {
        const f32 theta = 3.14159265f * f32(ring + 1) / f32(kSphereRings + 1);
        const f32 z = std::cos(theta), r = std::sin(theta);
        for (int c = 0; c < columns; ++c) {
            const f32 phi = from + span * f32(c) / f32(kSphereSectors);
            put(2 + ring * columns + c, Vector3(r * std::cos(phi), r * std::sin(phi), z));
        }
    }
    mesh->numVertices += kSphereVertices;

    u16 indices[kSphereIndices];
    int n = 0;
    auto at = [&](int ring, int c) { return u16(2 + ring * columns + c); };
    for (int c = 0; c < kSphereSectors; ++c) {
        // Caps: the top pole with the first ring, the bottom pole with the last.
        indices[n++] = 0;
        indices[n++] = at(0, c);
        indices[n++] = at(0, c + 1);
        indices[n++] = 1;
        indices[n++] = at(kSphereRings - 1, c + 1);
        indices[n++] = at(kSphereRings - 1, c);
        for (int ring = 0; ring + 1 < kSphereRings; ++ring) {
            indices[n++] = at(ring, c);
            indices[n++] = at(ring + 1, c);
            indices[n++] = at(ring, c + 1);
            indices[n++] = at(ring, c + 1);
            indices[n++] = at(ring + 1, c);
            indices[n++] = at(ring + 1, c + 1);
        }
    }
    mesh->addIndices(indices, n, base);
    gRenderScene->releaseMesh(mesh);
}

void Debug_DrawSolidSphere(const Vector3& centre, f32 radius, u32 colour) {
    TransformMatrix m;
    m.setTranslation(centre);
    Debug_DrawSphereSection(m, radius, 0.0f, kTwoPi, colour);
}

}  // namespace brisvel
