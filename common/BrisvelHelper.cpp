/*
 * Builds materials that pair a texture with a shader loaded from a path, falling back to the
 * engine's invalid shader, and implements Sprite. The form that takes a source material reads the
 * texture of its first slot and defers to the texture form. A Sprite holds one counted material
 * and draws one quad. Its four corners are transformed on the CPU by a roll-and-translate matrix
 * and appended to the texture mesh the scene gives for that material; the mesh is handed back at
 * once.
 */
#include "BrisvelHelper.h"

#include "brisvel/kernel/Kernel.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/render/Shader.h"
#include "brisvel/render/Texture.h"
#include "brisvel/resource/Resource.h"

using namespace brisvel;

namespace Common {
namespace BrisvelHelper {

Material* CreateMaterial(Texture* texture, const char* shaderPath, FragmentBlendMode mode, const char* usage) {
    // A null path loads nothing, so the material uses the invalid shader.
    Resource* loaded = shaderPath ? Resource_LoadFromFile(shaderPath) : nullptr;
    if (loaded && loaded->getType() != kResourceTypeShader) {
        // A path to some other kind of file: the material draws with the
        // invalid shader rather than reading that file as a shader.
        Kernel_Log("BrisvelHelper: %s is not a shader file", shaderPath);
        SafeRelease(loaded);
    }
    ShaderResource* shader = static_cast<ShaderResource*>(loaded);
    // The invalid shader gets its own reference, so the single release after the material is built
    // balances in both cases.
    if (!shader && gInvalidShader) {
        shader = gInvalidShader;
        shader->addReference();
    }
    Material* material = Material::CreateEmpty(shader, mode);
    if (TextureSlot* slot = material->getTextureSlotWithUsage(usage)) {
        slot->setTexture(texture);
    } else {
        Kernel_Log("BrisvelHelper: %s has no \"%s\" sampler", shaderPath, usage);
    }
    SafeRelease(shader);
    return material;
}

Material* CreateMaterial(Material* source, const char* shaderPath, FragmentBlendMode mode, const char* usage) {
    Texture* texture = nullptr;
    // Only slot 0 is read; a null source, or one with no slots, gives a null texture.
    if (source && source->getNumTextureSlots() > 0) texture = source->getTextureSlotAt(0)->getTexture();
    return CreateMaterial(texture, shaderPath, mode, usage);
}

}  // namespace BrisvelHelper
}  // namespace Common

namespace brisvel {

Sprite::Sprite() : material(gNullMaterial) {
    // The null material gets a reference of its own, so the destructor's release balances it.
    if (material) material->addReference();
}

Sprite::~Sprite() { SafeRelease(material); }

void Sprite::SetMaterial(Material* m) {
    // The reference is added before the old one is released, so passing the current material never
    // drops its last reference in between.
    if (m) m->addReference();
    if (material) material->release();
    material = m;
}

void Sprite::Draw() {
    RenderScene* scene = gRenderScene;
    if (!scene || !material) return;

    TransformMatrix place;
    // Only the x and y columns and the translation of this matrix are used below, because the
    // corners lie at z = 0.
    place.buildRoll(rotation);
    place.setTranslation(Vector3(x, y, 1.0f));

    // Corners as the render module's rectangles place them: the texture's first
    // row on the upper edge on screen, whichever way the projection's y runs.
    const ProjectionMatrix& projection = scene->getProjection();
    f32 x0 = -width * 0.5f, x1 = x0 + width;
    f32 ya = -height * 0.5f, yb = ya + height;
    // When the projection's bottom is not below its top, the two y edges swap.
    if (!(projection.bottom > projection.top)) {
        f32 t = ya;
        ya = yb;
        yb = t;
    }

    f32 s0 = 0.0f, t0 = 0.0f, s1 = 1.0f, t1 = 1.0f;
    if (material->getNumTextureSlots() > 0) {
        if (Texture* texture = material->getTextureSlotAt(0)->getTexture()) {
            // The texture's maximum UV replaces 1 as the far s and t coordinates.
            Vector4 maxUV = texture->getMaxUV();
            s1 = maxUV.x;
            t1 = maxUV.y;
        }
    }
    if (flipFlags & 1) {
        f32 t = s0;
        s0 = s1;
        s1 = t;
    }
    if (!(flipFlags & 2)) {
        f32 t = t0;
        t0 = t1;
        t1 = t;
    }

    TextureRenderMesh* mesh = scene->getTextureMesh(material, 4, 6, kPrimitiveIndexedTriangles);
    if (!mesh) return;
    const f32 cx[4] = {x0, x1, x0, x1};
    const f32 cy[4] = {ya, ya, yb, yb};
    const f32 u[4] = {s0, s1, s0, s1};
    const f32 v[4] = {t0, t0, t1, t1};
    // The scene's mesh for this material may already hold vertices from earlier draws, so the quad
    // is written after them and the indices are offset by base.
    int base = mesh->getNumVertices();
    TextureVertex* out = mesh->getVertices() + base;
    for (int i = 0; i < 4; ++i) {
        // For example, with rotation 0 the corner (-w/2, -h/2) lands at (x - w/2, y - h/2, 1).
        out[i].x = cx[i] * place.m[0] + cy[i] * place.m[4] + place.m[12];
        out[i].y = cx[i] * place.m[1] + cy[i] * place.m[5] + place.m[13];
        out[i].z = cx[i] * place.m[2] + cy[i] * place.m[6] + place.m[14];
        out[i].color = color;
        out[i].u = u[i];
        out[i].v = v[i];
    }
    mesh->numVertices = base + 4;
    // Corners run upper-left, upper-right, lower-left, lower-right, giving the two triangles 0-1-2
    // and 1-3-2.
    const u16 indices[6] = {0, 1, 2, 1, 3, 2};
    mesh->addIndices(indices, 6, base);
    scene->releaseMesh(mesh);
}

}  // namespace brisvel
