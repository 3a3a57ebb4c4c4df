// Sprite drawing speed at 1920x1080: N sprites of 32x32 from one 64x64 sheet
// (four frames, some flipped) per frame, moving every frame, drawn through the
// engine's BatchDraw and through SDL2's own renderer on the same GL driver,
// in frames per second, side by side.
//
//   bench_render_batch [frames per run, default 120] [data folder, default ./data]
//
// Run it from the build folder (it needs the engine's shaders from data/) on
// an X display (Xvfb will do; there both sides render with llvmpipe).
#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BatchDraw.h"
#include "SharedRender.h"
#include "SpriteSheet.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/render/Texture.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"
#include "brisvel/render/dx9/RenderTargetDX9.h"
#include "brisvel/render/dx9/TextureResourceDX9.h"
#include "platform/gpu/Gpu.h"
#include "../BenchClock.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/util/String.h"

using namespace brisvel;

namespace {

// All sizes are in pixels; the sheet is a 2x2 grid of kSprite cells, so kSheet must stay twice
// kSprite for the cell arithmetic in SheetPixels, the sprite records and the SDL source
// rectangles.
const int kWidth = 1920, kHeight = 1080, kSheet = 64, kSprite = 32;

// The sheet: four 32x32 frames (discs of four colours on transparent), BGRA.
std::vector<u32> SheetPixels() {
    // One entry per cell, indexed by the cell number f computed below.
    const u32 colours[4] = {0xFFE04040u, 0xFF40C060u, 0xFF4080F0u, 0xFFF0C040u};
    // Zero-filled, so every pixel outside a disc stays fully transparent.
    std::vector<u32> p(size_t(kSheet) * kSheet, 0);
    for (int y = 0; y < kSheet; ++y)
        for (int x = 0; x < kSheet; ++x) {
            // Cell number in the 2x2 grid, row by row: x = 40, y = 10 gives 0 x 2 + 1 = 1, the
            // top-right cell, where records[1] and the SDL source rectangle for frame 1 also
            // point.
            int f = (y / kSprite) * 2 + x / kSprite;
            // Offset from the cell's centre, which lies between pixels 15 and 16; pixel (0,0) of a
            // cell has dx = dy = -15.5 and d = 480.5, beyond the radius 15 (225), so the corners
            // stay transparent.
            float dx = float(x % kSprite) - 15.5f, dy = float(y % kSprite) - 15.5f;
            float d = dx * dx + dy * dy;
            // For the leftmost 8 columns of each cell, 0x202020 is taken off the three low bytes
            // and alpha is left alone, so each disc is lopsided and a horizontal flip changes the
            // picture.
            if (d < 15.0f * 15.0f) p[size_t(y) * kSheet + size_t(x)] = colours[f] - (x % kSprite < 8 ? 0x202020u : 0u);
        }
    return p;
}

// Where sprite i is in frame n: a fixed scatter that drifts.
struct Placement {
    float x, y;
    int frame;
    int flip;
};
// Depends only on i and n, so both renderers draw the same sprites in the same places each frame.
// h scrambles i by multiplication modulo 2^32, and separate bit fields of h give the base x, base
// y, frame and flip. Each frame adds 3 px to x and 2 px to y, wrapping at 40 and 30, so each
// sprite swings inside a small box around its base.
Placement Place(int i, int n) {
    unsigned h = unsigned(i) * 2654435761u;
    Placement p;
    // Base x stays below kWidth - kSprite (1888); adding i to the drift offsets each sprite's
    // swing so they do not all move in step.
    p.x = float((h >> 4) % unsigned(kWidth - kSprite) + unsigned(n * 3 + i) % 40);
    p.y = float((h >> 16) % unsigned(kHeight - kSprite) + unsigned(n * 2) % 30);
    // The low two bits pick the frame; the next two are the flip flags, bit 0 horizontal and bit 1
    // vertical, as SdlRuns reads them.
    p.frame = int(h & 3);
    p.flip = int((h >> 2) & 3);
    return p;
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

using bench::ProcessCpuMs;

// One sprite count's figures: frames per second and CPU ms per frame.
struct Run {
    // Zero doubles as "no figures": main prints a default Run for any count a failed side did not
    // reach.
    double fps = 0, cpuMs = 0;
};

// The engine drawing every count in `counts`.
std::vector<Run> EngineRuns(const std::vector<int>& counts, int frames, const std::string& data) {
    // One Run per count in order, or an empty vector when no window can be made.
    std::vector<Run> fps;
    gpu::PrepareGLWindowFormat();
    SDL_Window* window = SDL_CreateWindow("bench: BatchDraw", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
    if (!window) {
        std::fprintf(stderr, "no window: %s\n", SDL_GetError());
        return fps;
    }
    KernelConfig config;
    // Kernel, render device, resources and renderer start in this order; the end of the function
    // shuts them down in roughly the reverse order.
    Kernel_Begin(config);
    RenderDeviceDescriptionDX9 description;
    description.colorFormat = kTextureFormatDisplay;
    description.vsync = false;
    RenderDeviceWinDX9* device = RenderDeviceWinDX9::CreateWindowed(window, description);
    ResourceConfig resources;
    String_MustCopy(resources.baseDirectory, data.c_str(), sizeof resources.baseDirectory);
    Resource_Begin(resources);
    // Kernel_Update is then pumped until resource loading ends, so the shaders read from the data
    // folder are ready before the first frame.
    Common::Render::Init();
    while (Resource_IsLoading()) Kernel_Update();

    gpu::Texture* deviceTexture = nullptr;
    // One level, 64x64, filled once below and left unchanged through all runs.
    device->getDevice()->createTexture(kSheet, kSheet, 1, 0, gpu::kFormatA8R8G8B8, gpu::kPoolManaged, &deviceTexture);
    gpu::LockedRect locked;
    std::vector<u32> pixels = SheetPixels();
    deviceTexture->lockRect(0, &locked, gpu::kLockDiscard);
    // Rows are copied one at a time because the locked pitch may be wider than a row: each row is
    // 64 x 4 = 256 bytes, and row y starts y x pitch bytes into the locked memory.
    for (int y = 0; y < kSheet; ++y)
        std::memcpy(static_cast<u8*>(locked.bits) + y * locked.pitch, &pixels[size_t(y) * kSheet], kSheet * 4);
    deviceTexture->unlockRect(0);
    TextureResourceDX9* resource = TextureResourceDX9::CreateFromRef(deviceTexture, kSheet, kSheet, 2, 1, 0);
    Texture* texture = Texture::LoadFromResource(resource, 0);
    resource->release();
    Material* material = Material::CreateFromTexture(texture, 1);
    // The records stay in scope until the frames built on them are deleted at the end of this
    // function. Record f covers cell f of the sheet: f = 3 gives x = 32, y = 32.
    SpriteRecord records[4];
    std::vector<SpriteFrame*> sheetFrames;
    for (int f = 0; f < 4; ++f) {
        // Zeroed so every field not set below is 0.
        std::memset(&records[f], 0, sizeof records[f]);
        std::snprintf(records[f].name, sizeof records[f].name, "disc%d", f);
        records[f].x = (f % 2) * kSprite;
        records[f].y = (f / 2) * kSprite;
        records[f].width = records[f].height = kSprite;
        sheetFrames.push_back(new SpriteFrame(&records[f], texture));
        sheetFrames.back()->setMaterial(material);
    }

    RenderDisplayWinDX9* display = device->getDisplay();
    // One batch is reused for every count and every frame.
    BatchDraw batch(4096);
    for (int count : counts) {
        // Draws frame n: clear, an orthographic projection whose units are pixels of the 1920x1080
        // target, every sprite through the batch, then the end of the frame. A frame that
        // Render_BeginFrame refuses is not drawn at all.
        auto drawFrame = [&](int n) {
            if (!Render_BeginFrame()) return;
            gRenderDevice->setRenderTarget(0, display->getRenderTarget());
            gRenderDevice->setDepthStencil(nullptr);
            gRenderDevice->setViewport(0, 0, kWidth, kHeight);
            gRenderDevice->setClearColor(RealColor{0.1f, 0.1f, 0.12f, 1.0f});
            gRenderDevice->clear(kRenderLayerColor);
            RenderScene scene;
            ProjectionMatrix projection;
            projection.setOrthographic(0, kWidth, 0, kHeight, 0, 100);
            scene.setProjection(projection);
            scene.beginScene(gIdentityMatrix);
            batch.Begin();
            for (int i = 0; i < count; ++i) {
                Placement p = Place(i, n);
                batch.Draw(sheetFrames[size_t(p.frame)], p.x, p.y, 0.0f, 1.0f, TextureDraw::Flip(p.flip));
            }
            batch.End();
            scene.endScene();
            Render_EndFrame();
        };
        drawFrame(0);  // warm-up: shader binding, buffers
        u32 probe = 0;
        auto start = std::chrono::steady_clock::now();
        // Process CPU, so the GL driver's own threads are counted as well.
        double cpu = ProcessCpuMs();
        for (int n = 1; n <= frames; ++n) drawFrame(n);
        Render_BeginFrame();  // presents the last frame
        Render_EndFrame();
        // Reading one pixel back means the work queued for the timed frames has to be finished
        // before the clock is read.
        device->getDevice()->readPixels(display->getRenderTarget()->getSurface(), 0, 0, 1, 1, &probe);
        // For example, 120 frames in 1.6 s give 75 fps, and 4,800 ms of process CPU over them give
        // 40 ms per frame.
        fps.push_back(Run{frames / Seconds(start, std::chrono::steady_clock::now()), (ProcessCpuMs() - cpu) / frames});
    }

    for (SpriteFrame* f : sheetFrames) delete f;
    material->release();
    texture->release();
    Common::Render::Shutdown();
    Resource_End();
    device->clearResources();
    delete device;
    RenderDeviceWinDX9::ReleaseDriver();
    Kernel_End();
    SDL_DestroyWindow(window);
    return fps;
}

// The same sprites through SDL_Renderer.
std::vector<Run> SdlRuns(const std::vector<int>& counts, int frames, std::string* backend) {
    std::vector<Run> fps;
    // No SDL_WINDOW_OPENGL here: SDL_CreateRenderer picks its own driver, and that driver's name
    // goes to *backend for the table heading.
    SDL_Window* window = SDL_CreateWindow("bench: SDL_Renderer", 0, 0, kWidth, kHeight, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "no SDL renderer: %s\n", SDL_GetError());
        if (window) SDL_DestroyWindow(window);
        return fps;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer, &info);
    *backend = info.name;
    // The same pixels as the engine's texture, 256 bytes per row; blending lets the zero-alpha
    // corners show the background.
    SDL_Texture* sheet = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kSheet, kSheet);
    std::vector<u32> pixels = SheetPixels();
    SDL_UpdateTexture(sheet, nullptr, pixels.data(), kSheet * 4);
    SDL_SetTextureBlendMode(sheet, SDL_BLENDMODE_BLEND);
    for (int count : counts) {
        auto drawFrame = [&](int n) {
            // 26, 26, 31 is the engine's clear colour 0.1, 0.1, 0.12 scaled to 0..255 and rounded
            // (25.5 and 30.6).
            SDL_SetRenderDrawColor(renderer, 26, 26, 31, 255);
            SDL_RenderClear(renderer);
            for (int i = 0; i < count; ++i) {
                Placement p = Place(i, n);
                // Source cell from the frame number, as in the engine's records: frame 2 is x 0, y
                // 32.
                SDL_Rect src = {(p.frame % 2) * kSprite, (p.frame / 2) * kSprite, kSprite, kSprite};
                SDL_FRect dst = {p.x, p.y, float(kSprite), float(kSprite)};
                // Flip bit 0 becomes horizontal and bit 1 vertical; 3 gives both.
                int flip = (p.flip & 1 ? SDL_FLIP_HORIZONTAL : 0) | (p.flip & 2 ? SDL_FLIP_VERTICAL : 0);
                SDL_RenderCopyExF(renderer, sheet, &src, &dst, 0.0, nullptr, SDL_RendererFlip(flip));
            }
            SDL_RenderPresent(renderer);
        };
        // Untimed warm-up. Each frame presents itself, so no extra present follows the loop as it
        // does in EngineRuns.
        drawFrame(0);
        u32 probe = 0;
        SDL_Rect one = {0, 0, 1, 1};
        auto start = std::chrono::steady_clock::now();
        double cpu = ProcessCpuMs();
        for (int n = 1; n <= frames; ++n) drawFrame(n);
        // Reading one pixel back makes the renderer finish the queued frames before the clock
        // stops.
        SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &probe, 4);
        fps.push_back(Run{frames / Seconds(start, std::chrono::steady_clock::now()), (ProcessCpuMs() - cpu) / frames});
    }
    SDL_DestroyTexture(sheet);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    return fps;
}

}  // namespace

