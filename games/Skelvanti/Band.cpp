/*
 * Turns two rows of screen points into one indexed triangle mesh in the current render scene,
 * textured with the frame's rectangle of its atlas. Vertices 0 to columns-1 form the top row and
 * the next columns vertices the bottom row. Each neighbouring pair of columns becomes two
 * triangles.
 */
#include "games/Skelvanti/Band.h"

#include <utility>
#include <vector>

#include "SpriteSheet.h"
#include "TextureDraw.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"

namespace Skelvanti {
namespace Render {

void DrawBand(const SpriteFrame* frame, brisvel::Material* material, const brisvel::Vector2* top,
              const brisvel::Vector2* bottom, const float* u, int columns, bool flipV, float depth,
              brisvel::Color32 colour) {
    brisvel::RenderScene* scene = brisvel::gRenderScene;
    if (!frame || !frame->record || !frame->texture || !scene || columns < 2) return;
    if (frame->material) material = frame->material;
    if (!material) return;
    const brisvel::Vector2 size = TextureDraw::TextureSize(frame);
    if (size.x <= 0.0f || size.y <= 0.0f) return;
    const SpriteRecord* r = frame->record;
    // Pixel rectangle over texture size. Example: a 128-wide frame at x = 64 in a 256 texture
    // gives uLeft 0.25 and uWidth 0.5, so u[k] = 0.5 maps to 0.5.
    const float uLeft = float(r->x) / size.x, uWidth = float(r->width) / size.x;
    float vTop = float(r->y) / size.y, vBottom = float(r->y + r->height) / size.y;
    if (flipV) std::swap(vTop, vBottom);

    // Indices are 16-bit, so 2 × columns must stay within 65536 vertices.
    const int vertices = 2 * columns, indices = 6 * (columns - 1);
    brisvel::TextureRenderMesh* mesh =
        scene->getTextureMesh(material, vertices, indices, brisvel::kPrimitiveIndexedTriangles);
    if (!mesh) return;
    brisvel::TextureVertex* v = mesh->getVertices();
    for (int k = 0; k < columns; ++k) {
        // The top and bottom of one column share u, so the picture stretches straight between
        // them.
        const float uk = uLeft + uWidth * u[k];
        v[k] = brisvel::TextureVertex{top[k].x, top[k].y, depth, colour, uk, vTop};
        v[columns + k] = brisvel::TextureVertex{bottom[k].x, bottom[k].y, depth, colour, uk, vBottom};
    }
    mesh->numVertices = vertices;
    // Triangles are wound as the 2D quads are (clockwise on the screen, y
    // down), or culling drops them; a mirrored band reverses the rows.
    const float ex = top[1].x - top[0].x, ey = top[1].y - top[0].y;
    const float fx = bottom[0].x - top[0].x, fy = bottom[0].y - top[0].y;
    // The sign of the cross product of the first top edge and the left side tells whether the
    // points run mirrored.
    const bool swap = ex * fy - ey * fx < 0.0f;
    std::vector<brisvel::u16> idx(static_cast<size_t>(indices));
    for (int j = 0; j + 1 < columns; ++j) {
        const brisvel::u16 a = brisvel::u16(j), b = brisvel::u16(j + 1), c = brisvel::u16(columns + j),
                           d = brisvel::u16(columns + j + 1);
        brisvel::u16* o = &idx[size_t(6 * j)];
        if (swap) {
            o[0] = a, o[1] = c, o[2] = b;
            o[3] = b, o[4] = c, o[5] = d;
        } else {
            o[0] = a, o[1] = b, o[2] = c;
            o[3] = b, o[4] = d, o[5] = c;
        }
    }
    mesh->addIndices(idx.data(), indices);
    scene->releaseMesh(mesh);
}

}  // namespace Render
}  // namespace Skelvanti
