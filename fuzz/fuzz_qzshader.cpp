// Fuzzes the shader file reader. Every input goes through the checks; one that
// passes them, and whose variants name entry functions the source defines, is
// read whole over the recording gpu device: samplers, variants, keys and the
// bindings' sampler locations. Nothing may read outside the buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "brisvel/file/Data.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/Shader.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"
#include "platform/gpu/EffectSource.h"
#include "platform/gpu/RecordingDevice.h"

using namespace brisvel;

namespace {

gpu::Driver* MakeRecordingDriver() { return new gpu::RecordingDriver; }

RenderDeviceWinDX9* sDevice = nullptr;

u32 ReadU32(const u8* p) { return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24); }

// True when every variant's entry functions are in its source text: only then
// does compiling succeed on the recording device (a failure stops the program).
bool EntriesExist(const u8* bytes) {
    u32 offset = ReadU32(bytes + 12);
    i32 count = i32(ReadU32(bytes + 16));
    for (i32 i = 0; i < count; ++i) {
        ShaderVariantData record;
        std::memcpy(&record, bytes + offset + u64(i) * kShaderVariantRecordSize, sizeof record);
        std::string source(reinterpret_cast<const char*>(bytes + record.sourceOffset), record.sourceLength);
        source.resize(std::strlen(source.c_str()));
        if (!gpu::SourceHasFunction(source, record.vertexEntry) || !gpu::SourceHasFunction(source, record.pixelEntry))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Kernel_Begin(KernelConfig());
    gpu::SetDriverFactory(MakeRecordingDriver);
    RenderDeviceDescriptionDX9 description;
    sDevice = RenderDeviceWinDX9::CreateWindowed(static_cast<SDL_Window*>(nullptr), description);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    if (size > 0xFFFFFF) return 0;
    // A private copy of exactly the input's size.
    u8* bytes = static_cast<u8*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(bytes, input, size);
    const char* reason = nullptr;
    if (ShaderResource::CheckData(bytes, u32(size), &reason) && EntriesExist(bytes)) {
        ShaderResource* shader = new ShaderResource(0);
        Data* data = Data::CreateFromMemoryWithoutCopying(bytes, unsigned(size));
        shader->loadFromData(data);
        data->release();
        if (!shader->isLoaded()) std::abort();
        for (int i = 0; i < shader->getNumSamplers(); ++i) {
            const ShaderSampler* s = shader->getSamplerAt(i);
            if (shader->getSamplerForUsage(s->usage) == nullptr) std::abort();
        }
        for (int i = 0; i < shader->getNumVariants(); ++i) {
            ShaderBinding* b = shader->getVariantAt(i)->getBinding(nullptr, nullptr);
            for (int k = 0; k < shader->getNumSamplers(); ++k) (void)b->getSamplerLocation(k);
        }
        shader->release();
    }
    std::free(bytes);
    if (sDevice) {
        sDevice->releaseDelayedResources();
        if (gpu::RecordingDevice* recorder = dynamic_cast<gpu::RecordingDevice*>(sDevice->getDevice()))
            recorder->clearCalls();
    }
    return 0;
}
