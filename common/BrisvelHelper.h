// Materials that draw a texture with a shader chosen by file path, and the
// engine's small sprite record (one rotated, coloured, textured rectangle).
#pragma once

#include "brisvel/kernel/Types.h"
#include "brisvel/render/RenderTypes.h"

namespace brisvel {
class Material;
class Texture;
}  // namespace brisvel

namespace Common {
namespace BrisvelHelper {

// A new material of the shader at shaderPath (loaded synchronously) whose slot
// of the given usage holds the texture. The caller owns the one reference. A
// path to another kind of file gives a material of the invalid shader.
brisvel::Material* CreateMaterial(brisvel::Texture* texture, const char* shaderPath, brisvel::FragmentBlendMode mode,
                                  const char* usage);
// The same with the texture of the source material's first slot.
brisvel::Material* CreateMaterial(brisvel::Material* source, const char* shaderPath, brisvel::FragmentBlendMode mode,
                                  const char* usage);

}  // namespace BrisvelHelper
}  // namespace Common

namespace brisvel {

class Sprite {
public:
    Sprite();
    ~Sprite();
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    // Takes a reference on the new material and gives back the old one's.
    void SetMaterial(Material* material);
    // One quad through the current scene: the rectangle (-w/2, -h/2, w, h)
    // turned by the rotation about z and moved to (x, y, 1).
    void Draw();

    f32 x = 0.0f, y = 0.0f;
    f32 reserved0 = 0.0f, reserved1 = 0.0f;
    f32 width = 0.0f, height = 0.0f;
    f32 reserved2 = 0.0f, reserved3 = 0.0f;
    f32 rotation = 0.0f;
    Color32 color = 0xFFFFFFFFu;
    Material* material;  // counted
    u32 flipFlags = 0;   // 1 swaps the s coordinates; without 2 the t coordinates swap
};

}  // namespace brisvel
