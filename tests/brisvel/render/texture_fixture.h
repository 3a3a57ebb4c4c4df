// Helpers of the texture, render-target and render-module tests: writers of TGA
// files and texture data blocks, compression in the engine's form, a device
// over the recording gpu driver, and a resource system on a data folder made
// from a list of files.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/kernel/Log.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/Texture.h"
#include "brisvel/render/TextureImage.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"
#include "brisvel/render/dx9/TextureResourceDX9.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/resource/ResourceTestData.h"
#include "platform/gpu/RecordingDevice.h"

namespace texturetest {

using namespace brisvel;

inline void Put32(std::string* s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*s)[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}
inline void Put16(std::string* s, size_t at, uint16_t v) {
    (*s)[at] = char(v & 0xFF);
    (*s)[at + 1] = char(v >> 8);
}

// A TGA header: type 2 true colour, 3 grey, +8 run-length encoded.
inline std::string TgaHeader(int w, int h, int type, int depth, int descriptor, int yOrigin = 0) {
    std::string t(18, '\0');
    t[2] = char(type);
    Put16(&t, 10, uint16_t(yOrigin));
    Put16(&t, 12, uint16_t(w));
    Put16(&t, 14, uint16_t(h));
    t[16] = char(depth);
    t[17] = char(descriptor);
    return t;
}

// An uncompressed 32-bit top-left TGA with alpha; pixels are Color32 values, rows top first.
inline std::string Tga32(int w, int h, const std::vector<uint32_t>& pixels) {
    std::string t = TgaHeader(w, h, 2, 32, 0x28);
    for (uint32_t p : pixels) t.append(reinterpret_cast<const char*>(&p), 4);
    return t;
}

// A pattern whose every texel differs from its neighbours.
inline uint32_t Pattern(int x, int y) {
    return 0xFF000000u | uint32_t((x * 37 + 11) & 0xFF) << 16 | uint32_t((y * 53 + 7) & 0xFF) << 8 |
           uint32_t((x * 13 + y * 29) & 0xFF);
}
inline std::vector<uint32_t> PatternPixels(int w, int h) {
    std::vector<uint32_t> p;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.push_back(Pattern(x, y));
    return p;
}

struct Section {
    std::string name;
    int32_t x, y, w, h;
};

// A texture data block as the generator writes it: header at 0, image locator
// at 48, sections at 56, the image after them (4-aligned).
struct Block {
    int32_t version = 12;
    int16_t format = 2;
    int16_t width = 4, height = 4;
    int16_t filter = 1, wrap = 0;
    float mipBias = 0.0f;
    int32_t mipLevels = 1;
    std::vector<Section> sections;
    std::string image;

    Block() : image(Tga32(4, 4, PatternPixels(4, 4))) {}

    // The block; its offsets count from `base` bytes before it.
    std::string build(size_t base = 0) const {
        size_t sectionsAt = 56, imageAt = (sectionsAt + 48 * sections.size() + 3) & ~size_t(3);
        std::string b(imageAt, '\0');
        std::memcpy(&b[0], "QZTX", 4);
        Put32(&b, 4, uint32_t(version));
        Put16(&b, 12, uint16_t(format));
        Put16(&b, 16, uint16_t(width));
        Put16(&b, 18, uint16_t(height));
        Put16(&b, 20, uint16_t(filter));
        Put16(&b, 22, uint16_t(wrap));
        uint32_t bias;
        std::memcpy(&bias, &mipBias, 4);
        Put32(&b, 24, bias);
        Put32(&b, 32, uint32_t(mipLevels));
        Put32(&b, 36, sections.empty() ? 0 : uint32_t(base + sectionsAt));
        Put32(&b, 40, uint32_t(sections.size()));
        Put32(&b, 44, uint32_t(base + 48));
        Put32(&b, 48, uint32_t(base + imageAt));
        Put32(&b, 52, uint32_t(image.size()));
        for (size_t i = 0; i < sections.size(); ++i) {
            size_t at = sectionsAt + 48 * i;
            std::memcpy(&b[at], sections[i].name.data(), std::min<size_t>(sections[i].name.size(), 32));
            Put32(&b, at + 32, uint32_t(sections[i].x));
            Put32(&b, at + 36, uint32_t(sections[i].y));
            Put32(&b, at + 40, uint32_t(sections[i].w));
            Put32(&b, at + 44, uint32_t(sections[i].h));
        }
        return b + image;
    }
};

// The engine's compressed form: u32 size, then one zlib stream.
inline std::string Compress(const std::string& raw) {
    uLongf n = compressBound(uLong(raw.size()));
    std::string out(4 + n, '\0');
    compress2(reinterpret_cast<Bytef*>(&out[4]), &n, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()),
              Z_DEFAULT_COMPRESSION);
    out.resize(4 + n);
    Put32(&out, 0, uint32_t(raw.size()));
    return out;
}

inline std::string LastLog() { return gLogManager ? gLogManager->getLastLog() : ""; }

