#include "brisvel/render/Render.h"

#include "brisvel/kernel/FlexArray.h"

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
ShaderResource* gTextureShader = nullptr;

void Render_SetMemoryManager(RenderMemoryManager* manager) { gRenderMemoryManager = manager; }

static FlexArray<RenderLight*>& ShadowLights() {
    static FlexArray<RenderLight*> list;
    return list;
}

int Render_GetNumShadowLights() { return ShadowLights().count; }

RenderLight* Render_GetShadowLightAt(int index) {
    FlexArray<RenderLight*>& list = ShadowLights();
    return index >= 0 && index < list.count ? list[index] : nullptr;
}

void Render_AddShadowLight(RenderLight* light) { ShadowLights().append(light); }

void Render_RemoveShadowLight(RenderLight* light) {
    FlexArray<RenderLight*>& list = ShadowLights();
    int i = list.indexOf(light);
    if (i < 0) return;
    list[i] = list[list.count - 1];
    --list.count;
}

}  // namespace brisvel
