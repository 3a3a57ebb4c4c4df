// Zonq's cost per frame on this machine: the program started as its entry
// starts it (a 1920x1080 window, the generated data), a match served and played
// by itself, and for each frame the main thread's CPU time in the module's
// Update and Draw, then the whole frame's rate unpaced (as fast as the GL
// driver presents) and paced by the main loop (its 16 ms frame interval).
//
// Also: the resident memory at the start of play and after 5,000 paced frames;
// for every module id of the selector, its paced frame rate when it is driven
// through the selector with no input (what each module does today), with the
// CPU time of all threads per frame, paced and unpaced; and the same figures
// in play: Drossifax 2v2 on its biggest arena, SecretGame in the middle of a
// point, Skelvanti on arena 4 with four players, Pennet with seven seats.
//
//   bench_zonq [frames per run, default 600] [frames per module, default 300]
//              [frames of the memory run, default 5000] [sections, default all]
//
// Sections, joined by commas: "zonq" (Zonq's runs and the memory run),
// "modules" (every module with no input; "modules=6" only module 6), "play"
// (the games in play; "play=SecretGame" only the lines that start with that).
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
#include "Save.h"
#include "Session.h"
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

// Unpaced passes of the loop's own steps without its frame wait: the wall
// time of each and the CPU time of all threads per frame.
struct Unpaced {
    Stats wall;
    double cpuPerFrame = 0;
};
Unpaced RunUnpaced(Program::ProgramLoopHost& host, int frames) {
    std::vector<double> wall;
    double cpu0 = ProcessCpuMs();
    for (int i = 0; i < frames; ++i) {
        double w0 = WallSeconds();
        host.UpdateServices();
        Main::SelectGame::Update();
        if (!host.BeginFrame()) continue;
        if (host.BeginOffscreen()) Main::SelectGame::Draw();
        host.Present();
        wall.push_back((WallSeconds() - w0) * 1e3);
    }
    Unpaced u;
    u.cpuPerFrame = (ProcessCpuMs() - cpu0) / double(wall.empty() ? 1 : wall.size());
    u.wall = Summarise(wall);
    return u;
}

// Switches the selector to the module and passes until it has loaded; false
// when it never finishes. The load time in *seconds.
bool SwitchTo(Common::MainLoop& loop, int id, double* seconds) {
    Main::SelectGame::SelectNextGame(Main::SelectGame::Game(id));
    loop.NextGame();
    double t0 = WallSeconds();
    bool loaded = PassUntilLoaded(loop);
    *seconds = WallSeconds() - t0;
    return loaded;
}

// `frames` paced passes of the running module, then a tenth as many unpaced
// ones: the paced rate, the CPU time of all threads per paced frame, the
// unpaced frame's median wall time and its CPU time of all threads. *left is
// the pass on which the selector left `id` (-1 when it stayed). A module that
// leaves is rated over its own passes, up to and including the one that left:
// the passes after it belong to the next module and its loading.
void Measure(Common::MainLoop& loop, Program::ProgramLoopHost& host, int id, int frames, int* left, char* out,
             size_t outSize) {
    *left = -1;
    double start = WallSeconds(), leftAt = 0;
    double cpu0 = ProcessCpuMs(), cpuLeft = 0;
    for (int n = 0; n < frames; ++n) {
        loop.Pass();
        if (*left < 0 && Main::SelectGame::GetCurrentGame() != Main::SelectGame::Game(id)) {
            *left = n;
            leftAt = WallSeconds();
            cpuLeft = ProcessCpuMs();
        }
    }
    const int own = *left >= 0 ? *left + 1 : frames;
    double fps = double(own) / ((*left >= 0 ? leftAt : WallSeconds()) - start);
    double cpuPaced = ((*left >= 0 ? cpuLeft : ProcessCpuMs()) - cpu0) / double(own);
    Unpaced u = RunUnpaced(host, std::max(10, frames / 10));
    int n = std::snprintf(out, outSize, "paced %6.1f fps, CPU %5.2f ms/frame", fps, cpuPaced);
    if (*left >= 0)
        std::snprintf(out + n, outSize - size_t(n), "; then %d passes of the next module at %.1f fps", frames - own,
                      double(frames - own) / (WallSeconds() - leftAt));
    else
        std::snprintf(out + n, outSize - size_t(n), "; unpaced median %5.2f ms, CPU %5.2f ms/frame", u.wall.median,
                      u.cpuPerFrame);
}

