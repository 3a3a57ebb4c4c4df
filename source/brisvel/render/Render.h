// The render module's globals and the per-frame statistics record.
#pragma once

#include "brisvel/kernel/Types.h"

namespace brisvel {

class RenderDevice;
class RenderScene;
class RenderMemoryManager;
class VertexDeclaration;
class Texture;
class ShaderResource;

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
// The shader drawn in place of one that cannot serve a vertex declaration.
extern ShaderResource* gInvalidShader;
// The engine's default texture shader (its samplers include one of usage "color").
extern ShaderResource* gTextureShader;

class RenderLight;

void Render_SetMemoryManager(RenderMemoryManager* manager);

// Lights that cast shadows. Removing moves the last light into the gap.
int Render_GetNumShadowLights();
RenderLight* Render_GetShadowLightAt(int index);
void Render_AddShadowLight(RenderLight* light);
void Render_RemoveShadowLight(RenderLight* light);

}  // namespace brisvel