int main(int argc, char** argv) {
    // atoi yields 0 for text that is not a number, and the check below turns that back into 120.
    int frames = argc > 1 ? std::atoi(argv[1]) : 120;
    if (frames < 1) frames = 120;
    std::string data = argc > 2 ? argv[2] : "data";
    // A relative folder is joined to the current directory, so "data" run from /build becomes
    // /build/data; if getcwd fails the path stays relative.
    if (data[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) data = std::string(cwd) + "/" + data;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    // Frame memory is four pools of 4 MiB and a mesh holds 4096 quads of 108
    // bytes: at most nine full meshes fit into one frame.
    const std::vector<int> counts = {1000, 5000, 10000, 30000};
    // The engine side finishes and destroys its window before SDL's renderer starts, so the two
    // never share a window.
    std::vector<Run> engine = EngineRuns(counts, frames, data);
    std::string backend = "?";
    std::vector<Run> sdl = SdlRuns(counts, frames, &backend);
    SDL_Quit();

    std::printf("\n%d frames per run at %dx%d, sprites %dx%d from one sheet\n", frames, kWidth, kHeight, kSprite,
                kSprite);
    std::printf("%10s  %18s  %22s  %26s\n", "sprites", "BatchDraw fps", ("SDL_Renderer (" + backend + ") fps").c_str(),
                "CPU ms/frame, ours / SDL");
    for (size_t i = 0; i < counts.size(); ++i) {
        // A side that failed returned fewer runs, and its missing counts print as zeros.
        Run e = i < engine.size() ? engine[i] : Run(), r = i < sdl.size() ? sdl[i] : Run();
        std::printf("%10d  %18.1f  %22.1f  %12.2f / %-12.2f\n", counts[i], e.fps, r.fps, e.cpuMs, r.cpuMs);
    }
    return 0;
}
