// Fuzzes the texture data reader on a device over the recording gpu driver.
// The first byte chooses what the rest is:
//   0  a ".qztex" file (compressed texture data), through loadFromData
//   1  decompressed texture data with its header at byte 0
//   2  an image file (TGA, PNG or JPG) as a texture file holds it
// Nothing may read outside the input; data the checks refuse must leave the
// resource unloaded; data they accept must give a usable resource whose
// sections are all found by name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "brisvel/file/Data.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/Texture.h"
#include "brisvel/render/TextureImage.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"
#include "brisvel/render/dx9/TextureResourceDX9.h"
#include "platform/gpu/RecordingDevice.h"

using namespace brisvel;

namespace {

// Inputs that inflate beyond this are skipped: their pixels would only cost time.
const unsigned kMaxInflated = 1u << 20;

RenderDeviceWinDX9* sDevice = nullptr;

gpu::Driver* MakeRecordingDriver() { return new gpu::RecordingDriver; }

void CheckLoaded(const TextureResourceDX9& r, bool accepted) {
    if (r.isLoaded() == r.hasFailedToLoad()) std::abort();
    if (!accepted && r.isLoaded()) std::abort();
    if (!r.isLoaded()) return;
    if (r.width <= 0 || r.height <= 0 || !r.getDeviceTexture()) std::abort();
    for (int i = 0; i < r.getNumSections(); ++i)
        if (r.findSectionForFile(r.getSectionAt(i)->name) != i) std::abort();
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
    if (size < 1 || size > 0xFFFFFF) return 0;
    const unsigned mode = input[0] % 3;
    const unsigned length = unsigned(size - 1);
    // A private copy of exactly the input, so that any read past it is caught.
    u8* bytes = static_cast<u8*>(std::malloc(length ? length : 1));
    if (length) std::memcpy(bytes, input + 1, length);

    if (mode == 0) {
        Data* data = Data::CreateFromMemoryWithoutCopying(bytes, length);
        if (data->GetDecompressedSize() <= kMaxInflated) {
            TextureResourceDX9 resource;
            resource.loadFromData(data);
            CheckLoaded(resource, true);
            if (std::memcmp(bytes, input + 1, length) != 0) std::abort();  // the file's buffer is left alone
        }
        data->release();
    } else if (mode == 1) {
        const char* reason = nullptr;
        bool accepted = TextureData_Check(bytes, length, 0, &reason);
        if (!accepted && !reason) std::abort();
        TextureResourceDX9 resource;
        resource.initFromData(bytes, length, 0);
        CheckLoaded(resource, accepted);
    } else {
        TextureImage image;
        if (Texture_DecodeImageFile(bytes, length, &image)) {
            if (!image.pixels || image.width <= 0 || image.height <= 0) std::abort();
            // Every pixel is there: touch the last byte.
            volatile u8 last = image.pixels[size_t(image.width) * size_t(image.height) * size_t(image.bytesPerPixel) - 1];
            (void)last;
        } else if (image.pixels) {
            std::abort();
        }
        Texture_FreeImage(&image);
    }
    sDevice->releaseDelayedResources();
    std::free(bytes);
    return 0;
}
