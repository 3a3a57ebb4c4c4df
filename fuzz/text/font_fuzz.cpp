// Fuzzes the font reader and the text layout: the input is read as a font file
// (a version other than 16 stops the program by design and is skipped); a font
// that passes the checks has every glyph looked up and the input, as text, laid
// out, queued and turned into quads in it. The input is also decoded as UTF-8.
// Nothing may read outside the buffer. Pages get their textures on a recording
// render device.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "brisvel/file/Data.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/text/Font.h"
#include "brisvel/text/TextForme.h"
#include "brisvel/text/TextRenderer.h"
#include "platform/gpu/RecordingDevice.h"

using namespace brisvel;

namespace {

RenderDeviceWinDX9* sDevice = nullptr;

gpu::Driver* MakeDriver() { return new gpu::RecordingDriver; }

void Exercise(FontResource* font, const char* text) {
    for (int s = 0; s < font->getNumSizes(); ++s) {
        const FontSize* size = font->getSizeAt(s);
        for (int i = 0; i < size->getNumGlyphs(); ++i) {
            const GlyphEntry* entry = size->lookupChar(size->getEntryAt(i).code);
            volatile f32 w = entry->glyph->width;
            (void)w;
        }
        size->lookupChar(0);
        size->lookupChar(0xFFFF);
    }
    for (f32 height : {1.0f, 20.0f, 300.0f}) {
        TextRenderer r(font, height);
        for (TextSpacing mode = 0; mode < 8; ++mode) {
            r.setTextSpacing(mode, Vector2(f32(mode), 2.0f));
            r.getStringSize(text);
            r.setClipRect(Rect(0, 0, 50, 10));
            r.drawJustified(Vector2(100, 100), Justification(mode * 2 + 1), text);
            r.clearClipRect();
            r.draw(Vector2(0, 0), text);
            delete r.createForme();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Kernel_Begin(KernelConfig());
    gpu::SetDriverFactory(MakeDriver);
    RenderDeviceDescriptionDX9 description;
    sDevice = RenderDeviceWinDX9::CreateWindowed(static_cast<SDL_Window*>(nullptr), description);
    // The resource system (for the ids of fonts and their page textures) on an
    // empty package in a folder of its own.
    char folder[] = "/tmp/fuzz_font.XXXXXX";
    if (!mkdtemp(folder)) return 0;
    u8 toc[92] = {};
    toc[4] = 3;   // version
    toc[8] = 92;  // size
    std::string path = std::string(folder) + "/package.toc";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(toc, 1, sizeof toc, f);
        std::fclose(f);
    }
    ResourceConfig config;
    std::snprintf(config.baseDirectory, sizeof config.baseDirectory, "%s", folder);
    Resource_Begin(config);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    if (size > (1u << 22)) return 0;
    // The input as text, exactly as long as it is.
    std::vector<char> text(input, input + size);
    text.push_back('\0');
    for (const char* p = text.data(); *p;) {
        u16 code;
        p = Text_DecodeChar(p, &code);
    }
    if (size >= 8) {
        u32 version;
        std::memcpy(&version, input + 4, 4);
        if (version != kFontVersion) return 0;
    }
    Data* data = Data::CreateEmpty(unsigned(size));
    if (size > 0) std::memcpy(data->bytes, input, size);
    data->size = unsigned(size);
    {
        AutoResourceID id("fuzz", kResourceTypeFont, AutoResourceID::kDynamic);
        FontResource* font = new FontResource(id);
        font->loadFromData(data);
        if (font->isLoaded()) Exercise(font, text.data());
        font->release();
    }
    data->release();
    if (sDevice) sDevice->clearResources();
    return 0;
}
