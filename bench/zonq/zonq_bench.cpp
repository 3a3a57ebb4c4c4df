// Zonq's cost per frame on this machine: the program started as its entry
// starts it (a 1920x1080 window, the generated data), a match served and played
// by itself, and for each frame the main thread's CPU time in the module's
// Update and Draw, then the whole frame's rate unpaced (as fast as the GL
// driver presents) and paced by the main loop (its 16 ms frame interval).
//
// Also: the resident memory at the start of play and after 5,000 paced frames,
// and, for every module id of the selector, its paced frame rate when it is
// driven through the selector with no input (what each module does today).
//
//   bench_zonq [frames per run, default 600] [frames per module, default 300]
//              [frames of the memory run, default 5000]
//
// Run it from the build folder (the program finds "data" there) on an X
// display; under Xvfb the GL driver is Mesa's llvmpipe.
#include <SDL.h>
#include <epoxy/gl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../BenchClock.h"
#include "MainLoop.h"
#include "Program.h"
#include "SelectGame.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Render.h"
#include "modules/Zonq/ModuleState.h"
#include "modules/Zonq/PlayState.h"
#include "modules/Zonq/Zonq.h"
#include "platform/sound/Sound.h"

namespace {

using bench::ProcessCpuMs;
using bench::ThreadCpuMs;

double WallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Space held for one pass of the loop: the input that starts serving.
void TapSpace(Common::MainLoop& loop) {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = SDLK_SPACE;
        SDL_PushEvent(&e);
        loop.Pass();
    }
}

struct Stats {
    double mean = 0, median = 0, p95 = 0;
};

Stats Summarise(std::vector<double> v) {
    Stats s;
    if (v.empty()) return s;
    for (double x : v) s.mean += x;
    s.mean /= double(v.size());
    std::sort(v.begin(), v.end());
    s.median = v[v.size() / 2];
    s.p95 = v[std::min(v.size() - 1, v.size() * 95 / 100)];
    return s;
}

// Resident set size of this process, from /proc/self/status, in MiB.
double ResidentMiB() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1.0;
    char line[256];
    double kib = -1.0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kib = std::atof(line + 6);
    std::fclose(f);
    return kib / 1024.0;
}

// Where the resident memory is, from /proc/self/smaps: each mapping's
// resident size added to its kind. Then the C library's heap (all arenas:
// bytes in use and free inside it) and its blocks mapped on their own.
void PrintMemoryKinds(const char* when) {
    FILE* f = std::fopen("/proc/self/smaps", "r");
    if (!f) return;
    enum { kLLVM, kDriver, kLibraries, kHeap, kShared, kAnonymous, kKinds };
    static const char* const names[kKinds] = {"libLLVM code", "GL driver (swrast_dri)", "other libraries and program",
                                              "C heap", "X shared image", "anonymous mappings"};
    double kib[kKinds] = {};
    int kind = kAnonymous;
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        unsigned long long start, end;
        char perms[8];
        int consumed = 0;
        if (std::sscanf(line, "%llx-%llx %7s %*s %*s %*s%n", &start, &end, perms, &consumed) == 3 && consumed > 0) {
            std::string name(line + consumed);
            name.erase(0, name.find_first_not_of(" \t"));
            while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
            if (name.find("libLLVM") != std::string::npos) kind = kLLVM;
            else if (name.find("_dri.so") != std::string::npos) kind = kDriver;
            else if (name == "[heap]") kind = kHeap;
            else if (name.find("SYSV") != std::string::npos) kind = kShared;
            else if (name.empty() || name[0] == '[') kind = kAnonymous;
            else kind = kLibraries;
            continue;
        }
        if (std::strncmp(line, "Rss:", 4) == 0) kib[kind] += std::atof(line + 4);
    }
    std::fclose(f);
    std::printf("resident memory %s, by kind:", when);
    for (int k = 0; k < kKinds; ++k) std::printf("%s %s %.1f", k ? "," : "", names[k], kib[k] / 1024.0);
    struct mallinfo2 m = mallinfo2();
    std::printf(" MiB\n  C heap: %.1f MiB in use, %.1f MiB free inside it; %zu blocks of %.1f MiB mapped on their own\n",
                double(m.uordblks) / 1048576.0, double(m.fordblks) / 1048576.0, m.hblks, double(m.hblkhd) / 1048576.0);
}

