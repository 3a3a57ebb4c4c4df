/*
 * Collects glyph quads into one vertex bucket per material and turns each bucket into disposable
 * indexed meshes queued in the global render scene. addGlyph appends four vertices in a fixed
 * corner order, and draw relies on that order to build two triangles per quad. The forme owns its
 * buckets and each bucket holds a reference to its material, so destroying the forme releases
 * both; draw leaves the quads in place, so a forme can be drawn again.
 */
#include "brisvel/text/TextForme.h"

#include <cstring>

#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"

namespace brisvel {

GlyphVertexBucket::GlyphVertexBucket(Material* m) : material(m) {
    if (material) material->addReference();
}

GlyphVertexBucket::~GlyphVertexBucket() { SafeRelease(material); }

TextForme::~TextForme() {
    for (GlyphVertexBucket* bucket : buckets) delete bucket;
}

// A linear search by pointer, so buckets keep the order in which their materials were first used;
// a null material also gets a bucket, since the constructor skips the reference for it.
GlyphVertexBucket* TextForme::getBucket(Material* material) {
    for (GlyphVertexBucket* bucket : buckets)
        if (bucket->material == material) return bucket;
    GlyphVertexBucket* bucket = new GlyphVertexBucket(material);
    buckets.append(bucket);
    return bucket;
}

void TextForme::addGlyph(Material* material, f32 xL, f32 yN, f32 xR, f32 yF, f32 uL, f32 vN, f32 uR, f32 vF,
                         Color32 c0, Color32 c1, Color32 c2, Color32 c3) {
    // The corners go in the order near-left, far-left, near-right, far-right; the six indices
    // written in draw depend on this order.
    FlexArray<GlyphVertex>& v = getBucket(material)->vertices;
    v.append(GlyphVertex{xL, yN, 0.0f, c0, uL, vN});
    v.append(GlyphVertex{xL, yF, 0.0f, c1, uL, vF});
    v.append(GlyphVertex{xR, yN, 0.0f, c2, uR, vN});
    v.append(GlyphVertex{xR, yF, 0.0f, c3, uR, vF});
}

bool TextForme::isEmpty() const {
    for (const GlyphVertexBucket* bucket : buckets)
        if (bucket->vertices.count > 0) return false;
    return true;
}

void TextForme::draw(const TransformMatrix& transform) {
    if (isEmpty()) return;
    RenderScene* scene = gRenderScene;
    if (!scene) {
        Kernel_Log("text: no render scene to draw into");
        return;
    }
    for (GlyphVertexBucket* bucket : buckets) {
        // addGlyph always appends four vertices, so this is the exact quad count.
        const int numQuads = bucket->vertices.count / 4;
        for (int first = 0; first < numQuads; first += kMaxQuadsPerMesh) {
            // For example, 40000 quads make meshes of 16384, 16384 and 7232 quads.
            const int quads = numQuads - first < kMaxQuadsPerMesh ? numQuads - first : int(kMaxQuadsPerMesh);
            const int n = quads * 4;
            TextureRenderMesh* mesh = TextureRenderMesh::CreateDisposable(n, quads * 6, kPrimitiveIndexedTriangles);
            if (!mesh) {
                Kernel_Log("text: no room for a mesh of %d glyphs", quads);
                // Returning here also skips every later bucket for this draw.
                return;
            }
            // The mesh's vertex count before the copy, so the indices below point at the vertices
            // just copied.
            const int base = mesh->numVertices;
            std::memcpy(static_cast<void*>(mesh->getVertices() + base), &bucket->vertices[first * 4],
                        sizeof(GlyphVertex) * size_t(n));
            mesh->numVertices += n;
            u16* indices = mesh->getIndices() + mesh->numIndices;
            for (int k = 0; k < quads; ++k) {
                // With 16384 quads the highest index from a base of zero is 4 x 16383 + 3 = 65535,
                // the top of the u16 range.
                const u16 b = u16(base + 4 * k);
                u16* q = indices + 6 * k;
                // Triangles (near-left, far-left, near-right) and (far-left, far-right,
                // near-right) share the quad's diagonal.
                q[0] = b;
                q[1] = u16(b + 1);
                q[2] = u16(b + 2);
                q[3] = u16(b + 1);
                q[4] = u16(b + 3);
                q[5] = u16(b + 2);
            }
            mesh->numIndices += quads * 6;
            scene->drawLocalMesh(mesh, bucket->material, transform, nullptr);
            // Drops this function's reference once the mesh has been handed to the scene.
            mesh->release();
        }
    }
}

}  // namespace brisvel