// One module driven through the selector with no input: switched to, loaded,
// then measured. Prints its figures and where the selector ended.
void ModuleLine(Common::MainLoop& loop, Program::ProgramLoopHost& host, int id, int frames) {
    using namespace Main::SelectGame;
    double loadSeconds = 0;
    bool loaded = SwitchTo(loop, id, &loadSeconds);
    int left = -1;
    char figures[200];
    Measure(loop, host, id, frames, &left, figures, sizeof figures);
    const brisvel::RenderStats* stats = brisvel::Render_GetLastFrameStats();
    char what[128];
    if (!loaded)
        std::snprintf(what, sizeof what, "never finished loading");
    else if (left >= 0)
        std::snprintf(what, sizeof what, "left for %s after %d frames", GameName(GetCurrentGame()), left);
    else
        std::snprintf(what, sizeof what, "running (loaded in %.2f s), last frame %u draw calls, %u triangles",
                      loadSeconds, stats->drawCalls, stats->triangles);
    std::printf("%d %-12s %s  %s\n", id, GameName(id), figures, what);
}

// Virtual game controllers on SDL's virtual joysticks, for the players of the
// runs in play (they stay idle: the games run their own rounds).
std::vector<SDL_Joystick*> gPads;
void AttachPads(int count) {
    for (int i = 0; i < count; ++i) {
        int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
        if (index >= 0)
            if (SDL_Joystick* j = SDL_JoystickOpen(index)) gPads.push_back(j);
    }
    for (int i = 0; i < 4; ++i) brisvel::Kernel_Update();
}