// Passes until the running module has had its LoadComplete (or a limit).
bool PassUntilLoaded(Common::MainLoop& loop) {
    for (int i = 0; i < 5000 && loop.IsLoadCompletePending(); ++i) loop.Pass();
    return !loop.IsLoadCompletePending();
}

// One module driven through the selector with no input: switched to, loaded,
// then `frames` paced passes. Prints its rate and where the selector ended.
void ModuleLine(Common::MainLoop& loop, int id, int frames) {
    using namespace Main::SelectGame;
    SelectNextGame(Game(id));
    loop.NextGame();
    double t0 = WallSeconds();
    bool loaded = PassUntilLoaded(loop);
    double loadSeconds = WallSeconds() - t0;
    int left = -1;
    double start = WallSeconds();
    int n = 0;
    for (; n < frames; ++n) {
        loop.Pass();
        if (left < 0 && GetCurrentGame() != Game(id)) left = n;
    }
    double fps = double(n) / (WallSeconds() - start);
    const brisvel::RenderStats* stats = brisvel::Render_GetLastFrameStats();
    char what[128];
    if (!loaded)
        std::snprintf(what, sizeof what, "never finished loading");
    else if (left >= 0)
        std::snprintf(what, sizeof what, "left for %s after %d frames", GameName(GetCurrentGame()), left);
    else
        std::snprintf(what, sizeof what, "running (loaded in %.2f s), last frame %u draw calls, %u triangles",
                      loadSeconds, stats->drawCalls, stats->triangles);
    std::printf("%d %-12s paced %6.1f fps  %s\n", id, GameName(id), fps, what);
}

