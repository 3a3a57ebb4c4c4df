// The debug shapes besides the sphere: discs, arcs, rings, rectangles, a
// texture, curve and ribbon strips, arrows, axes, boxes, cones and cylinders.
#include <cmath>
#include <cstdint>

#include "brisvel/debug/DebugDraw.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/scene/Curve.h"

namespace brisvel {

namespace {

const f32 kTwoPi = 6.2831855f;
const u32 kWhite = 0xFFFFFFFFu;
// Curve strips are bounded to one mesh of 16-bit indices.
const int kMaxStripPairs = 4096;
// The cylinder's sectors: 2 cap centres and 2 x (sectors + 1) rim vertices,
// 12 indices per sector, within 20 vertices and 60 indices.
const int kCylinderSectors = 5;

// Row i of the 4x4 matrix as a vector: rows 0 to 2 are the local axes and row 3 the centre.
Vector3 Row(const Matrix& m, int i) { return Vector3(m.m[4 * i], m.m[4 * i + 1], m.m[4 * i + 2]); }

FlatVertex Vertex(const Vector3& p, u32 colour) { return FlatVertex{p.x, p.y, p.z, colour}; }

// Whether a mesh has room for that many more vertices and indices, the
// vertices still within reach of 16-bit indices.
bool Fits(const RenderMesh* mesh, i64 vertices, i64 indices) {
    // A null mesh or negative counts never fit.
    if (!mesh || vertices < 0 || indices < 0) return false;
    const i64 v = i64(mesh->getNumVertices()) + vertices;
    // The 65536 cap keeps every vertex reachable by u16 indices: a mesh holding 65530 vertices
    // refuses a shape of 10 more.
    return v <= mesh->getMaxVertices() && v <= 65536 && i64(mesh->getNumIndices()) + indices <= mesh->getMaxIndices();
}

// trunc(v) limited to lo ... hi (lo for NaN).
int AutoSegments(f32 v, int lo, int hi) {
    // Written as !(v >= lo) so NaN also falls to lo; with limits 8 and 20, 13.7 gives 13 and 25.1
    // gives 20.
    if (!(v >= f32(lo))) return lo;
    if (v >= f32(hi)) return hi;
    return int(v);
}

// A null material means gNullMaterial; the result is null when there is no scene or no usable
// material.
FlatRenderMesh* NewMesh(int vertices, int indices, RenderPrimitiveType type, Material* material = nullptr) {
    if (!gRenderScene) return nullptr;
    if (!material) material = gNullMaterial;
    if (!material) return nullptr;
    return gRenderScene->getFlatMesh(material, vertices, indices, type);
}

// Hands the filled mesh back to the scene, which queues it for drawing; a null mesh is ignored.
void Queue(RenderMesh* mesh) {
    if (mesh && gRenderScene) gRenderScene->releaseMesh(mesh);
}

// A centre and a rim of `segments` + 1 vertices from `from` through `span`,
// one triangle per segment.
void AppendFan(FlatRenderMesh* mesh, const Vector3& centre, const Vector3& ax, const Vector3& ay, f32 from, f32 span,
               f32 radius, u32 colour, int segments, bool closed) {
    // A closed fan reuses its first rim vertex to finish the circle, so it needs segments rim
    // vertices; an open arc needs segments + 1. For 10 segments that is 11 or 12 vertices, and 30
    // indices either way.
    const int rim = closed ? segments : segments + 1;
    const int base = mesh->getNumVertices();
    FlatVertex* v = mesh->getVertices() + base;
    v[0] = Vertex(centre, colour);
    for (int i = 0; i < rim; ++i) {
        const f32 a = from + span * f32(i) / f32(segments);
        v[1 + i] = Vertex(centre + ax * (std::cos(a) * radius) + ay * (std::sin(a) * radius), colour);
    }
    // The count is raised before the indices are added; those indices are relative to base.
    mesh->numVertices += rim + 1;
    for (int s = 0; s < segments; ++s) {
        // For an open fan rim is segments + 1, so the modulo never wraps; for a closed fan the
        // last triangle wraps back to vertex 1.
        const u16 tri[3] = {0, u16(1 + s), u16(1 + (s + 1) % rim)};
        mesh->addIndices(tri, 3, base);
    }
}

// Two vertices per mark along the curve, stepped by arc length; `side` gives
// the offset of the right-hand vertex at a mark (the left one mirrors it).
template <class Side>
void DrawStrip(const Curve* curve, f32 step, u32 colour, Side side) {
    // A curve needs two control points to have any length; marks run from 0 to the last point's
    // index.
    if (!curve || curve->getNumControlPoints() < 2 || !gRenderScene) return;
    // Rejects zero, negative, NaN and infinite steps before they reach the pair count.
    if (!(step > 0.0f) || !std::isfinite(step)) return;
    const f32 last = f32(curve->getNumControlPoints() - 1);
    const f32 length = curve->getArcLengthBetweenMarks(0.0f, last);
    if (!std::isfinite(length)) return;
    // Long curves take longer pieces rather than overflowing the mesh.
    if (length / step > f32(kMaxStripPairs - 2)) step = length / f32(kMaxStripPairs - 2);
    // The arc-length search gets a tolerance of at most 0.1, and at most half the step for steps
    // under 0.2.
    const f32 tolerance = std::fmin(0.1f, 0.5f * step);
    // Pieces plus two: length 10 with step 3 gives ceil(3.33) + 2 = 6 pairs, clamped to 2 ...
    // 4096.
    const int pairs = AutoSegments(std::ceil(length / step) + 2.0f, 2, kMaxStripPairs);

    FlatRenderMesh* mesh = NewMesh(pairs * 2, (pairs - 1) * 6, kPrimitiveIndexedTriangles);
    if (!mesh) return;
    FlatVertex* v = mesh->getVertices();
    int n = 0;
    f32 mark = 0.0f;
    for (;;) {
        const Vector3 p = curve->getPositionAtMark(mark);
        const Vector3 s = side(mark);
        // Vertex 2n takes the side offset, and 2n + 1 mirrors it across the curve.
        v[2 * n] = Vertex(p + s, colour);
        v[2 * n + 1] = Vertex(p - s, colour);
        if (n > 0) {
            // The previous pair a, b and this pair c, d make the triangles a-b-c and c-b-d.
            const u16 a = u16(2 * n - 2), b = u16(2 * n - 1), c = u16(2 * n), d = u16(2 * n + 1);
            const u16 quad[6] = {a, b, c, c, b, d};
            mesh->addIndices(quad, 6);
        }
        ++n;
        // Stops once the sized pairs are used or the mark reaches the end, so writes stay within
        // the pairs the mesh was sized for.
        if (n >= pairs || !(mark < last)) break;
        const f32 next = curve->getMarkAfterArcLength(mark, step, tolerance);
        if (!(next > mark)) break;  // the walk stalls
        mark = next;
    }
    // A single pair makes no quad, so the vertex count is set to 0 rather than leaving stray
    // vertices.
    mesh->numVertices = n >= 2 ? 2 * n : 0;
    Queue(mesh);
}

}  // namespace

void Debug_DrawSolidArc(FlatRenderMesh* mesh, const Vector3& centre, const Vector3& axisX, const Vector3& axisY,
                        f32 start, f32 end, f32 radius, u32 colour, int segments) {
    if (!mesh) return;
    f32 from = 0.0f;
    // Equal angles give span 0 and nothing is drawn; start and end a whole turn apart give a full
    // disc.
    const f32 span = Debug_ArcSpan(start, end, &from);
    if (!(span > 0.0f)) return;
    // The automatic count is twice the arc length: a full turn of radius 1 gives 12.57, so 12
    // segments.
    if (segments < 2) segments = AutoSegments(2.0f * span * radius, 8, 20);
    // Needs the centre, segments + 1 rim vertices and three indices per segment; nothing is
    // appended unless all of it fits.
    if (!Fits(mesh, i64(segments) + 2, i64(segments) * 3)) return;
    AppendFan(mesh, centre, axisX, axisY, from, span, radius, colour, segments, false);
}

void Debug_DrawSolidArc(const TransformMatrix& m, f32 radius, f32 start, f32 end, u32 colour) {
    // Sized exactly for the 10-segment open fan: 12 vertices and 30 indices.
    FlatRenderMesh* mesh = NewMesh(12, 30, kPrimitiveIndexedTriangles);
    if (!mesh) return;
    Debug_DrawSolidArc(mesh, Row(m, 3), Row(m, 0), Row(m, 1), start, end, radius, colour, 10);
    Queue(mesh);
}

void Debug_DrawSolidCircle(const Vector3& centre, f32 radius, u32 colour) {
    FlatRenderMesh* mesh = NewMesh(11, 30, kPrimitiveIndexedTriangles);
    if (!mesh) return;
    const TransformMatrix& camera = gRenderScene->getCamera();
    // The camera's x and y rows span the disc, so it faces the viewer; the fan is closed, so it
    // uses 11 vertices.
    AppendFan(mesh, centre, Row(camera, 0), Row(camera, 1), 0.0f, kTwoPi, radius, colour, 10, true);
    Queue(mesh);
}

void Debug_DrawCircleOutline(const Vector3& centre, f32 radius, u32 colour) {
    FlatRenderMesh* mesh = NewMesh(11, 0, kPrimitiveLineStrip);
    if (!mesh) return;
    const TransformMatrix& camera = gRenderScene->getCamera();
    const Vector3 ax = Row(camera, 0) * radius, ay = Row(camera, 1) * radius;
    FlatVertex* v = mesh->getVertices();
    for (int i = 0; i < 11; ++i) {
        // i % 10 makes vertex 10 repeat vertex 0, closing the strip.
        const f32 a = kTwoPi * f32(i % 10) / 10.0f;
        v[i] = Vertex(centre + ax * std::cos(a) + ay * std::sin(a), colour);
    }
    mesh->numVertices = 11;
    Queue(mesh);
}

void Debug_DrawSolidRing(FlatRenderMesh* mesh, const Vector3& centre, const Vector3& axisX, const Vector3& axisY,
                         f32 inner, f32 outer, u32 colour, int segments) {
    if (!mesh) return;
    // Automatic count: outer radius 2 gives 2 * 2pi * 2 = 25.1, so 25 segments.
    if (segments < 2) segments = AutoSegments(2.0f * kTwoPi * outer, 8, 50);
    // Two vertices per segment, inner then outer, and six indices per quad.
    if (!Fits(mesh, i64(segments) * 2, i64(segments) * 6)) return;
    const int base = mesh->getNumVertices();
    FlatVertex* v = mesh->getVertices() + base;
    for (int i = 0; i < segments; ++i) {
        const f32 a = kTwoPi * f32(i) / f32(segments);
        const Vector3 dir = axisX * std::cos(a) + axisY * std::sin(a);
        v[2 * i] = Vertex(centre + dir * inner, colour);
        v[2 * i + 1] = Vertex(centre + dir * outer, colour);
    }
    mesh->numVertices += segments * 2;
    for (int i = 0; i < segments; ++i) {
        // j wraps the last quad back to the first pair, closing the ring without a seam vertex.
        const int j = (i + 1) % segments;
        const u16 quad[6] = {u16(2 * i), u16(2 * i + 1), u16(2 * j), u16(2 * j), u16(2 * i + 1), u16(2 * j + 1)};
        mesh->addIndices(quad, 6, base);
    }
}

namespace {

// Corners in loop order around the rectangle at z 0 of the matrix frame, as kQuadIndices and the
// outline expect.
void RectCorners(const TransformMatrix& m, const Rect& r, Vector3 out[4]) {
    out[0] = Matrix_TransformPoint(Vector3(r.x, r.y, 0), m);
    out[1] = Matrix_TransformPoint(Vector3(r.x + r.width, r.y, 0), m);
    out[2] = Matrix_TransformPoint(Vector3(r.x + r.width, r.y + r.height, 0), m);
    out[3] = Matrix_TransformPoint(Vector3(r.x, r.y + r.height, 0), m);
}

// Two triangles, 0-1-2 and 0-2-3, over four corners in loop order.
const u16 kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

}  // namespace

void Debug_DrawSolidRect(const TransformMatrix& m, Rect rect, u32 colour) {
    FlatRenderMesh* mesh = NewMesh(4, 6, kPrimitiveIndexedTriangles);
    if (!mesh) return;
    Vector3 c[4];
    RectCorners(m, rect, c);
    for (int i = 0; i < 4; ++i) mesh->getVertices()[i] = Vertex(c[i], colour);
    mesh->numVertices = 4;
    mesh->addIndices(kQuadIndices, 6);
    Queue(mesh);
}

void Debug_DrawRectOutline(const TransformMatrix& m, Rect rect, u32 colour) {
    FlatRenderMesh* mesh = NewMesh(5, 0, kPrimitiveLineStrip);
    if (!mesh) return;
    Vector3 c[4];
    RectCorners(m, rect, c);
    // i % 4 repeats the first corner as a fifth point to close the outline.
    for (int i = 0; i < 5; ++i) mesh->getVertices()[i] = Vertex(c[i % 4], colour);
    mesh->numVertices = 5;
    Queue(mesh);
}

void Debug_DrawTexture(Texture* texture, const Rect& rect) {
    if (!texture || !gRenderScene) return;
    Material* material = Material::CreateFromTexture(texture, 1);
    if (!material) return;
    // With depth testing off, the texture shows over scene geometry.
    material->setDepthTest(0);
    TextureRenderMesh* mesh = gRenderScene->getTextureMesh(material, 4, 6, kPrimitiveIndexedTriangles);
    if (mesh) {
        const f32 x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.width, y1 = rect.y + rect.height;
        TextureVertex* v = mesh->getVertices();
        // Texture coordinates run from (0, 0) at rect.x, rect.y to (1, 1) at the opposite corner.
        v[0] = TextureVertex{x0, y0, 0, kWhite, 0, 0};
        v[1] = TextureVertex{x1, y0, 0, kWhite, 1, 0};
        v[2] = TextureVertex{x1, y1, 0, kWhite, 1, 1};
        v[3] = TextureVertex{x0, y1, 0, kWhite, 0, 1};
        mesh->numVertices = 4;
        mesh->addIndices(kQuadIndices, 6);
        Queue(mesh);
    }
    // The queued mesh holds its own reference.
    material->release();
}

void Debug_DrawSolidCurve(const Curve* curve, f32 step, f32 width, u32 colour) {
    if (!gRenderScene) return;
    // Camera row 2 is the viewing axis; crossing the tangent with it gives a sideways vector, so
    // the strip faces the camera with half the width to each side.
    const Vector3 view = Row(gRenderScene->getCamera(), 2);
    DrawStrip(curve, step, colour, [&](f32 mark) {
        return Vector3_Normalize(Vector3_Cross(curve->getTangentAtMark(mark), view)) * (0.5f * width);
    });
}

void Debug_DrawSolidRibbon(const RibbonCurve* ribbon, f32 step, u32 colour) {
    DrawStrip(ribbon, step, colour, [&](f32 mark) {
        // For a width of 0.5 the two edges lie 1.0 apart.
        const Vector3 across = Vector3_Cross(ribbon->getTangentAtMark(mark), ribbon->getNormalAtMark(mark));
        return Vector3_Normalize(across) * ribbon->getWidthAtMark(mark);
    });
}

void Debug_DrawSolidArrow(const Vector3& from, const Vector3& to, f32 width, u32 colour) {
    if (!gRenderScene) return;
    const Vector3 dir = to - from;
    const f32 length = Vector3_Length(dir);
    // Zero, NaN and infinite lengths are rejected before anything is normalised.
    if (!(length > 0.0f) || !std::isfinite(length)) return;
    // The sideways vector crosses the arrow with the view axis; a length under a millionth of the
    // arrow's counts as pointing along the view.
    const Vector3 across = Vector3_Cross(dir, Row(gRenderScene->getCamera(), 2));
    if (!(Vector3_Length(across) > 1e-6f * length)) return;  // along the view
    FlatRenderMesh* mesh = NewMesh(7, 9, kPrimitiveIndexedTriangles);
    if (!mesh) return;
    const Vector3 side = Vector3_Normalize(across);
    // The shaft covers the first 65% of the arrow, and the head the rest.
    const Vector3 neck = from + dir * 0.65f;
    // The shaft half-width is 0.4 * width and the head half-width is width: an arrow from the
    // origin to (10, 0, 0) with width 1 has a shaft 0.8 wide up to x 6.5, then a head 2 wide
    // tapering to the tip.
    const Vector3 shaft = side * (0.4f * width), head = side * width;
    FlatVertex* v = mesh->getVertices();
    v[0] = Vertex(from + shaft, colour);
    v[1] = Vertex(from - shaft, colour);
    v[2] = Vertex(neck + shaft, colour);
    v[3] = Vertex(neck - shaft, colour);
    v[4] = Vertex(neck + head, colour);
    v[5] = Vertex(neck - head, colour);
    v[6] = Vertex(to, colour);
    mesh->numVertices = 7;
    // A shaft quad from vertices 0 to 3 and a head triangle 4-5-6.
    const u16 idx[9] = {0, 1, 2, 2, 1, 3, 4, 5, 6};
    mesh->addIndices(idx, 9);
    Queue(mesh);
}

void Debug_DrawTransform(const TransformMatrix& m, f32 length) {
    // Three independent line segments, one pair of vertices per axis.
    FlatRenderMesh* mesh = NewMesh(6, 0, kPrimitiveLines);
    if (!mesh) return;
    const u32 colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    const Vector3 centre = Row(m, 3);
    FlatVertex* v = mesh->getVertices();
    for (int a = 0; a < 3; ++a) {
        v[2 * a] = Vertex(centre, colours[a]);
        // The axis is normalised, so a scaled matrix still gives lines of exactly that length.
        v[2 * a + 1] = Vertex(centre + Vector3_Normalize(Row(m, a)) * length, colours[a]);
    }
    mesh->numVertices = 6;
    Queue(mesh);
}

namespace {

// Corner i of a box has the sign of bit 0 on x, bit 1 on y and bit 2 on z.
Vector3 BoxCorner(int i, const Vector3& h) {
    // Corner 5, with bits 0 and 2 set, is (+h.x, -h.y, +h.z).
    return Vector3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
}

// The six faces as corner quads, wound counter-clockwise seen from outside
// with x right, y up and z towards the viewer.
const u8 kBoxFaces[6][4] = {
    {1, 3, 7, 5},  // +x
    {0, 4, 6, 2},  // -x
    {2, 6, 7, 3},  // +y
    {0, 1, 5, 4},  // -y
    {4, 5, 7, 6},  // +z
    {0, 2, 3, 1},  // -z
};

}  // namespace

void Debug_DrawSolidBox(const TransformMatrix& m, const Vector3& halfSize, u32 colour) {
    FlatRenderMesh* mesh = NewMesh(8, 36, kPrimitiveIndexedTriangles);
    if (!mesh) return;
    // Eight shared corners; each face indexes four of them, so all faces share one colour and the
    // same vertices.
    for (int i = 0; i < 8; ++i) mesh->getVertices()[i] = Vertex(Matrix_TransformPoint(BoxCorner(i, halfSize), m), colour);
    mesh->numVertices = 8;
    for (const auto& f : kBoxFaces) {
        // Each face quad splits as 0-1-2 and 0-2-3, 36 indices in all.
        const u16 quad[6] = {f[0], f[1], f[2], f[0], f[2], f[3]};
        mesh->addIndices(quad, 6);
    }
    Queue(mesh);
}

void Debug_DrawLitBox(const TransformMatrix& m, const Vector3& halfSize, Material* material) {
    if (!gRenderScene) return;
    if (!material) material = gNullMaterial;
    if (!material) return;
    // 24 vertices, four per face, so every face carries its own normal and texture coordinates.
    NormalRenderMesh* mesh = NormalRenderMesh::CreateDisposable(24, 36, kPrimitiveIndexedTriangles);
    if (!mesh) return;
    const Vector3 normals[6] = {Vector3(1, 0, 0), Vector3(-1, 0, 0), Vector3(0, 1, 0),
                                Vector3(0, -1, 0), Vector3(0, 0, 1), Vector3(0, 0, -1)};
    NormalVertex* v = mesh->getVertices();
    for (int f = 0; f < 6; ++f) {
        for (int k = 0; k < 4; ++k) {
            const Vector3 p = BoxCorner(kBoxFaces[f][k], halfSize);
            v[4 * f + k] = NormalVertex{p.x, p.y, p.z, normals[f].x, normals[f].y, normals[f].z,
                                        f32(k == 1 || k == 2), f32(k >= 2)};
        }
        const u16 quad[6] = {u16(4 * f), u16(4 * f + 1), u16(4 * f + 2), u16(4 * f), u16(4 * f + 2), u16(4 * f + 3)};
        mesh->addIndices(quad, 6);
    }
    mesh->numVertices = 24;
    // Drawn in the box's local frame with m as the transform; the mesh is then released here.
    gRenderScene->drawLocalMesh(mesh, material, m, nullptr);
    mesh->release();
}

void Debug_DrawHollowCone(FlatRenderMesh* mesh, const Vector3& apex, const Vector3& base, f32 radius, u32 colour,
                          int segments) {
    if (!mesh) return;
    const Vector3 axis = apex - base;
    // A zero-length or NaN axis has no frame to build.
    if (!(Vector3_Length(axis) > 0.0f)) return;
    // Automatic count 2 * 2pi * radius: radius 0.6 gives 7.5, which is raised to 8.
    if (segments < 2) segments = AutoSegments(2.0f * kTwoPi * radius, 8, 50);
    if (!Fits(mesh, i64(segments) + 1, i64(segments) * 3)) return;
    RotationMatrix frame;
    // A frame whose z row follows the axis; its x and y rows span the base circle.
    frame.buildFromZAxis(axis);
    const Vector3 ax = Row(frame, 0), ay = Row(frame, 1);
    const int first = mesh->getNumVertices();
    FlatVertex* v = mesh->getVertices() + first;
    v[0] = Vertex(apex, colour);
    for (int i = 0; i < segments; ++i) {
        const f32 a = kTwoPi * f32(i) / f32(segments);
        v[1 + i] = Vertex(base + ax * (std::cos(a) * radius) + ay * (std::sin(a) * radius), colour);
    }
    mesh->numVertices += segments + 1;
    for (int i = 0; i < segments; ++i) {
        // The order is apex, next, current, the reverse of AppendFan's triangles.
        const u16 tri[3] = {0, u16(1 + (i + 1) % segments), u16(1 + i)};
        mesh->addIndices(tri, 3, first);
    }
}

void Debug_DrawHollowCone(const Vector3& apex, const Vector3& base, f32 radius, u32 colour, Material* material) {
    if (!(Vector3_Length(apex - base) > 0.0f)) return;
    // This is the same count the mesh form would choose, so the mesh is sized exactly and the
    // append always fits.
    const int segments = AutoSegments(2.0f * kTwoPi * radius, 8, 50);
    FlatRenderMesh* mesh = NewMesh(segments + 1, segments * 3, kPrimitiveIndexedTriangles, material);
    if (!mesh) return;
    Debug_DrawHollowCone(mesh, apex, base, radius, colour, segments);
    Queue(mesh);
}

void Debug_DrawHollowCone(const TransformMatrix& m, AxisIndex axis, f32 length, f32 radius, u32 colour) {
    // Only the three axis rows are accepted; row 3 is the centre.
    if (axis < kAxisX || axis > kAxisZ) return;
    const Vector3 centre = Row(m, 3);
    // The base sits at the matrix centre and the apex length along the normalised axis.
    Debug_DrawHollowCone(centre + Vector3_Normalize(Row(m, axis)) * length, centre, radius, colour, nullptr);
}

void Debug_DrawAxisArrow(const Vector3& from, const Vector3& to, u32 colour, Material* material) {
    const Vector3 dir = to - from;
    const f32 length = Vector3_Length(dir);
    if (!(length > 0.0f) || !std::isfinite(length)) return;
    // The line stops 80% of the way and the cone covers the last fifth, with a radius of 6% of the
    // length: length 10 gives a head 2 long and 0.6 in radius.
    const Vector3 headBase = from + dir * 0.8f;
    FlatRenderMesh* mesh = NewMesh(2, 0, kPrimitiveLines, material);
    if (!mesh) return;
    mesh->getVertices()[0] = Vertex(from, colour);
    mesh->getVertices()[1] = Vertex(headBase, colour);
    mesh->numVertices = 2;
    Queue(mesh);
    // The head is a separate mesh and is skipped only when its own mesh cannot be had.
    Debug_DrawHollowCone(to, headBase, 0.06f * length, colour, material);
}

void Debug_DrawCylinderSection(const TransformMatrix& m, f32 start, f32 end, const Vector3& halfSize, u32 colour) {
    f32 from = 0.0f;
    const f32 span = Debug_ArcSpan(start, end, &from);
    if (!(span > 0.0f)) return;
    const int sectors = kCylinderSectors, columns = kCylinderSectors + 1;
    // Five sectors need 2 + 2 * 6 = 14 vertices and 60 indices.
    FlatRenderMesh* mesh = NewMesh(2 + 2 * columns, 12 * sectors, kPrimitiveIndexedTriangles);
    if (!mesh) return;
    FlatVertex* v = mesh->getVertices();
    v[0] = Vertex(Matrix_TransformPoint(Vector3(0, 0, halfSize.z), m), colour);
    v[1] = Vertex(Matrix_TransformPoint(Vector3(0, 0, -halfSize.z), m), colour);
    for (int c = 0; c < columns; ++c) {
        const f32 a = from + span * f32(c) / f32(sectors);
        // Half sizes x and y give an elliptical cross-section; z is the half height.
        const f32 x = std::cos(a) * halfSize.x, y = std::sin(a) * halfSize.y;
        // The top rim goes in slots 2 ... 7 and the bottom rim in 8 ... 13.
        v[2 + c] = Vertex(Matrix_TransformPoint(Vector3(x, y, halfSize.z), m), colour);
        v[2 + columns + c] = Vertex(Matrix_TransformPoint(Vector3(x, y, -halfSize.z), m), colour);
    }
    mesh->numVertices = 2 + 2 * columns;
    for (int c = 0; c < sectors; ++c) {
        const u16 top0 = u16(2 + c), top1 = u16(3 + c), bottom0 = u16(2 + columns + c), bottom1 = u16(3 + columns + c);
        // Each sector gets a top cap triangle, a bottom cap triangle wound the other way, and two
        // side triangles.
        const u16 idx[12] = {0, top0, top1, 1, bottom1, bottom0, top0, bottom0, top1, top1, bottom0, bottom1};
        mesh->addIndices(idx, 12);
    }
    Queue(mesh);
}

void Debug_DrawCylinder(const TransformMatrix& m, const Vector3& halfSize, u32 colour) {
    // A full turn: ArcSpan returns 2pi, and the last column lands on the first.
    Debug_DrawCylinderSection(m, 0.0f, kTwoPi, halfSize, colour);
}

}  // namespace brisvel
