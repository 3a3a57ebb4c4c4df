/*
 * Turns a sprite frame, a material's first texture or a DrawOptions into one textured quad and
 * hands it on. The Draw overloads call a MakeQuad overload (or BuildScaled for the divisor forms),
 * which fills in any missing source or destination rectangle and calls Build. Build turns texel
 * spans into 0-1 texture coordinates, applies flips, the half-pixel shift and any rotation, and
 * writes the four corners. Submit then puts the quad in a fresh scene mesh through AppendQuad,
 * while DrawToMesh appends it to a mesh the caller owns.
 */
#include "TextureDraw.h"

#include <cmath>
#include <utility>

#include "SpriteSheet.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/render/Texture.h"

using namespace brisvel;

namespace TextureDraw {

namespace {

// Texture coordinates from a source span in texels over a texture size.
struct Span {
    float x0, y0, x1, y1;
};

// Fails without writing anything when there is no material or a texture side is not positive.
// Example: a 256-texel-wide texture with x0 64 and x1 128 gives s0 0.25 and s1 0.5.
bool Build(Quad* out, Material* material, float textureWidth, float textureHeight, const Span& src,
           const Rectangle& dest, float depth, Color32 color, int flip, float rotation, float pivotX,
           float pivotY, float shiftX = -0.5f) {
    // Written as !(w > 0) so that zero, negative and NaN sizes are all refused.
    if (!material || !(textureWidth > 0.0f) || !(textureHeight > 0.0f)) return false;
    out->material = material;
    float s0 = src.x0 / textureWidth, s1 = src.x1 / textureWidth;
    float t0 = src.y0 / textureHeight, t1 = src.y1 / textureHeight;
    if (flip & kFlipHorizontal) std::swap(s0, s1);
    if (flip & kFlipVertical) std::swap(t0, t1);
    out->s0 = s0;
    out->t0 = t0;
    out->s1 = s1;
    out->t1 = t1;
    out->color = color;

    // Only x takes shiftX, while y always moves by -0.5. Example: dest x 10, width 32 and the
    // default shift give x0 9.5 and x1 41.5.
    float x0 = dest.x + shiftX, y0 = dest.y - 0.5f;
    float x1 = x0 + dest.width, y1 = y0 + dest.height;
    const float cx[4] = {x0, x1, x0, x1};
    const float cy[4] = {y0, y0, y1, y1};
    float c = 1.0f, s = 0.0f;
    // The pivot is measured from the shifted first corner, not from dest.x and dest.y.
    float px = x0 + pivotX, py = y0 + pivotY;
    // A rotation of exactly 0 skips the trigonometry, so unrotated corners keep their exact
    // values.
    if (rotation != 0.0f) {
        c = std::cos(rotation);
        s = std::sin(rotation);
    }
    for (int i = 0; i < 4; ++i) {
        if (rotation != 0.0f) {
            float dx = cx[i] - px, dy = cy[i] - py;
            // This is the usual 2D rotation of each corner's offset from the pivot.
            out->corners[i][0] = px + dx * c - dy * s;
            out->corners[i][1] = py + dx * s + dy * c;
        } else {
            out->corners[i][0] = cx[i];
            out->corners[i][1] = cy[i];
        }
        out->corners[i][2] = depth;
        out->corners[i][3] = 0.0f;
    }
    return true;
}

// Converts a corner-and-size rectangle into the two opposite corners that Build expects.
Span WholeSpan(const Rectangle& r) { return Span{r.x, r.y, r.x + r.width, r.y + r.height}; }

// Dereferences frame->record without a check, so callers must test it first.
Rectangle FrameRect(const SpriteFrame* frame) {
    const SpriteRecord* r = frame->record;
    return Rectangle{float(r->x), float(r->y), float(r->width), float(r->height)};
}

// Builds with no flip and no rotation, and keeps the default -0.5 x shift.
bool BuildScaled(Quad* out, Material* material, Vector2 size, const Rectangle* dest, const Rectangle* src, float depth,
                 float alpha, int divisor, float uOffset, float vOffset) {
    if (!material || !dest || !src || alpha == 0.0f || divisor <= 0) return false;
    // Sizes are truncated to int before the integer division. Example: 300x200 with divisor 2
    // gives 150x100. A divisor larger than a side gives 0, and Build then refuses the quad.
    float w = float(int(size.x) / divisor), h = float(int(size.y) / divisor);
    // The offsets are added to both ends, so the span keeps its width and only slides.
    Span span{src->x + uOffset, src->y + vOffset, src->x + src->width + uOffset, src->y + src->height + vOffset};
    return Build(out, material, w, h, span, *dest, depth, AlphaColor(alpha), kFlipNone, 0.0f, 0.0f, 0.0f);
}

// Hands one quad to the current scene in a mesh of its own.
void Submit(const Quad& quad) {
    // Without a current scene the quad is dropped silently.
    RenderScene* scene = gRenderScene;
    if (!scene) return;
    TextureRenderMesh* mesh = scene->getTextureMesh(quad.material, 4, 6, kPrimitiveIndexedTriangles);
    if (!mesh) return;
    AppendQuad(mesh, quad);
    // The mesh is released right after this one quad is appended.
    scene->releaseMesh(mesh);
}

}  // namespace

DrawOptions FrameOptions(const SpriteFrame* frame) {
    const SpriteRecord* r = frame->record;
    // Zero-initialising leaves color at 0, so MakeOptionsQuad refuses these options until the
    // caller sets a nonzero alpha byte.
    DrawOptions o = {};
    o.srcX = float(r->x);
    o.srcY = float(r->y);
    o.srcWidth = float(r->width);
    o.srcHeight = float(r->height);
    o.srcWidthScale = 1.0f;
    o.srcHeightScale = 1.0f;
    o.frame = frame;
    return o;
}

// Clamps to 0-255 and truncates. Example: 0.5 gives 127.5, which becomes 127. NaN fails both
// comparisons and becomes 0.
Color32 AlphaColor(float alpha) {
    float v = alpha * 255.0f;
    u32 a = v >= 255.0f ? 255u : v > 0.0f ? u32(v) : 0u;
    return (a << 24) | 0x00FFFFFFu;
}

Vector2 TextureSize(const SpriteFrame* frame) {
    // Any missing link yields (0, 0), which Build then refuses.
    if (!frame || !frame->texture || !frame->texture->getResource()) return Vector2();
    const TextureResource* r = frame->texture->getResource();
    return Vector2(float(r->getWidth()), float(r->getHeight()));
}

Vector2 TextureSize(Material* material) {
    // Only texture slot 0 is consulted.
    if (!material || material->getNumTextureSlots() < 1) return Vector2();
    Texture* texture = material->getTextureSlotAt(0)->getTexture();
    if (!texture || !texture->getResource()) return Vector2();
    const TextureResource* r = texture->getResource();
    return Vector2(float(r->getWidth()), float(r->getHeight()));
}

bool MakeQuad(Quad* out, Material* material, const Vector2& size, const Rectangle& dest, const Rectangle& src,
              float depth, float alpha, Flip flip) {
    // Only an alpha of exactly 0 is refused here.
    if (alpha == 0.0f) return false;
    return Build(out, material, size.x, size.y, WholeSpan(src), dest, depth, AlphaColor(alpha), flip, 0.0f,
                 0.0f, 0.0f);
}

bool MakeQuad(Quad* out, const SpriteFrame* frame, float x, float y, float depth, const Rectangle* src, float alpha,
              Flip flip) {
    if (!frame || !frame->record) return false;
    const SpriteRecord* r = frame->record;
    // The destination takes the record's offsets and full size, so a custom src changes the
    // texture coordinates but stretches them over the record's size.
    Rectangle dest{x + float(r->offsetX), y + float(r->offsetY), float(r->width), float(r->height)};
    Rectangle source = src ? *src : FrameRect(frame);
    return MakeQuad(out, frame->material, TextureSize(frame), dest, source, depth, alpha, flip);
}

bool MakeQuad(Quad* out, const SpriteFrame* frame, const Rectangle* dest, float depth, const Rectangle* src,
              float alpha, Flip flip) {
    if (!frame || !frame->record || !dest) return false;
    Rectangle source = src ? *src : FrameRect(frame);
    return MakeQuad(out, frame->material, TextureSize(frame), *dest, source, depth, alpha, flip);
}

bool MakeQuad(Quad* out, Material* material, float x, float y, float depth, const Rectangle* src, float alpha,
              Flip flip) {
    // The destination is the whole texture's size even when src picks a smaller part.
    Vector2 size = TextureSize(material);
    Rectangle dest{x, y, size.x, size.y};
    Rectangle source = src ? *src : Rectangle{0.0f, 0.0f, size.x, size.y};
    return MakeQuad(out, material, size, dest, source, depth, alpha, flip);
}

bool MakeQuad(Quad* out, Material* material, const Rectangle* dest, float depth, const Rectangle* src, float alpha,
              Flip flip) {
    if (!dest) return false;
    Vector2 size = TextureSize(material);
    Rectangle source = src ? *src : Rectangle{0.0f, 0.0f, size.x, size.y};
    return MakeQuad(out, material, size, *dest, source, depth, alpha, flip);
}

namespace {

// The quad of a DrawOptions; shiftX is where the first corner lies left of the
// destination x.
bool MakeOptionsQuad(Quad* out, const DrawOptions* o, float shiftX) {
    // The check reads the alpha byte of color, not a separate alpha argument.
    if (!o || !o->frame || (o->color >> 24) == 0) return false;
    Vector2 size = TextureSize(o->frame);
    // The scales shrink or grow the source span. Example: srcWidth 64 with scale 0.5 samples 32
    // texels.
    Span span{o->srcX + o->uOffset, o->srcY + o->vOffset, o->srcX + o->srcWidth * o->srcWidthScale + o->uOffset,
              o->srcY + o->srcHeight * o->srcHeightScale + o->vOffset};
    Rectangle dest{o->destX, o->destY, o->destWidth, o->destHeight};
    // The texture size comes from the frame even when an override material is used.
    return Build(out, o->material ? o->material : o->frame->material, size.x, size.y, span, dest, o->depth, o->color, o->flip, o->rotation,
                 o->pivotX, o->pivotY, shiftX);
}

}  // namespace

bool MakeQuad(Quad* out, const DrawOptions* o) { return MakeOptionsQuad(out, o, -0.5f); }

// Writes straight after the current vertex count and performs no capacity check, which is why
// DrawToMesh checks room first.
void AppendQuad(TextureRenderMesh* mesh, const Quad& quad) {
    int base = mesh->getNumVertices();
    TextureVertex* v = mesh->getVertices() + base;
    const float u[4] = {quad.s0, quad.s1, quad.s0, quad.s1};
    const float t[4] = {quad.t0, quad.t0, quad.t1, quad.t1};
    for (int i = 0; i < 4; ++i) {
        v[i].x = quad.corners[i][0];
        v[i].y = quad.corners[i][1];
        v[i].z = quad.corners[i][2];
        v[i].color = quad.color;
        v[i].u = u[i];
        v[i].v = t[i];
    }
    // The vertex count is raised before the indices are added. The indices are local (0-3), and
    // base is passed along with them.
    mesh->numVertices = base + 4;
    // Two triangles share the 1-2 diagonal.
    const u16 indices[6] = {0, 1, 2, 1, 3, 2};
    mesh->addIndices(indices, 6, base);
}

void Draw(Material* material, float x, float y, float depth, float alpha, Flip flip) {
    Quad q;
    if (MakeQuad(&q, material, x, y, depth, nullptr, alpha, flip)) Submit(q);
}

void Draw(Material* material, float x, float y, float depth, Rectangle* src, float alpha, Flip flip) {
    Quad q;
    if (MakeQuad(&q, material, x, y, depth, src, alpha, flip)) Submit(q);
}

void Draw(Material* material, Rectangle* dest, float depth, Rectangle* src, float alpha, Flip flip) {
    Quad q;
    if (MakeQuad(&q, material, dest, depth, src, alpha, flip)) Submit(q);
}

void Draw(Material* material, Rectangle* dest, float depth, Rectangle* src, float alpha, float) {
    Quad q;
    if (MakeQuad(&q, material, dest, depth, src, alpha, kFlipNone)) Submit(q);
}

void Draw(Material* material, Rectangle* dest, float depth, Rectangle* src, float alpha, int divisor, float uOffset,
          float vOffset) {
    Quad q;
    Vector2 size = TextureSize(material);
    // Used as the source only when src is null.
    Rectangle whole{0.0f, 0.0f, size.x, size.y};
    if (BuildScaled(&q, material, size, dest, src ? src : &whole, depth, alpha, divisor, uOffset, vOffset)) Submit(q);
}

void Draw(const SpriteFrame* frame, float x, float y, float depth, float alpha, Flip flip) {
    Quad q;
    if (MakeQuad(&q, frame, x, y, depth, nullptr, alpha, flip)) Submit(q);
}

void Draw(const SpriteFrame* frame, float x, float y, float depth, Rectangle* src, float alpha, Flip flip) {
    Quad q;
    if (MakeQuad(&q, frame, x, y, depth, src, alpha, flip)) Submit(q);
}

void Draw(const SpriteFrame* frame, Rectangle* dest, float depth, Rectangle* src, float alpha, Flip flip) {
    Quad q;
    if (MakeQuad(&q, frame, dest, depth, src, alpha, flip)) Submit(q);
}

void Draw(const SpriteFrame* frame, Rectangle* dest, float depth, Rectangle* src, float alpha, int divisor,
          float uOffset, float vOffset) {
    // FrameRect needs the record. A null dest is refused later, inside BuildScaled.
    if (!frame || !frame->record) return;
    Quad q;
    Rectangle source = src ? *src : FrameRect(frame);
    if (BuildScaled(&q, frame->material, TextureSize(frame), dest, &source, depth, alpha, divisor, uOffset, vOffset))
        Submit(q);
}

void Draw(const DrawOptions* options) {
    Quad q;
    if (MakeQuad(&q, options)) Submit(q);
}

void DrawToMesh(const DrawOptions* options, TextureRenderMesh* mesh) {
    Quad q;
    // Quads for a caller's mesh keep the destination's x as it is; only y
    // takes the half-pixel shift.
    if (!mesh || !MakeOptionsQuad(&q, options, 0.0f)) return;
    // A mesh without room for 4 vertices and 6 indices drops the quad silently.
    if (mesh->getNumVertices() + 4 > mesh->getMaxVertices() || mesh->getNumIndices() + 6 > mesh->getMaxIndices())
        return;
    AppendQuad(mesh, q);
}

}  // namespace TextureDraw
