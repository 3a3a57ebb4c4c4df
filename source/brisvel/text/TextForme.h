// Glyph batching: the quads of laid-out text, one per glyph, collected per
// material and drawn as disposable textured meshes into the current render
// scene. A font whose glyphs lie on several pages gives a forme one bucket per
// page material, each glyph going into the bucket of its own page's material.
#pragma once

#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/math/Matrix.h"

namespace brisvel {

class Material;

// The vertex layout of TextureRenderMesh: copied into meshes byte for byte.
struct GlyphVertex {
    f32 x, y, z;
    Color32 color;
    f32 u, v;
};
static_assert(sizeof(GlyphVertex) == 24, "glyph vertices are texture vertices");

class GlyphVertexBucket {
public:
    // Holds a reference to the material.
    explicit GlyphVertexBucket(Material* material);
    ~GlyphVertexBucket();
    GlyphVertexBucket(const GlyphVertexBucket&) = delete;
    GlyphVertexBucket& operator=(const GlyphVertexBucket&) = delete;

    Material* getMaterial() const { return material; }
    int getNumVertices() const { return vertices.count; }
    const GlyphVertex& getVertexAt(int i) const { return vertices[i]; }

    Material* material;  // counted
    FlexArray<GlyphVertex> vertices;
};

class TextForme {
public:
    // The most quads one mesh takes: their vertices must be reachable by 16-bit indices.
    enum { kMaxQuadsPerMesh = 16384 };

    TextForme() = default;
    ~TextForme();
    TextForme(const TextForme&) = delete;
    TextForme& operator=(const TextForme&) = delete;

    // The bucket for the material, made (with a reference to the material) when
    // the forme has none for it yet.
    GlyphVertexBucket* getBucket(Material* material);

    // Appends one quad: (xL, yN) colour 0 (uL, vN); (xL, yF) colour 1 (uL, vF);
    // (xR, yN) colour 2 (uR, vN); (xR, yF) colour 3 (uR, vF). yN is the
    // baseline-side (near) edge, yF the far edge.
    void addGlyph(Material* material, f32 xL, f32 yN, f32 xR, f32 yF, f32 uL, f32 vN, f32 uR, f32 vF, Color32 c0,
                  Color32 c1, Color32 c2, Color32 c3);

    // Queues every bucket's quads in the current render scene with the
    // transform, one disposable mesh per bucket (more when a bucket holds more
    // than kMaxQuadsPerMesh quads). The forme keeps its quads.
    void draw(const TransformMatrix& transform);

    int getNumBuckets() const { return buckets.count; }
    GlyphVertexBucket* getBucketAt(int i) const { return buckets[i]; }
    bool isEmpty() const;

private:
    FlexArray<GlyphVertexBucket*> buckets;  // owned, in order of first use
};

}  // namespace brisvel