// The program's host with its BeginFrame timed: the present of the last frame
// as the paced loop reaches it (after its frame wait, while the unpaced run
// reaches it straight after drawing).
class TimedHost : public Program::ProgramLoopHost {
public:
    bool BeginFrame() override {
        double t0 = WallSeconds();
        bool began = Program::ProgramLoopHost::BeginFrame();
        if (timing) samples.push_back((WallSeconds() - t0) * 1e3);
        return began;
    }
    bool timing = false;
    std::vector<double> samples;
};

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 600;
    const int moduleFrames = argc > 2 ? std::max(10, std::atoi(argv[2])) : 300;
    const int memoryFrames = argc > 3 ? std::max(1000, std::atoi(argv[3])) : 5000;
    if (access("data/package.toc", R_OK) != 0) {
        std::fprintf(stderr, "bench_zonq: run it from the build folder (no data/package.toc here)\n");
        return 2;
    }
    // The mix is made but not played: the figures are the game's, not the sound card's.
    sound::SetDefaultOutput(sound::kOutputOffline);

    Program::CommandLine options;
    options.screenType = Program::kScreenWindowed;
    options.windowWidth = 1920;
    options.windowHeight = 1080;
    Program::Start(options);
    TimedHost host;
    Common::MainLoop loop(&host);
    loop.Start();
    if (!PassUntilLoaded(loop)) {
        std::fprintf(stderr, "bench_zonq: the module never finished loading\n");
        return 1;
    }
    if (Main::SelectGame::GetCurrentGame() != Main::SelectGame::Zonq) {
        std::fprintf(stderr, "bench_zonq: the program did not boot into Zonq\n");
        return 1;
    }
    // Past the opening, then serve.
    for (int i = 0; i < 150; ++i) loop.Pass();
    TapSpace(loop);
    double residentStart = ResidentMiB();
    PrintMemoryKinds("at the start of play");
    std::fflush(stdout);

    // Unpaced: the loop's own steps without its frame wait.
    std::vector<double> update, draw, begin, whole;
    double start = WallSeconds();
    double processStart = ProcessCpuMs();
    for (int i = 0; i < frames; ++i) {
        double w0 = WallSeconds();
        host.UpdateServices();
        double c0 = ThreadCpuMs();
        Main::SelectGame::Update();
        double c1 = ThreadCpuMs();
        double b0 = WallSeconds();
        if (!host.BeginFrame()) continue;
        begin.push_back((WallSeconds() - b0) * 1e3);
        if (host.BeginOffscreen()) {
            double c2 = ThreadCpuMs();
            Main::SelectGame::Draw();
            draw.push_back(ThreadCpuMs() - c2);
        }
        host.Present();
        update.push_back(c1 - c0);
        whole.push_back((WallSeconds() - w0) * 1e3);
    }
    double unpacedFps = double(whole.size()) / (WallSeconds() - start);
    double processPerFrame = (ProcessCpuMs() - processStart) / double(whole.size() ? whole.size() : 1);

    // Paced: the main loop as the program runs it.
    start = WallSeconds();
    host.timing = true;
    std::vector<double> pass;
    for (int i = 0; i < frames; ++i) {
        double p0 = WallSeconds();
        loop.Pass();
        pass.push_back((WallSeconds() - p0) * 1e3);
    }
    host.timing = false;
    double pacedFps = double(frames) / (WallSeconds() - start);

    // Resident memory over a long run of play (5,000 paced frames, 80 s).
    std::vector<double> resident;
    for (int i = 0; i < memoryFrames; ++i) {
        loop.Pass();
        if ((i + 1) % 1000 == 0) resident.push_back(ResidentMiB());
    }

    Stats u = Summarise(update), d = Summarise(draw), b = Summarise(begin), f = Summarise(whole);
    std::printf("Zonq at 1920x1080, %d frames per run, renderer: %s\n", frames,
                SDL_GL_GetCurrentContext() ? reinterpret_cast<const char*>(glGetString(GL_RENDERER)) : "none");
    std::printf("%-34s %10s %10s %10s\n", "", "mean", "median", "p95");
    std::printf("%-34s %10.3f %10.3f %10.3f\n", "Update, main-thread CPU ms", u.mean, u.median, u.p95);
    std::printf("%-34s %10.3f %10.3f %10.3f\n", "Draw (queueing), main-thread CPU ms", d.mean, d.median, d.p95);
    std::printf("%-34s %10.3f %10.3f %10.3f\n", "BeginFrame, wall ms", b.mean, b.median, b.p95);
    std::printf("%-34s %10.3f %10.3f %10.3f\n", "whole frame unpaced, wall ms", f.mean, f.median, f.p95);
    Stats pb = Summarise(host.samples);
    std::printf("%-34s %10.3f %10.3f %10.3f\n", "BeginFrame in the paced run, wall ms", pb.mean, pb.median, pb.p95);
    Stats pp = Summarise(pass);
    std::printf("%-34s %10.3f %10.3f %10.3f\n", "paced pass of the loop, wall ms", pp.mean, pp.median, pp.p95);
    std::printf("frames per second: unpaced %.1f, paced by the main loop %.1f\n", unpacedFps, pacedFps);
    std::printf("CPU time of all threads per unpaced frame: %.2f ms\n", processPerFrame);
    if (Zonq::PlayState* play = Zonq::GetModuleState().GetPlayState())
        std::printf("ball served: %s; score after the runs %d : %d\n", play->InputSeen() ? "yes" : "no",
                    play->GetScore(0), play->GetScore(1));
    std::printf("resident memory: %.1f MiB at the start of play, after 1000..%d frames:", residentStart, memoryFrames);
    for (double r : resident) std::printf(" %.1f", r);
    std::printf(" MiB\n");
    PrintMemoryKinds("after the long run");

    // Every module id, driven through the selector with no input.
    std::printf("modules through the selector, no input, %d paced frames each:\n", moduleFrames);
    std::fflush(stdout);
    for (int id = 0; id < Main::SelectGame::kGameCount; ++id) {
        ModuleLine(loop, id, moduleFrames);
        std::fflush(stdout);
    }

    brisvel::Kernel_Shutdown(0);
    loop.Pass();
    return Program::Stop();
}
