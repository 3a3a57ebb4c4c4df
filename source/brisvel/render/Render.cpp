/*
 * Sets up and tears down the render module's shared defaults, and brackets each frame around the
 * device. Render_Begin registers the shader, texture and model resource types, loads the default
 * shaders and textures into the g-prefixed globals, checks the device's shader versions and builds
 * three vertex declarations; Render_End releases them in roughly the reverse order.
 * Render_BeginFrame and Render_EndFrame alternate between two statistics records, so the previous
 * frame's counts stay readable while the current one fills. A shadow-light list and quad-building
 * helpers for textured meshes complete the module.
 */
#include "brisvel/render/Render.h"

#include <cmath>
#include <cstring>

#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/RenderDevice.h"
#include "brisvel/render/RenderMemoryManager.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/render/Shader.h"
#include "brisvel/render/Texture.h"
#include "brisvel/render/TextureImage.h"
#include "brisvel/render/VertexDeclaration.h"
#include "brisvel/render/dx9/RenderTargetDX9.h"
#include "brisvel/render/dx9/TextureResourceDX9.h"
#include "brisvel/resource/Resource.h"

#include "brisvel/model/ModelResource.h"
#include "brisvel/render/Atlas.h"
#include "brisvel/render/RenderLight.h"

namespace brisvel {

RenderDevice* gRenderDevice = nullptr;
RenderScene* gRenderScene = nullptr;
RenderMemoryManager* gRenderMemoryManager = nullptr;
RenderStats* gRenderStats = nullptr;
VertexDeclaration* gFlatVertexFormat = nullptr;
VertexDeclaration* gTextureVertexFormat = nullptr;
VertexDeclaration* gNormalVertexFormat = nullptr;
Texture* gNullTexture = nullptr;
ShaderResource* gInvalidShader = nullptr;
ShaderResource* gFlatShader = nullptr;
ShaderResource* gTextureShader = nullptr;
ShaderResource* gShadowMapShader = nullptr;
Material* gNullMaterial = nullptr;

namespace {

// sRenderStatIndex names the record filled by the current frame, and Render_GetLastFrameStats
// returns the other one.
RenderStats sRenderStats[2];
int sRenderStatIndex = 0;
RenderDashboardHook sDashboardHook = nullptr;

// A function-local static, so the list is built on first use. It holds plain pointers: adding or
// removing a light takes or drops no reference.
FlexArray<RenderLight*>& ShadowLights() {
    static FlexArray<RenderLight*> list;
    return list;
}

// A missing file gives null through the cast. A resource of another type is logged, its reference
// is released and null is returned, so callers see only a shader or null.
ShaderResource* LoadShader(const char* name) {
    Resource* r = Resource_LoadFromFile(name);
    if (r && r->getType() != kResourceTypeShader) {
        Kernel_Log("render: %s is not a shader", name);
        r->release();
        return nullptr;
    }
    return static_cast<ShaderResource*>(r);
}

// A configured texture file, loaded before this returns: null when the file
// did not give a loaded texture.
TextureResource* LoadRequiredTexture(const char* name) {
    Resource* r = Resource_LoadFromFile(name);
    if (!r) return nullptr;
    // A texture that exists but has not finished loading is rejected like a wrong type and its
    // reference is released, so Render_Begin stops with the file name.
    if (r->getType() != kResourceTypeTexture || !r->isLoaded()) {
        r->release();
        return nullptr;
    }
    return static_cast<TextureResource*>(r);
}

// 32x32 vertical stripes two pixels wide: magenta, green, magenta, ...
TextureResource* MakeInvalidTexture() {
    enum { kSize = 32 };
    u8 pixels[kSize * kSize * 4];
    // Bit 1 of the pixel index picks the colour: i = 0 and 1 give magenta, 2 and 3 green, 4 and 5
    // magenta. Because 32 is a multiple of 4, every row starts on magenta, so the stripes line up
    // vertically.
    for (int i = 0; i < kSize * kSize; ++i) {
        static const u8 kGreen[4] = {0, 255, 0, 255}, kMagenta[4] = {255, 0, 255, 255};
        std::memcpy(pixels + i * 4, (i & 2) ? kGreen : kMagenta, 4);
    }
    TextureImage image;
    image.pixels = pixels;
    image.bytesPerPixel = 4;
    image.width = image.height = kSize;
    image.hasAlpha = true;
    image.colorFormat = 2;
    return TextureResourceDX9::CreateFromPixels(image, "!invalid!", kTextureFormatFromImage);
}

bool VersionPasses(int major, int minor, int minMajor, int minMinor) {
    return major > minMajor || (major == minMajor && minor >= minMinor);
}

}  // namespace

// ---------------------------------------------------------------------------
// Start and end

RenderConfig::RenderConfig()
    : shaderDirectory(nullptr),
      invalidShaderFile("error.qzshader"),
      flatShaderFile("flat.qzshader"),
      textureShaderFile("texture.qzshader"),
      shadowMapShaderFile("shadowMap.qzshader"),
      nullTextureFile(nullptr),
      invalidTextureFile(nullptr),
      minVertexShaderMajor(3),
      minVertexShaderMinor(0),
      minPixelShaderMajor(3),
      minPixelShaderMinor(0),
      reserved(0) {}

void RenderConfig::readCommandLine(CommandLine*) {}

void Render_SetDashboardHook(RenderDashboardHook hook) { sDashboardHook = hook; }

// Must run after gRenderDevice is set, because the version check below reads it.
void Render_Begin(const RenderConfig& config) {
    if (!gRenderDevice) Kernel_Panic("render: need a device!");

    // Shaders.
    const char* shaderExtensions[] = {"qzshader"};
    ResourceTypeManager* shaders = Resource_RegisterType(kResourceTypeShader, ShaderResource::CreateEmpty,
                                                         shaderExtensions, 1);
    if (config.shaderDirectory) shaders->addDirectory(config.shaderDirectory, false);
    gInvalidShader = LoadShader(config.invalidShaderFile);
    gFlatShader = LoadShader(config.flatShaderFile);
    gTextureShader = LoadShader(config.textureShaderFile);
    shaders->setInvalidResource(gInvalidShader);
    gShadowMapShader = LoadShader(config.shadowMapShaderFile);

    RenderDevice* d = gRenderDevice;
    // Both versions must pass. With the default minimums of 3.0, a device reporting vertex 3.0 but
    // pixel 2.0 stops the program.
    if (!VersionPasses(d->vertexShaderMajor, d->vertexShaderMinor, config.minVertexShaderMajor,
                       config.minVertexShaderMinor) ||
        !VersionPasses(d->pixelShaderMajor, d->pixelShaderMinor, config.minPixelShaderMajor,
                       config.minPixelShaderMinor)) {
        Kernel_Log("render: insufficient shader support; need at least vertex %d.%d, pixel %d.%d",
                   config.minVertexShaderMajor, config.minVertexShaderMinor, config.minPixelShaderMajor,
                   config.minPixelShaderMinor);
        Kernel_Panic("Your video card is not supported: insufficient shader version(s)");
    }

    // Textures. The configured files are read to the end here (not merely
    // queued), so that they are checked once they are really there.
    const char* textureExtensions[] = {"tga", "png", "jpg", "qztex"};
    ResourceTypeManager* textures = Resource_RegisterType(kResourceTypeTexture, TextureResource::CreateEmpty,
                                                          textureExtensions, 4);
    // The null texture comes from the configured file, which must load or the program stops, or
    // otherwise from TextureResource::CreateNullTexture.
    TextureResource* null = nullptr;
    if (config.nullTextureFile) {
        null = LoadRequiredTexture(config.nullTextureFile);
        if (!null) Kernel_Panic("render: failed to load null texture %s", config.nullTextureFile);
    } else {
        null = TextureResource::CreateNullTexture();
    }
    gNullTexture = Texture::LoadFromResource(null, 0);
    // The reference from loading or creating the resource is released once the Texture has been
    // made from it. gNullTexture is what is kept and later released in Render_End.
    null->release();

    // Unlike the null texture's resource, this resource is kept in gInvalidTextureResource,
    // because it is also given to the texture manager below and released in Render_End.
    if (config.invalidTextureFile) {
        gInvalidTextureResource = LoadRequiredTexture(config.invalidTextureFile);
        if (!gInvalidTextureResource)
            Kernel_Panic("render: failed to load invalid texture %s", config.invalidTextureFile);
    } else {
        gInvalidTextureResource = MakeInvalidTexture();
        if (!gInvalidTextureResource) Kernel_Panic("render: failed to make the invalid texture");
    }
    gInvalidTexture = Texture::LoadFromResource(gInvalidTextureResource, 0);

    Atlas_Begin();
    textures->setInvalidResource(gInvalidTextureResource);

    // Made only after gFlatShader is loaded, since the material is built on it. Culling 0 lets
    // quads drawn with it, as by Render_DrawLineRect, show whichever way they wind.
    gNullMaterial = Material::CreateEmpty(gFlatShader, 1);
    gNullMaterial->setFaceCulling(0);

    const char* modelExtensions[] = {"qzmodel"};
    Resource_RegisterType(kResourceTypeModel, ModelResource::CreateEmpty, modelExtensions, 1);

    // Offsets are in bytes. Three 4-byte position floats fill 0 to 11, so colour starts at 12.
    // Four colour bytes end at 16, where texture coordinates begin. In the normal format the three
    // normal floats fill 12 to 23, so uv starts at 24.
    const VertexComponent flat[] = {{kVertexPosition, kDataTypeFloat, 3, 0}, {kVertexColor0, kDataTypeUByte, 4, 12}};
    const VertexComponent texture[] = {{kVertexPosition, kDataTypeFloat, 3, 0},
                                       {kVertexColor0, kDataTypeUByte, 4, 12},
                                       {kVertexTexCoord0, kDataTypeFloat, 2, 16}};
    const VertexComponent normal[] = {{kVertexPosition, kDataTypeFloat, 3, 0},
                                      {kVertexNormal, kDataTypeFloat, 3, 12},
                                      {kVertexTexCoord0, kDataTypeFloat, 2, 24}};
    gFlatVertexFormat = VertexDeclaration::LoadByComponents(flat, 2);
    gTextureVertexFormat = VertexDeclaration::LoadByComponents(texture, 3);
    gNormalVertexFormat = VertexDeclaration::LoadByComponents(normal, 3);

    // The hook runs last, once every default resource exists.
    if (sDashboardHook) sDashboardHook();
}

// Shadow targets go first. The null material is released before the flat shader it was made with,
// and each resource type is unregistered only after its defaults are released. The memory manager
// pointer is only cleared, because whoever set it still owns it.
void Render_End() {
    Render_DestroyShadowTargets();
    Resource_UnregisterType(kResourceTypeModel);
    SafeRelease(gNullMaterial);
    Atlas_End();
    SafeRelease(gNullTexture);
    SafeRelease(gInvalidTexture);
    SafeRelease(gInvalidTextureResource);
    Resource_UnregisterType(kResourceTypeTexture);
    SafeRelease(gInvalidShader);
    SafeRelease(gFlatShader);
    SafeRelease(gTextureShader);
    SafeRelease(gShadowMapShader);
    Resource_UnregisterType(kResourceTypeShader);
    // The vertex formats were made here too: they go with the module.
    SafeRelease(gFlatVertexFormat);
    SafeRelease(gTextureVertexFormat);
    SafeRelease(gNormalVertexFormat);
    gRenderMemoryManager = nullptr;
}

void Render_SetMemoryManager(RenderMemoryManager* manager) { gRenderMemoryManager = manager; }

// ---------------------------------------------------------------------------
// Frames

bool Render_InFrame() { return gRenderDevice && gRenderDevice->isInFrame(); }

bool Render_BeginFrame() {
    if (!gRenderDevice) return false;
    // Flipping the index makes the other record current. It is zeroed before the device begins, so
    // every counter starts at 0 for this frame.
    sRenderStatIndex ^= 1;
    gRenderStats = &sRenderStats[sRenderStatIndex];
    std::memset(gRenderStats, 0, sizeof(RenderStats));
    if (!gRenderDevice->beginFrame()) {
        // No frame: the record of the last frame drawn stays the last one.
        gRenderStats = nullptr;
        // Flipping back makes the next successful begin use this same slot. A null gRenderStats
        // stops device code from counting into it.
        sRenderStatIndex ^= 1;
        return false;
    }
    // The memory manager's frame starts only after the device frame has started. Render_EndFrame,
    // which ends both, is skipped after false.
    if (gRenderMemoryManager) gRenderMemoryManager->beginFrame();
    return true;
}

// Ends the memory manager's frame before the device's, the reverse of the begin order. Nulling
// gRenderStats stops code such as RenderDevice::addLight from recording until the next frame.
void Render_EndFrame() {
    if (gRenderMemoryManager) gRenderMemoryManager->endFrame();
    if (gRenderDevice) gRenderDevice->endFrame();
    gRenderStats = nullptr;
}

// Returns the record the current index does not name. For example, during a frame with index 1 it
// returns record 0.
RenderStats* Render_GetLastFrameStats() { return &sRenderStats[sRenderStatIndex ^ 1]; }

bool Render_IsDepthFormat(TextureFormat format) { return (format >= 23 && format <= 28) || format == 30; }

// ---------------------------------------------------------------------------
// Shadow lights

int Render_GetNumShadowLights() { return ShadowLights().count; }

// Any index outside 0 to count-1, negative ones included, gives null.
RenderLight* Render_GetShadowLightAt(int index) {
    FlexArray<RenderLight*>& list = ShadowLights();
    return index >= 0 && index < list.count ? list[index] : nullptr;
}

// No duplicate check, so a light added twice is listed twice.
void Render_AddShadowLight(RenderLight* light) { ShadowLights().append(light); }

// A light not in the list is ignored. The last entry moves into the gap, so order changes:
// removing A from [A, B, C] leaves [C, B]. Removing the last entry copies it onto itself before
// the count drops.
void Render_RemoveShadowLight(RenderLight* light) {
    FlexArray<RenderLight*>& list = ShadowLights();
    int i = list.indexOf(light);
    if (i < 0) return;
    list[i] = list[list.count - 1];
    --list.count;
}

// ---------------------------------------------------------------------------
// Rectangles

void Render_DrawRect(TextureRenderMesh* mesh, const TransformMatrix& m, const Rect& r, Material* material,
                     unsigned int colors[4]) {
    // The room check comes before anything is written, so a full mesh is left exactly as it was.
    if (!mesh) return;
    if (mesh->numVertices + 4 > mesh->getMaxVertices() || mesh->numIndices + 6 > mesh->getMaxIndices()) {
        Kernel_Log("render: no room for a rectangle in the mesh (%d/%d vertices, %d/%d indices)", mesh->numVertices,
                   mesh->getMaxVertices(), mesh->numIndices, mesh->getMaxIndices());
        return;
    }
    f32 x0 = r.x, x1 = r.x + r.width;
    // ya is the edge that gets texture row t0. By default it is the larger y, the top in a y-up
    // projection. When the projection's bottom exceeds its top, y grows downward and r.y is the
    // top instead.
    f32 ya = r.y + r.height, yb = r.y;
    if (gRenderScene && gRenderScene->getProjection().bottom > gRenderScene->getProjection().top) {
        ya = r.y;
        yb = r.y + r.height;
    }
    f32 s0 = 0.0f, t0 = 0.0f, s1 = 1.0f, t1 = 1.0f;
    // Coordinates run 0 to 1 unless the slot-0 texture reports other limits. For example, a max UV
    // of (0.625, 0.5) ends s at 0.625 and t at 0.5.
    if (material && material->getNumTextureSlots() > 0) {
        Texture* texture = material->getTextureSlotAt(0)->getTexture();
        if (texture) {
            Vector4 uv = texture->getMaxUV();
            s1 = uv.x;
            t1 = uv.y;
        }
    }
    // Corner order matches the colours array (upper-left, upper-right, lower-left, lower-right),
    // and each corner takes the uv in the same slot.
    const f32 corners[4][2] = {{x0, ya}, {x1, ya}, {x0, yb}, {x1, yb}};
    const f32 uvs[4][2] = {{s0, t0}, {s1, t0}, {s0, t1}, {s1, t1}};
    int base = mesh->numVertices;
    TextureVertex* v = mesh->getVertices() + base;
    for (int i = 0; i < 4; ++i) {
        f32 x = corners[i][0], y = corners[i][1];
        // Every corner has z = 0, so only the x and y columns and the translation are used. z
        // still comes from m[2], m[6] and m[14], so the matrix can tilt the quad out of its plane.
        v[i].x = x * m.m[0] + y * m.m[4] + m.m[12];
        v[i].y = x * m.m[1] + y * m.m[5] + m.m[13];
        v[i].z = x * m.m[2] + y * m.m[6] + m.m[14];
        v[i].color = colors[i];
        v[i].u = uvs[i][0];
        v[i].v = uvs[i][1];
    }
    mesh->numVertices += 4;
    // The two triangles 0-1-2 and 1-3-2 share the 1-2 diagonal and wind the same way. base is
    // passed so these local indices address the vertices just written: base 8 covers vertices 8 to
    // 11.
    const u16 indices[6] = {0, 1, 2, 1, 3, 2};
    mesh->addIndices(indices, 6, base);
}

void Render_DrawRect(const TransformMatrix& m, const Rect& r, Material* material, unsigned int colors[4]) {
    if (!gRenderScene) {
        Kernel_Log("render: no scene to draw a rectangle in");
        return;
    }
    // Asks the scene for a mesh with room for exactly one quad under this material, and hands it
    // back with releaseMesh after filling it.
    TextureRenderMesh* mesh = gRenderScene->getTextureMesh(material, 4, 6, kPrimitiveIndexedTriangles);
    if (!mesh) return;
    Render_DrawRect(mesh, m, r, material, colors);
    gRenderScene->releaseMesh(mesh);
}

void Render_DrawRect(const TransformMatrix& m, const Rect& r, Material* material, unsigned int color) {
    unsigned int colors[4] = {color, color, color, color};
    Render_DrawRect(m, r, material, colors);
}

void Render_DrawRect(const TransformMatrix& m, const Vector2& halfSize, Material* material, unsigned int color) {
    // Centres the rectangle on the matrix origin. A halfSize of (2, 1) gives a 4 by 2 rectangle
    // starting at (-2, -1).
    Render_DrawRect(m, Rect(-halfSize.x, -halfSize.y, 2.0f * halfSize.x, 2.0f * halfSize.y), material, color);
}

void Render_DrawLineRect(const Vector2& from, const Vector2& to, float width, unsigned int color) {
    f32 dx = to.x - from.x, dy = to.y - from.y;
    f32 length = std::sqrt(dx * dx + dy * dy);
    // The tiny addend avoids dividing by zero. A zero-length line then gets direction (0, 0), the
    // matrix collapses and the quad has no area.
    f32 ux = dx / (length + 1e-37f), uy = dy / (length + 1e-37f);
    f32 unit = std::sqrt(ux * ux + uy * uy);
    ux /= unit + 1e-37f;
    uy /= unit + 1e-37f;
    // The first column is the line direction and the second is that direction turned a quarter
    // turn, so local x runs along the line and local y across it. The translation is the midpoint.
    TransformMatrix m;
    m.m[0] = ux;
    m.m[1] = uy;
    m.m[2] = 0.0f;
    m.m[4] = -uy;
    m.m[5] = ux;
    m.m[6] = 0.0f;
    m.m[12] = (from.x + to.x) * 0.5f;
    m.m[13] = (from.y + to.y) * 0.5f;
    m.m[14] = 0.0f;
    // Example: from (0, 0) to (4, 0) with width 1 gives midpoint (2, 0) and half-size (4, 1), so
    // the quad spans x from -2 to 6 and y from -1 to 1.
    Render_DrawRect(m, Vector2(length, width), gNullMaterial, color);
}

}  // namespace brisvel
