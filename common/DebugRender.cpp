/*
 * Turns Box2D debug-draw calls into small flat meshes. Each Draw method maps world points through
 * the placement transform into frame pixels and colours them with VertexColor. It then passes one
 * vertex array, with indices for filled shapes, to the private Submit, which forwards it only when
 * a sink is set. Outlines are line strips closed by repeating their first vertex, and filled
 * shapes are triangle fans around vertex 0. SceneMeshSink copies each mesh into one it gets from
 * the global render scene.
 */
#include "common/DebugRender.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "brisvel/render/Render.h"
#include "brisvel/render/RenderScene.h"

namespace Common {

namespace {

// Scales a 0..1 channel to a byte and clamps it, so 1.2 gives 255 and -0.1 gives 0; the int cast
// truncates, so 0.5 gives 127.
brisvel::u32 Channel(float c) {
    int v = int(c * 255.0f);
    if (v < 0) v = 0;
    if (v > 255) v = 255;
    return brisvel::u32(v);
}

// Length in metres of the axes that DrawTransform shows.
const float kAxisLength = 0.4f;

}  // namespace

void SceneMeshSink::Submit(const brisvel::FlatVertex* vertices, int vertexCount, const brisvel::u16* indices,
                           int indexCount, Primitive primitive) {
    // Counted before any check, so a mesh dropped for lack of a scene, a null material or vertices
    // still counts.
    ++count;
    brisvel::RenderScene* scene = brisvel::gRenderScene;
    if (!scene || !brisvel::gNullMaterial || vertexCount <= 0) return;
    brisvel::FlatRenderMesh* mesh =
        scene->getFlatMesh(brisvel::gNullMaterial, vertexCount, indices ? indexCount : 0, primitive);
    if (!mesh) return;
    // The scene mesh must have room for vertexCount vertices; the copy is the raw bytes of the
    // FlatVertex array.
    std::memcpy(mesh->getVertices(), vertices, sizeof(brisvel::FlatVertex) * size_t(vertexCount));
    mesh->numVertices = vertexCount;
    if (indices && indexCount > 0) mesh->addIndices(indices, indexCount);
    // Hands the filled mesh back to the scene.
    scene->releaseMesh(mesh);
}

DebugRender::DebugRender() {
    place.setScale(brisvel::Vector3(25.0f, 25.0f, 1.0f));
    place.setTranslation(brisvel::Vector3(960.0f, 540.0f, 1.0f));
}

brisvel::Color32 DebugRender::VertexColor(const b2Color& color) {
    // Example: (1, 0.5, 0) gives 0x7F000000 + 0xFF0000 + 0x7F00 = 0x7FFF7F00; each channel is at
    // most 255, so the sums never carry into a neighbouring byte.
    return 0x7F000000u + (Channel(color.r) << 16) + (Channel(color.g) << 8) + Channel(color.b);
}

brisvel::FlatVertex DebugRender::Vertex(const b2Vec2& p, brisvel::Color32 color) const {
    brisvel::Vector3 out;
    // The world z is always 0, so the output depth comes only from the transform.
    place.transform(&out, brisvel::Vector3(p.x, p.y, 0.0f));
    return brisvel::FlatVertex{out.x, out.y, out.z, color};
}

void DebugRender::Submit(const brisvel::FlatVertex* vertices, int vertexCount, const brisvel::u16* indices,
                         int indexCount, FlatMeshSink::Primitive primitive) {
    if (sink && vertexCount > 0) sink->Submit(vertices, vertexCount, indices, indexCount, primitive);
}

void DebugRender::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) {
    brisvel::Color32 c = VertexColor(color);
    brisvel::FlatVertex v[2] = {Vertex(p1, c), Vertex(p2, c)};
    Submit(v, 2, nullptr, 0, FlatMeshSink::kLineStrip);
}

void DebugRender::DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) {
    if (vertexCount < 2) return;
    brisvel::Color32 c = VertexColor(color);
    std::vector<brisvel::FlatVertex> v;
    v.reserve(size_t(vertexCount) + 1);
    for (int32 i = 0; i < vertexCount; ++i) v.push_back(Vertex(vertices[i], c));
    // Repeating the first vertex closes the outline; a two-point polygon becomes a segment traced
    // there and back.
    v.push_back(v[0]);
    Submit(v.data(), int(v.size()), nullptr, 0, FlatMeshSink::kLineStrip);
}

