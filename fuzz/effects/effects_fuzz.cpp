// Fuzzes the effects set reader. An input whose version word is 33 is a set
// file as it is; any other input is a list of edits (u16 offset, byte) applied
// to the tests' effects set (a material, two particle systems, an emitter of
// each shape and one without a system, four world effects and an embedded
// animation set). A set that passes the check is built on a device over the
// recording gpu driver; every world effect is made, drawn, updated and drawn
// again, and every particle system and emitter is made from its record. A set
// the check refuses (or one holding what stops the program) builds nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "brisvel/effects/EffectsEmitter.h"
#include "brisvel/effects/EffectsResource.h"
#include "brisvel/effects/ParticleSystem.h"
#include "brisvel/file/Data.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/render/Shader.h"
#include "brisvel/render/VertexDeclaration.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/resource/ResourceDatabase.h"
#include "brisvel/util/Random.h"
#include "platform/gpu/RecordingDevice.h"

#include "../anim/FuzzInput.h"
#include "../../tests/brisvel/effects/EffectsFile.h"

using namespace brisvel;

namespace {

gpu::RecordingDriver* sDriver = nullptr;

gpu::Driver* MakeDriver() {
    sDriver = new gpu::RecordingDriver;
    return sDriver;
}

std::vector<u8> sSet;
// The owner of every input's embedded animation set, parsed anew for each
// input so that the embedded ids are handed out again rather than used up.
AutoResourceID* sOwner = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Kernel_Begin(KernelConfig());
    // A resource system on an empty package with the shader type: the material
    // names a shader that is not there and gets the invalid shader.
    char folder[] = "/tmp/velmorack-effects-fuzz-XXXXXX";
    if (!mkdtemp(folder)) __builtin_trap();
    u8 toc[92] = {};
    toc[4] = 3;
    toc[8] = 92;
    std::string tocPath = std::string(folder) + "/package.toc";
    FILE* f = std::fopen(tocPath.c_str(), "wb");
    if (!f || std::fwrite(toc, 1, sizeof toc, f) != sizeof toc) __builtin_trap();
    std::fclose(f);
    ResourceConfig config;
    std::strcpy(config.baseDirectory, folder);
    Resource_Begin(config);
    const char* shaders[] = {"qzshader"};
    ResourceTypeManager* shaderType = Resource_RegisterType(kResourceTypeShader, ShaderResource::CreateEmpty, shaders, 1);
    AutoResourceID invalidId("invalid", kResourceTypeShader, AutoResourceID::kDynamic);
    Resource* invalid = ShaderResource::CreateEmpty(invalidId);
    invalid->doneLoading();
    shaderType->setInvalidResource(invalid);
    invalid->release();
    gpu::SetDriverFactory(MakeDriver);
    RenderDeviceDescriptionDX9 description;
    RenderDeviceWinDX9::CreateWindowed(static_cast<SDL_Window*>(nullptr), description);
    const VertexComponent texture[] = {{kVertexPosition, kDataTypeFloat, 3, 0},
                                       {kVertexColor0, kDataTypeUByte, 4, 12},
                                       {kVertexTexCoord0, kDataTypeFloat, 2, 16}};
    gTextureVertexFormat = VertexDeclaration::LoadByComponents(texture, 3);
    gNullMaterial = new Material(static_cast<ShaderResource*>(nullptr));
    sOwner = new AutoResourceID("fuzzed.qzefx", kResourceTypeEffects, AutoResourceID::kDynamic);
    sSet = effectsfile::TestEffects("missing.qzshader").file();
    if (!EffectsResource::CheckData(sSet.data(), u32(sSet.size()), nullptr)) __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    if (size > 0xFFFFFF) return 0;
    Data* data = fuzzinput::FileFromInput(input, size, 33, sSet);
    if (!EffectsResource::CheckData(data->bytes, data->size, nullptr)) {
        data->release();
        return 0;
    }
    brisvel::srand(unsigned(size));
    Resource_GetDatabase()->getEntryForID(*sOwner)->cursor = 0;
    EffectsResource* set = static_cast<EffectsResource*>(EffectsResource::CreateEmpty(0));
    set->loadFromData(data);
    data->release();
    if (!set->isLoaded()) __builtin_trap();
    (void)set->areAllDependenciesLoaded();

    RenderScene scene;
    ProjectionMatrix projection;
    projection.setPerspective(1.0f, 1.0f, 0.5f, 1000.0f);
    scene.setProjection(projection);
    TransformMatrix camera;
    camera.setTranslation(Vector3(0.3f, 0.2f, -20));
    scene.beginScene(camera);
    for (int i = 0; i < set->getNumParticleSystems(); ++i) delete ParticleSystem::CreateFromResource(set, i);
    for (int i = 0; i < set->getNumWorldEffects(); ++i) {
        const WorldEffectData* record = set->getWorldEffectAt(i);
        if (set->getWorldEffectIndexWithName(record->name) > i) __builtin_trap();
        WorldEffect* effect = WorldEffect::CreateFromResource(set, i);
        Transform mount;
        mount.setTranslation(Vector3(0, 1, 0));
        effect->setMountTransform(mount);
        effect->draw();
        for (int step = 0; step < 6; ++step) {
            effect->update(0.25f);
            effect->draw();
        }
        (void)effect->isDone();
        for (int e = 0; e < effect->getNumEmitters(); ++e) {
            EffectsEmitter* twin = effect->getEmitterAt(e)->createDuplicate();
            twin->update(Transform(), 0.5f);
            delete twin;
        }
        effect->stop();
        effect->update(10.0f);
        delete effect;
    }
    scene.beginScene(camera);  // lets go of the queued meshes
    gRenderScene = nullptr;
    set->release();
    static_cast<RenderDeviceDX9*>(gRenderDevice)->releaseDelayedResources();
    sDriver->calls().clear();
    return 0;
}
