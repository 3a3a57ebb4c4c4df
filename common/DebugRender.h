// Physics drawing for the Box2D modules: every shape, joint and point of a
// world becomes a small flat mesh (positions in frame pixels, half-transparent
// vertex colours) that the drawer hands to a mesh sink. SceneMeshSink queues
// them on the current render scene.
#pragma once

#include <box2d/box2d.h>

#include "brisvel/kernel/Types.h"
#include "brisvel/math/Transform.h"
#include "brisvel/render/RenderMesh.h"

namespace Common {

// Where finished debug meshes go.
class FlatMeshSink {
public:
    enum Primitive { kTriangles = 2, kLineStrip = 3 };
    virtual ~FlatMeshSink() = default;
    // Indexed triangles carry their indices; a line strip runs through the vertices in order.
    virtual void Submit(const brisvel::FlatVertex* vertices, int vertexCount, const brisvel::u16* indices,
                        int indexCount, Primitive primitive) = 0;
};

// Queues each mesh on the current render scene, untextured, and counts them.
class SceneMeshSink : public FlatMeshSink {
public:
    void Submit(const brisvel::FlatVertex* vertices, int vertexCount, const brisvel::u16* indices, int indexCount,
                Primitive primitive) override;
    // Meshes handed in so far, drawn or not.
    int Count() const { return count; }

private:
    int count = 0;
};

class DebugRender : public b2Draw {
public:
    // Starts with scale 25, the frame's centre as origin and no rotation.
    DebugRender();

    // Replaces the world-to-frame transform.
    void SetTransform(const brisvel::Transform& transform) { place = transform; }
    const brisvel::Transform& GetTransform() const { return place; }
    // Meshes go to the sink; with none they are dropped.
    void SetSink(FlatMeshSink* sink_) { sink = sink_; }

    void DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawCircle(const b2Vec2& center, float radius, const b2Color& color) override;
    void DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis,
                         const b2Color& color) override;
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) override;
    void DrawTransform(const b2Transform& xf) override;
    void DrawPoint(const b2Vec2& p, float size, const b2Color& color) override;

    // The vertex colour of a Box2D colour: alpha 0x7F, each channel scaled to 0..255.
    static brisvel::Color32 VertexColor(const b2Color& color);

    enum { kCircleSegments = 20 };

private:
    brisvel::FlatVertex Vertex(const b2Vec2& p, brisvel::Color32 color) const;
    void Submit(const brisvel::FlatVertex* vertices, int vertexCount, const brisvel::u16* indices,
                int indexCount, FlatMeshSink::Primitive primitive);

    brisvel::Transform place;
    FlatMeshSink* sink = nullptr;
};

}  // namespace Common