void DebugRender::DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) {
    if (vertexCount < 3) return;
    brisvel::Color32 c = VertexColor(color);
    std::vector<brisvel::FlatVertex> v;
    v.reserve(size_t(vertexCount));
    for (int32 i = 0; i < vertexCount; ++i) v.push_back(Vertex(vertices[i], c));
    std::vector<brisvel::u16> idx;
    idx.reserve(3 * size_t(vertexCount - 2));
    // A fan from vertex 0, which fits the convex polygons Box2D draws; five vertices give (0,1,2),
    // (0,2,3), (0,3,4), nine indices.
    for (int32 i = 1; i <= vertexCount - 2; ++i) {
        idx.push_back(0);
        idx.push_back(brisvel::u16(i));
        idx.push_back(brisvel::u16(i + 1));
    }
    Submit(v.data(), int(v.size()), idx.data(), int(idx.size()), FlatMeshSink::kTriangles);
}

void DebugRender::DrawCircle(const b2Vec2& center, float radius, const b2Color& color) {
    // The rim as a closed line strip.
    brisvel::Color32 c = VertexColor(color);
    brisvel::FlatVertex v[kCircleSegments + 1];
    for (int k = 0; k < kCircleSegments; ++k) {
        float a = float(k) * 0.31415927f;
        v[k] = Vertex(b2Vec2(center.x + radius * std::cos(a), center.y + radius * std::sin(a)), c);
    }
    // The last vertex copies the first, so the strip ends where it began without computing another
    // angle.
    v[kCircleSegments] = v[0];
    Submit(v, kCircleSegments + 1, nullptr, 0, FlatMeshSink::kLineStrip);
}

void DebugRender::DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis,
                                  const b2Color& color) {
    brisvel::Color32 c = VertexColor(color);
    brisvel::FlatVertex v[kCircleSegments + 1];
    brisvel::u16 idx[3 * kCircleSegments];
    // Vertex 0 is the centre and the rim fills slots 1 to kCircleSegments, hence the one extra
    // array slot.
    v[0] = Vertex(center, c);
    for (int k = 0; k < kCircleSegments; ++k) {
        float a = float(k) * 0.31415927f;
        v[k + 1] = Vertex(b2Vec2(center.x + radius * std::cos(a), center.y + radius * std::sin(a)), c);
        idx[3 * k] = 0;
        idx[3 * k + 1] = brisvel::u16(k + 1);
        // The last triangle wraps back to rim vertex 1: for k = 19 it is (0, 20, 1).
        idx[3 * k + 2] = brisvel::u16(k + 1 < kCircleSegments ? k + 2 : 1);
    }
    Submit(v, kCircleSegments + 1, idx, 3 * kCircleSegments, FlatMeshSink::kTriangles);
    // The body's orientation: a radius from the centre along the axis.
    DrawSegment(center, center + radius * axis, color);
}

void DebugRender::DrawTransform(const b2Transform& xf) {
    // The rotation's x axis is drawn red and its y axis green, each kAxisLength long in world
    // units.
    DrawSegment(xf.p, xf.p + kAxisLength * xf.q.GetXAxis(), b2Color(1.0f, 0.0f, 0.0f));
    DrawSegment(xf.p, xf.p + kAxisLength * xf.q.GetYAxis(), b2Color(0.0f, 1.0f, 0.0f));
}

void DebugRender::DrawPoint(const b2Vec2& p, float size, const b2Color& color) {
    // A square of the given size in frame pixels around the placed point.
    brisvel::Color32 c = VertexColor(color);
    brisvel::FlatVertex centre = Vertex(p, c);
    // The square is built after placement, so the transform does not scale its size: size 4 puts
    // the corners 2 pixels either side of the centre.
    float h = size * 0.5f;
    brisvel::FlatVertex v[4] = {
        {centre.x - h, centre.y - h, centre.z, c},
        {centre.x + h, centre.y - h, centre.z, c},
        {centre.x + h, centre.y + h, centre.z, c},
        {centre.x - h, centre.y + h, centre.z, c},
    };
    // Two triangles that share the 0–2 diagonal.
    const brisvel::u16 idx[6] = {0, 1, 2, 2, 3, 0};
    Submit(v, 4, idx, 6, FlatMeshSink::kTriangles);
}

}  // namespace Common