// 32x32 stripes as the render module makes them (magenta, magenta, green, green, ...).
inline TextureResourceDX9* MakeStripes(const char* name = "!invalid!") {
    std::vector<uint8_t> pixels(32 * 32 * 4);
    for (int i = 0; i < 32 * 32; ++i) {
        bool green = (i & 2) != 0;
        pixels[size_t(i) * 4 + 0] = green ? 0 : 255;
        pixels[size_t(i) * 4 + 1] = green ? 255 : 0;
        pixels[size_t(i) * 4 + 2] = green ? 0 : 255;
        pixels[size_t(i) * 4 + 3] = 255;
    }
    TextureImage image;
    image.pixels = pixels.data();
    image.bytesPerPixel = 4;
    image.width = image.height = 32;
    image.hasAlpha = true;
    image.colorFormat = 2;
    return TextureResourceDX9::CreateFromPixels(image, name, kTextureFormatFromImage);
}

// A kernel and a device over the recording driver.
class RecordingDeviceTest : public ::testing::Test {
protected:
    static gpu::RecordingDriver*& Driver() {
        static gpu::RecordingDriver* d = nullptr;
        return d;
    }
    // Formats the next driver refuses from the start (before the device reads its caps).
    static std::set<u32>& PresetUnsupported() {
        static std::set<u32> formats;
        return formats;
    }
    static gpu::Driver* MakeDriver() {
        Driver() = new gpu::RecordingDriver;
        Driver()->unsupportedFormats = PresetUnsupported();
        return Driver();
    }

    void SetUp() override {
        Kernel_Begin(KernelConfig());
        gpu::SetDriverFactory(MakeDriver);
        createDevice();
    }
    void createDevice() {
        RenderDeviceDescriptionDX9 description;
        device = RenderDeviceWinDX9::CreateWindowed(static_cast<SDL_Window*>(nullptr), description);
        recorder = Driver()->lastDevice;
    }
    // A new driver and device that refuse these formats from the start.
    void recreateDevice(const std::set<u32>& unsupported) {
        delete device;
        RenderDeviceWinDX9::ReleaseDriver();
        PresetUnsupported() = unsupported;
        createDevice();
    }

    void TearDown() override {
        stopResources();
        delete device;
        RenderDeviceWinDX9::ReleaseDriver();
        gpu::SetDriverFactory(nullptr);
        PresetUnsupported().clear();
        gRenderStats = nullptr;
        Kernel_End();
    }

    // Starts the resource system on a data folder holding the files (paths
    // with '/'), with the texture type registered and the stripes as its
    // invalid resource (gInvalidTexture, gInvalidTextureResource).
    void startResources(const std::map<std::string, std::string>& files) {
        startResourcesOn(makeDataFolder(files));
        const char* extensions[] = {"tga", "png", "jpg", "qztex"};
        ResourceTypeManager* textures =
            Resource_RegisterType(kResourceTypeTexture, TextureResource::CreateEmpty, extensions, 4);
        gInvalidTextureResource = MakeStripes();
        gInvalidTexture = Texture::LoadFromResource(gInvalidTextureResource, 0);
        textures->setInvalidResource(gInvalidTextureResource);
    }

    // Starts the resource system alone on a data folder.
    void startResourcesOn(const std::string& base) {
        ResourceConfig config;
        std::strcpy(config.baseDirectory, base.c_str());
        Resource_Begin(config);
        resourcesStarted = true;
    }

    // A data folder with a package.toc listing the files (paths with '/').
    static std::string makeDataFolder(const std::map<std::string, std::string>& files) {
        resourcetest::TocDir root;
        for (const auto& f : files) {
            resourcetest::TocDir* dir = &root;
            std::string path = f.first;
            for (size_t slash; (slash = path.find('/')) != std::string::npos; path = path.substr(slash + 1)) {
                std::string name = path.substr(0, slash);
                resourcetest::TocDir* next = nullptr;
                for (auto& d : dir->dirs)
                    if (d.name == name) next = &d;
                if (!next) {
                    dir->dirs.push_back({name, {}, {}});
                    next = &dir->dirs.back();
                }
                dir = next;
            }
            dir->files.push_back(path);
        }
        std::string folder = testsupport::MakeTempDir("textures") + "/data";
        testsupport::WriteFile(folder + "/package.toc", resourcetest::BuildToc(root));
        for (const auto& f : files) testsupport::WriteFile(folder + "/" + f.first, f.second);
        return folder;
    }

    void stopResources() {
        SafeRelease(gInvalidTexture);
        SafeRelease(gInvalidTextureResource);
        if (resourcesStarted) Resource_End();
        resourcesStarted = false;
    }

    // Loads a file through the resource system to its end.
    TextureResource* load(const char* name) {
        return static_cast<TextureResource*>(Resource_LoadFromFile(name));
    }

    RenderDeviceWinDX9* device = nullptr;
    gpu::RecordingDevice* recorder = nullptr;
    bool resourcesStarted = false;
};

// The bytes of a texture resource's device texture (level 0, rows as stored).
inline std::vector<uint8_t> Contents(TextureResource* r) {
    gpu::Texture* t = static_cast<TextureResourceDX9*>(r)->getDeviceTexture();
    const std::vector<uint8_t>* bytes = t ? gpu::RecordedContents(t) : nullptr;
    return bytes ? *bytes : std::vector<uint8_t>();
}

inline uint32_t TexelAt(const std::vector<uint8_t>& bytes, int width, int x, int y) {
    uint32_t v = 0;
    std::memcpy(&v, &bytes[(size_t(y) * size_t(width) + size_t(x)) * 4], 4);
    return v;
}

}  // namespace texturetest
