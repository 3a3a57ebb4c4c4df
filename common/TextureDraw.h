// Immediate textured drawing: each call makes one quad in a disposable mesh of
// the current render scene, from a sprite frame or from a material with a
// texture. All drawing happens between beginScene and endScene.
//
// Quads follow the engine's 2D convention: corners upper-left, upper-right,
// lower-left, lower-right with indices 0, 1, 2, 1, 3, 2, offset by -0.5 in both
// axes so that texels land on pixels.
#pragma once

#include "brisvel/kernel/Types.h"
#include "brisvel/math/Vector.h"

namespace brisvel {
class Material;
class TextureRenderMesh;
}  // namespace brisvel

class SpriteFrame;

namespace TextureDraw {

// Source rectangles are in texels, destination rectangles in scene units.
struct Rectangle {
    float x, y, width, height;
};

// 1 mirrors horizontally (the s coordinates swap), 2 vertically (t swaps).
enum Flip {
    kFlipNone = 0,
    kFlipHorizontal = 1,
    kFlipVertical = 2,
    kFlipBoth = 3,
};

struct DrawOptions {
    float srcX, srcY, srcWidth, srcHeight;
    float destX, destY, destWidth, destHeight;
    float depth;
    Flip flip;
    brisvel::Color32 color;  // all four vertices; alpha in the top byte
    float rotation;          // radians, 0 none; positive turns clockwise on the y-down scene
    float pivotX, pivotY;    // rotation centre relative to the destination's first corner
    float uOffset, vOffset;  // texels added to the source position
    float srcWidthScale, srcHeightScale;
    const SpriteFrame* frame;
    brisvel::Material* material = nullptr;  // drawn with this instead of the frame's own when set
};

// One quad ready for a mesh: its material, the four corners (x, y, z and an
// unused float) in the order upper-left, upper-right, lower-left, lower-right,
// the texture coordinates and the colour.
struct Quad {
    brisvel::Material* material;
    float corners[4][4];
    float s0, t0, s1, t1;
    brisvel::Color32 color;
};

// The opaque white of the plain overloads at an alpha of 0-1 (truncated).
brisvel::Color32 AlphaColor(float alpha);

// Quad builders shared with BatchDraw. Each returns false (and builds nothing)
// when there is nothing to draw: no frame or material, alpha 0, or a texture
// whose size is not known yet.
bool MakeQuad(Quad* out, brisvel::Material* material, const brisvel::Vector2& textureSize, const Rectangle& dest,
              const Rectangle& src, float depth, float alpha, Flip flip);
bool MakeQuad(Quad* out, const SpriteFrame* frame, float x, float y, float depth, const Rectangle* src, float alpha,
              Flip flip);
bool MakeQuad(Quad* out, const SpriteFrame* frame, const Rectangle* dest, float depth, const Rectangle* src,
              float alpha, Flip flip);
bool MakeQuad(Quad* out, brisvel::Material* material, float x, float y, float depth, const Rectangle* src,
              float alpha, Flip flip);
bool MakeQuad(Quad* out, brisvel::Material* material, const Rectangle* dest, float depth, const Rectangle* src,
              float alpha, Flip flip);
bool MakeQuad(Quad* out, const DrawOptions* options);

// Options that take the whole frame (which must have its record) as the source at
// its own scale; destination, colour and the rest are left for the caller.
DrawOptions FrameOptions(const SpriteFrame* frame);

// The texture size a frame or material draws with (0, 0 when unknown).
brisvel::Vector2 TextureSize(const SpriteFrame* frame);
brisvel::Vector2 TextureSize(brisvel::Material* material);

// Appends the quad's four vertices and six indices to the mesh, which must
// have room for them.
void AppendQuad(brisvel::TextureRenderMesh* mesh, const Quad& quad);

void Draw(brisvel::Material* material, float x, float y, float depth, float alpha, Flip flip);
void Draw(brisvel::Material* material, float x, float y, float depth, Rectangle* src, float alpha, Flip flip);
void Draw(brisvel::Material* material, Rectangle* dest, float depth, Rectangle* src, float alpha, Flip flip);
// No flip; the last argument is not used.
void Draw(brisvel::Material* material, Rectangle* dest, float depth, Rectangle* src, float alpha, float unused);
// Texture coordinates over the texture's size divided by divisor (integer
// division), shifted by the offsets in texels; no flip.
void Draw(brisvel::Material* material, Rectangle* dest, float depth, Rectangle* src, float alpha, int divisor,
          float uOffset, float vOffset);
void Draw(const SpriteFrame* frame, float x, float y, float depth, float alpha, Flip flip);
void Draw(const SpriteFrame* frame, float x, float y, float depth, Rectangle* src, float alpha, Flip flip);
void Draw(const SpriteFrame* frame, Rectangle* dest, float depth, Rectangle* src, float alpha, Flip flip);
void Draw(const SpriteFrame* frame, Rectangle* dest, float depth, Rectangle* src, float alpha, int divisor,
          float uOffset, float vOffset);
void Draw(const DrawOptions* options);
// Appends the quad to the caller's mesh (room for 4 vertices and 6 indices)
// instead of the scene; queues nothing. Its first corner lies at the
// destination's x itself (only y takes the -0.5).
void DrawToMesh(const DrawOptions* options, brisvel::TextureRenderMesh* mesh);

}  // namespace TextureDraw
