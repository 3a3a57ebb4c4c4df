// Start-up shared by the fuzz targets of readers whose files name shaders: a
// resource system on an empty package of its own with the shader type, whose
// invalid shader answers every shader that is not there (as in the running
// program), and a device over the recording gpu driver.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "brisvel/render/Shader.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"
#include "brisvel/resource/Resource.h"
#include "platform/gpu/RecordingDevice.h"

namespace fuzzenv {

// `tag` names the temporary folder of the package.
inline void StartResourcesWithShaders(const char* tag) {
    std::string pattern = std::string("/tmp/velmorack-") + tag + "-fuzz-XXXXXX";
    char* folder = &pattern[0];
    if (!mkdtemp(folder)) __builtin_trap();
    brisvel::u8 toc[92] = {};
    toc[4] = 3;
    toc[8] = 92;
    std::string tocPath = std::string(folder) + "/package.toc";
    FILE* f = std::fopen(tocPath.c_str(), "wb");
    if (!f || std::fwrite(toc, 1, sizeof toc, f) != sizeof toc) __builtin_trap();
    std::fclose(f);
    brisvel::ResourceConfig config;
    std::strcpy(config.baseDirectory, folder);
    brisvel::Resource_Begin(config);
    const char* shaders[] = {"qzshader"};
    brisvel::ResourceTypeManager* shaderType =
        brisvel::Resource_RegisterType(brisvel::kResourceTypeShader, brisvel::ShaderResource::CreateEmpty, shaders, 1);
    brisvel::AutoResourceID invalidId("invalid", brisvel::kResourceTypeShader, brisvel::AutoResourceID::kDynamic);
    brisvel::Resource* invalid = brisvel::ShaderResource::CreateEmpty(invalidId);
    invalid->doneLoading();
    shaderType->setInvalidResource(invalid);
    invalid->release();
}

// The recording driver of the device StartRecordingDevice makes.
inline gpu::RecordingDriver*& Driver() {
    static gpu::RecordingDriver* driver = nullptr;
    return driver;
}

inline gpu::Driver* MakeRecordingDriver() {
    Driver() = new gpu::RecordingDriver;
    return Driver();
}

// A device over a new recording driver (Driver()).
inline void StartRecordingDevice() {
    gpu::SetDriverFactory(MakeRecordingDriver);
    brisvel::RenderDeviceDescriptionDX9 description;
    brisvel::RenderDeviceWinDX9::CreateWindowed(static_cast<SDL_Window*>(nullptr), description);
}

}  // namespace fuzzenv
