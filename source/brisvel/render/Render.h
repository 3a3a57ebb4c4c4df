// The render module: starting and stopping rendering, the frame brackets with
// their statistics, the engine's default shaders, textures, material and vertex
// formats, the shadow-light list and two rectangle-drawing helpers.
//
// Start-up (after the render device exists, gRenderDevice):
//     RenderConfig config;            // defaults, then adjusted
//     Render_Begin(config);           // shaders, textures, formats, material
//     Render_SetMemoryManager(RenderMemoryManager::CreateBasic(4 << 20, 4));
// Each frame:
//     if (Render_BeginFrame()) { ...scenes...; Render_EndFrame(); }
// Shutdown: Render_End(), then delete the memory manager.
#pragma once

#include "brisvel/kernel/Types.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/math/Rect.h"
#include "brisvel/math/Vector.h"
#include "brisvel/render/RenderTypes.h"

namespace brisvel {

class CommandLine;
class RenderDevice;
class RenderScene;
class RenderMemoryManager;
class RenderLight;
class VertexDeclaration;
class Texture;
class TextureResource;
class TextureRenderMesh;
class ShaderResource;
class Material;
class RenderTargetDX9;
class DepthStencilTargetDX9;

// What Render_Begin loads. Files without a directory are looked up in the
// shader directory (shaders) or through the resource packages (textures).
struct RenderConfig {
    RenderConfig();
    // Changes nothing.
    void readCommandLine(CommandLine* commandLine);

    const char* shaderDirectory;       // null: no extra directory
    const char* invalidShaderFile;     // "error.qzshader"
    const char* flatShaderFile;        // "flat.qzshader"
    const char* textureShaderFile;     // "texture.qzshader"
    const char* shadowMapShaderFile;   // "shadowMap.qzshader"
    const char* nullTextureFile;       // null: made in memory
    const char* invalidTextureFile;    // null: made in memory
    i32 minVertexShaderMajor;          // 3
    i32 minVertexShaderMinor;          // 0
    i32 minPixelShaderMajor;           // 3
    i32 minPixelShaderMinor;           // 0
    u32 reserved;                      // 0, not read
};

// What the device did in one frame (zeroed when the frame begins).
struct RenderStats {
    u32 renderTargetChanges;
    u32 shaderChanges;
    u32 textureChanges[16];  // one counter per sampler
    u32 scenesDrawn;
    u32 drawCalls;
    u32 triangles;
    u32 vertices;
    u32 maxPointLights;
    u32 maxSpotLights;
    u32 maxDirectionalLights;
    u8 tooManyPointLights;
    u8 tooManySpotLights;
    u8 tooManyDirectionalLights;
};

// The one render device (set by the platform side when it is created).
extern RenderDevice* gRenderDevice;
// The scene between beginScene and endScene, else null.
extern RenderScene* gRenderScene;
// Per-frame memory, null until set.
extern RenderMemoryManager* gRenderMemoryManager;
// The statistics of the frame in progress, null outside a frame.
extern RenderStats* gRenderStats;

// The engine's vertex declarations: flat (position, colour; 16 bytes), texture
// (position, colour, uv; 24 bytes) and normal (position, normal, uv; 32 bytes).
extern VertexDeclaration* gFlatVertexFormat;
extern VertexDeclaration* gTextureVertexFormat;
extern VertexDeclaration* gNormalVertexFormat;

// The texture given to slots that name none (binding it unbinds the sampler).
extern Texture* gNullTexture;
// The shaders loaded by Render_Begin. gInvalidShader is drawn in place of a
// shader that cannot be loaded or cannot serve a vertex declaration;
// gTextureShader's samplers include one of usage "color".
extern ShaderResource* gInvalidShader;
extern ShaderResource* gFlatShader;
extern ShaderResource* gTextureShader;
extern ShaderResource* gShadowMapShader;
// The flat shader with alpha blending and no face culling.
extern Material* gNullMaterial;

// Starts the module: the shader and texture resource types with their default
// and invalid resources, the null material and the vertex formats. Stops the
// program without a device, with too old shader support, or when a configured
// null or invalid texture file cannot be loaded.
void Render_Begin(const RenderConfig& config);
// Stops it (the memory manager is cleared, not deleted).
void Render_End();
// Sets the per-frame memory (not counted).
void Render_SetMemoryManager(RenderMemoryManager* manager);
// The debug layer installs this hook; Render_Begin calls it so that the debug
// layer can create and take over the render dashboard. Without a hook nothing
// happens.
typedef void (*RenderDashboardHook)();
void Render_SetDashboardHook(RenderDashboardHook hook);

// The device's in-frame flag.
bool Render_InFrame();
// Begins a frame: the statistics records swap (the new one zeroed), the
// device presents the previous frame and begins this one, the next pool of
// frame memory is taken. False when nothing may be drawn now (the device is
// lost): then do not call Render_EndFrame.
bool Render_BeginFrame();
void Render_EndFrame();
// The complete record of the previous frame.
RenderStats* Render_GetLastFrameStats();
// True for texture formats 23 to 28 and 30.
bool Render_IsDepthFormat(TextureFormat format);

// Lights that cast shadows. Removing moves the last light into the gap.
int Render_GetNumShadowLights();
RenderLight* Render_GetShadowLightAt(int index);
void Render_AddShadowLight(RenderLight* light);
void Render_RemoveShadowLight(RenderLight* light);

// Appends one quad (4 vertices, 6 indices) for the rectangle to the mesh: its
// first texture row on the rectangle's upper edge on screen, texture
// coordinates up to the material's slot-0 texture's getMaxUV, colours in the
// order upper-left, upper-right, lower-left, lower-right. A mesh without room
// for the quad is left as it is (logged).
void Render_DrawRect(TextureRenderMesh* mesh, const TransformMatrix& m, const Rect& rect, Material* material,
                     unsigned int colors[4]);
// The same through a mesh of the current scene.
void Render_DrawRect(const TransformMatrix& m, const Rect& rect, Material* material, unsigned int colors[4]);
void Render_DrawRect(const TransformMatrix& m, const Rect& rect, Material* material, unsigned int color);
// The rectangle (-halfSize.x, -halfSize.y, 2 halfSize.x, 2 halfSize.y).
void Render_DrawRect(const TransformMatrix& m, const Vector2& halfSize, Material* material, unsigned int color);
// A rectangle laid along the line, centred on its midpoint, width on each side
// of it and reaching half the line's length beyond each end; drawn with the
// null material.
void Render_DrawLineRect(const Vector2& from, const Vector2& to, float width, unsigned int color);

}  // namespace brisvel
