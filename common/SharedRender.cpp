/*
 * Starts and stops the engine's render module and supplies shared drawing helpers. Init configures
 * the renderer, preloads seven shaders, starts the font module, installs the frame memory,
 * registers three resource types, sets the clear colour, then creates the loading screen and the
 * pop-ups. Shutdown tears these down, the pop-ups and loading screen first and the memory manager
 * last. DrawRect and ClippedText draw on the current scene and text renderer, and PackColor turns
 * a 0-1 colour into the packed form DrawRect's vertices use.
 */
#include "SharedRender.h"

#include <cmath>

#include "Loading.h"
#include "Localization.h"
#include "PopUp.h"
#include "SpriteSheet.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderDevice.h"
#include "brisvel/render/RenderMemoryManager.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/render/Shader.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/text/Font.h"
#include "brisvel/util/String.h"

using namespace brisvel;

namespace Common {
namespace Render {

namespace {

const char* const kPreloadedShaders[] = {
    "cracktro.qzshader", "drxwhite.qzshader",   "bloom.qzshader",     "zonq.qzshader",
    "flicker.qzshader",  "pennetchar.qzshader", "kvtshader.qzshader",
};
// The count comes from the array, so a name added to it is preloaded by Init and released by
// Shutdown with no other change.
enum { kPreloadedShaderCount = sizeof(kPreloadedShaders) / sizeof(kPreloadedShaders[0]) };

Resource* sShaders[kPreloadedShaderCount] = {};
RenderMemoryManager* sMemoryManager = nullptr;
// Kept in file storage, not on Init's stack, so the pointer placed in config.shaderDirectory still
// points at live memory after Init returns.
char sShaderDirectory[kFilePathMax];

void RegisterType(ResourceType type, ResourceFactory factory, const char* extension) {
    const char* extensions[1] = {extension};
    Resource_RegisterType(type, factory, extensions, 1);
}

u32 Channel(float c) {
    float v = c * 255.0f;
    // The negated test also sends NaN and negative components to 0.
    if (!(v > 0.0f)) return 0;  // also NaN
    if (v >= 255.0f) return 255;
    // Truncates: 0.5 gives 127.5, stored as 127; 1.0 gives 255.
    return u32(v);
}

}  // namespace

void Init() {
    RenderConfig config;
    String_MustPrintf(sShaderDirectory, sizeof sShaderDirectory, "%s/Shaders", Resource_GetBaseDirectory());
    config.shaderDirectory = sShaderDirectory;
    config.invalidShaderFile = "error.qzshader";
    config.flatShaderFile = "flat.qzshader";
    config.textureShaderFile = "texture.qzshader";
    config.nullTextureFile = "Textures/null.qztex";
    config.invalidTextureFile = "Textures/invalid.qztex";
    Kernel_Log("Common::Render: Render_Begin");
    Render_Begin(config);

    Kernel_Log("Common::Render: Preload shaders");
    for (int i = 0; i < kPreloadedShaderCount; ++i) {
        char path[kFilePathMax];
        String_MustPrintf(path, sizeof path, "%s/Shaders/%s", Resource_GetBaseDirectory(), kPreloadedShaders[i]);
        sShaders[i] = Resource_LoadFromFile(path);
    }

    Kernel_Log("Common::Render: Font_Begin");
    Font_Begin();
    FontResource* font = FontResource::LoadFromFileAsync("Fonts/sourceCodePro.qzfnt");
    Font_SetDefaultFont(font);
    SafeRelease(font);  // the font module holds its own reference

    Kernel_Log("Common::Render: Render_SetMemoryManager");
    // 4194304 bytes is 4 MiB; the second argument is the pool count.
    sMemoryManager = RenderMemoryManager::CreateBasic(4194304, 4);
    Render_SetMemoryManager(sMemoryManager);

    RegisterType(brisvel::kResourceTypeSpriteSheet, SpriteSheetResource::CreateEmpty, "ssht");
    RegisterType(brisvel::kResourceTypeLocalization, Localization::LocalizationResource::CreateEmpty, "text");
    RegisterType(brisvel::kResourceTypeNames, Names::NamesResource::CreateEmpty, "names");

    // Clears to transparent black, and only when a render device exists.
    if (gRenderDevice) gRenderDevice->setClearColor(RealColor{0.0f, 0.0f, 0.0f, 0.0f});

    Loading::CreateScreen();
    PopUp::Init();
}

void Shutdown() {
    PopUp::Shutdown();
    Loading::DeleteScreen();
    Resource_UnregisterType(brisvel::kResourceTypeNames);
    Resource_UnregisterType(brisvel::kResourceTypeSpriteSheet);
    Resource_UnregisterType(brisvel::kResourceTypeLocalization);
    Kernel_Log("Common::Render: Font_End");
    Font_End();
    Kernel_Log("Common::Render: Unload shaders");
    for (Resource*& shader : sShaders) SafeRelease(shader);
    Kernel_Log("Common::Render: Render_End");
    Render_End();
    // The manager is unhooked from the render module before it is deleted.
    Render_SetMemoryManager(nullptr);
    delete sMemoryManager;
    sMemoryManager = nullptr;
}

Color32 PackColor(const RealColor& c) {
    // Example: r 1, g 0.5, b 0, a 1 packs as 0xFFFF7F00.
    return (Channel(c.a) << 24) | (Channel(c.r) << 16) | (Channel(c.g) << 8) | Channel(c.b);
}

void DrawRect(const Rect& r, const RealColor& colour) {
    RenderScene* scene = gRenderScene;
    // Without a scene or the null material nothing is drawn.
    if (!scene || !gNullMaterial) return;
    FlatRenderMesh* mesh = scene->getFlatMesh(gNullMaterial, 4, 6, kPrimitiveIndexedTriangles);
    if (!mesh) return;
    Color32 c = PackColor(colour);
    FlatVertex* v = mesh->getVertices();
    // Corners (x, y+h), (x, y), (x+w, y), (x+w, y+h); the indices below join them as the two
    // triangles 0-1-2 and 2-3-0.
    v[0] = FlatVertex{r.x, r.y + r.height, 0.0f, c};
    v[1] = FlatVertex{r.x, r.y, 0.0f, c};
    v[2] = FlatVertex{r.x + r.width, r.y, 0.0f, c};
    v[3] = FlatVertex{r.x + r.width, r.y + r.height, 0.0f, c};
    mesh->numVertices = 4;
    const u16 indices[6] = {0, 1, 2, 2, 3, 0};
    mesh->addIndices(indices, 6);
    scene->releaseMesh(mesh);
}

void ClippedText(TextRenderer* renderer, Justification justification, const Rect& r, float time, const char* text) {
    if (!renderer) return;
    const float w = renderer->getStringSize(text).x;
    const bool overflows = w > r.width;
    const float overflow = overflows ? w - r.width : 0.0f;
    // Example: text 300 wide in a 200-wide box, so overflow is 100 and amplitude 75; for left
    // justification swing runs from 25 (s = -1) to -125 (s = 1), putting the text's end at x+175,
    // 25 inside the box's right edge. The 25 of a fitting text is never used.
    const float amplitude = overflows ? (50.0f + overflow) * 0.5f : 25.0f;
    const float s = std::sin(2.0f * 3.1415927f * time);

    float ax, swing;
    switch (justification & kJustifyHorizontalMask) {
    case kJustifyCentre:
        ax = r.x + 0.5f * r.width;
        swing = s * amplitude;
        break;
    case kJustifyLeft:
        ax = r.x;
        swing = 25.0f - (s + 1.0f) * amplitude;
        break;
    default:  // right (2, and 3, which the renderer also draws as right)
        ax = r.x + r.width;
        swing = (s + 1.0f) * amplitude - 25.0f;
        break;
    }
    float ay;
    switch (justification & kJustifyVerticalMask) {
    case kJustifyMiddle:
        ay = r.y + 0.5f * r.height;
        break;
    case kJustifyTop:
        ay = r.y;
        break;
    default:  // bottom (8, and 12, which the renderer also draws as bottom)
        ay = r.y + r.height;
        break;
    }

    // A fitting text is drawn at the anchor with no swing and no clip.
    if (!overflows) {
        renderer->drawJustified(Vector2(ax, ay), justification, text);
        return;
    }
    // The clip is cleared right after the draw, so the box limits only this text.
    renderer->setClipRect(r);
    renderer->drawJustified(Vector2(ax + swing, ay), justification, text);
    renderer->clearClipRect();
}

RenderMemoryManager* GetMemoryManager() { return sMemoryManager; }

}  // namespace Render
}  // namespace Common