void PushKey(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

// Both shoulder buttons of the first pad, held or let go.
void HoldShoulders(bool down) {
    if (gPads.empty()) return;
    SDL_JoystickSetVirtualButton(gPads[0], SDL_CONTROLLER_BUTTON_LEFTSHOULDER, down ? 1 : 0);
    SDL_JoystickSetVirtualButton(gPads[0], SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, down ? 1 : 0);
}

// Pennet's seven seats: once registration is open, the four pads join with A
// and keyboard seats 5 to 7 are switched on (digit with C) and join (digit with G).
void JoinPennetSeats(Common::MainLoop& loop) {
    for (int i = 0; i < 120; ++i) loop.Pass();
    for (SDL_Joystick* pad : gPads) {
        SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
        for (int i = 0; i < 3; ++i) loop.Pass();
        SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
        for (int i = 0; i < 3; ++i) loop.Pass();
    }
    for (int k = 4; k < 7; ++k) {
        const SDL_Keycode digit = SDL_Keycode(SDLK_1 + k);
        PushKey(digit, true);
        PushKey(SDLK_c, true);
        for (int i = 0; i < 3; ++i) loop.Pass();
        PushKey(SDLK_c, false);
        PushKey(SDLK_g, true);
        for (int i = 0; i < 3; ++i) loop.Pass();
        PushKey(SDLK_g, false);
        PushKey(digit, false);
        for (int i = 0; i < 3; ++i) loop.Pass();
    }
}

// A game in play: the session filled as the menu leaves it, the module loaded,
// `warmup` passes into the round, then measured.
std::string gOnlyPlay;

void InPlayLine(Common::MainLoop& loop, Program::ProgramLoopHost& host, const char* label, int id,
                void (*prepare)(Common::Session::Data*), void (*join)(Common::MainLoop&), int warmup, int frames) {
    if (!gOnlyPlay.empty() && std::strncmp(label, gOnlyPlay.c_str(), gOnlyPlay.size()) != 0) return;
    Common::Session::Init();
    prepare(Common::Session::Get());
    double loadSeconds = 0;
    if (!SwitchTo(loop, id, &loadSeconds)) {
        std::printf("%-40s never finished loading\n", label);
        return;
    }
    if (join) join(loop);
    for (int i = 0; i < warmup; ++i) loop.Pass();
    int left = -1;
    char figures[200];
    Measure(loop, host, id, frames, &left, figures, sizeof figures);
    const brisvel::RenderStats* stats = brisvel::Render_GetLastFrameStats();
    std::printf("%-40s %s  last frame %u draw calls, %u triangles%s\n", label, figures, stats->drawCalls,
                stats->triangles, left >= 0 ? " (left the game during the run)" : "");
}

// Players 0..n-1 on pads 0..n-1, alternating sides, characters 0..2 in turn.
void SeatPlayers(Common::Session::Data* s, int n) {
    for (int i = 0; i < n && i < 4; ++i) {
        s->players[i].side = i % 2 == 0 ? Common::Session::kSideLeft : Common::Session::kSideRight;
        s->players[i].controller = i;
        s->players[i].character = i % 3;
    }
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
    const std::string sections = argc > 4 ? argv[4] : "zonq,modules,play";
    auto wanted = [&sections](const char* name) { return sections.find(name) != std::string::npos; };
    if (size_t at = sections.find("play="); at != std::string::npos)
        gOnlyPlay = sections.substr(at + 5, sections.find(',', at) == std::string::npos ? std::string::npos
                                                                                         : sections.find(',', at) - at - 5);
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
    if (wanted("zonq")) {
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
    }

    // Every module id, driven through the selector with no input.
    if (wanted("modules")) {
        std::printf("modules through the selector, no input, %d paced frames each:\n", moduleFrames);
        std::fflush(stdout);
        const size_t only = sections.find("modules=");
        for (int id = 0; id < Main::SelectGame::kGameCount; ++id) {
            if (only != std::string::npos && std::atoi(sections.c_str() + only + 8) != id) continue;
            ModuleLine(loop, host, id, moduleFrames);
            std::fflush(stdout);
        }
    }

    if (wanted("play")) {
        // The games in play, with four idle pads.
        std::printf("games in play, %d paced frames each after their opening:\n", moduleFrames);
        AttachPads(4);
        InPlayLine(loop, host, "Drossifax 2v2, arena 5 (4400 x 2000)", Main::SelectGame::Drossifax,
                   [](Common::Session::Data* s) {
                       SeatPlayers(s, 4);
                       s->drossifaxArena = 5;
                   },
                   nullptr, 400, moduleFrames);
        std::fflush(stdout);
        InPlayLine(loop, host, "SecretGame, in the middle of a point", Main::SelectGame::SecretGame,
                   [](Common::Session::Data* s) { SeatPlayers(s, 2); }, nullptr, 400, moduleFrames);
        std::fflush(stdout);
        InPlayLine(loop, host, "Skelvanti, arena 4, four players", Main::SelectGame::Skelvanti,
                   [](Common::Session::Data* s) {
                       SeatPlayers(s, 4);
                       s->skelvantiArena = 4;
                       Common::Save::Get()->skelvantiLevel5Unlocked = 1;
                   },
                   nullptr, 400, moduleFrames);
        std::fflush(stdout);
        InPlayLine(loop, host, "Pennet, seven seats", Main::SelectGame::Pennet,
                   [](Common::Session::Data* s) { SeatPlayers(s, 4); }, JoinPennetSeats, 400, moduleFrames);
        std::fflush(stdout);
        // The scroller shows only when both shoulders are held as the module starts.
        InPlayLine(loop, host, "Cracktro, the scroller", Main::SelectGame::Cracktro,
                   [](Common::Session::Data*) { HoldShoulders(true); },
                   [](Common::MainLoop& loop) {
                       for (int i = 0; i < 10; ++i) loop.Pass();
                       HoldShoulders(false);
                   },
                   400, moduleFrames);
        std::fflush(stdout);
    }

    brisvel::Kernel_Shutdown(0);
    loop.Pass();
    return Program::Stop();
}
