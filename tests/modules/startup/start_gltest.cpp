// Every module starts on the generated data: for each module id, the program
// starts as its entry does (fresh per-user folder, no pads, no mice), the
// selector begins that module on the real main loop, 300 frames run on the
// test clock with nothing pressed, and the program stops. A file that no
// manifest made, a resource that failed to load, a panic or a sanitizer
// report fails the module; the last frame is kept, at half size, as
// "<module>_start.png".
//
// Each module runs in a child process of its own, so that a module that
// panics or corrupts memory fails alone and leaves the other modules' runs
// (and their static state) untouched.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "FakeMice.h"
#include "GlTestSupport.h"
#include "MainLoop.h"
#include "Program.h"
#include "SelectGame.h"
#include "TestSupport.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/kernel/Time.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderDevice.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"
#include "brisvel/render/dx9/RenderTargetDX9.h"
#include "platform/mice/ManyMouse.h"
#include "platform/sound/Sound.h"

extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

using namespace brisvel;
using Main::SelectGame::Game;

namespace {

const int kFrames = 300;
// Wall-clock seconds the loading screen may take before the module must have
// loaded: the reads are real file reads, slow on a loaded machine, so the
// bound is time, not a count of passes (which a fast loop uses up at once).
const double kMaxLoadingSeconds = 90.0;
// Wall-clock seconds a module's whole run may take.
const unsigned kTimeLimitSeconds = 180;

// The program's own host, drawing the module only on every tenth frame and on
// the last ones: the loop still updates the module on every pass and presents
// every frame, but software GL spends far less time on a canvas nobody looks at.
class StartHost : public Program::ProgramLoopHost {
public:
    enum { kDrawEvery = 10 };
    bool BeginFrame() override {
        ++frame;
        return ProgramLoopHost::BeginFrame();
    }
    bool BeginOffscreen() override { return drawing() && ProgramLoopHost::BeginOffscreen(); }
    // A frame not drawn only ends the render frame.
    void Present() override {
        if (drawing()) ProgramLoopHost::Present();
        else Render_EndFrame();
    }
    bool drawAll = false;

private:
    bool drawing() const { return drawAll || frame % kDrawEvery == 0; }
    long frame = 0;
};

// The canvas at half size (each pixel the mean of four), opaque.
std::vector<u32> HalfSize(const std::vector<u32>& pixels, int w, int h, long* lit) {
    std::vector<u32> out;
    out.reserve(size_t(w / 2) * size_t(h / 2));
    for (int y = 0; y + 1 < h; y += 2)
        for (int x = 0; x + 1 < w; x += 2) {
            u32 sum[3] = {0, 0, 0};
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    u32 p = pixels[size_t(y + dy) * size_t(w) + size_t(x + dx)];
                    *lit += (p & 0xFFFFFF) != 0;
                    for (int c = 0; c < 3; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
                }
            out.push_back(0xFF000000u | ((sum[2] / 4) << 16) | ((sum[1] / 4) << 8) | (sum[0] / 4));
        }
    return out;
}

// Every read of the clock moves it on by 1 ms: the loop's 16 ms frame wait
// ends after a few reads, and a frame lasts a little over 16 ms.
i64 sNow = 0;
i64 Clock() { return sNow += 1000; }

// Log lines that mean a file the program asked for was not made, or a file did not load.
const char* const kFailureLines[] = {
    "could not find", "not found", "failed to load", "FMOD error", "Fatal error", "did not finish loading",
    "is not a sprite sheet", "is not a font", "invalid font", "too short for a sheet",
};

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void Append(const std::string& path, const std::string& text) {
    if (FILE* f = std::fopen(path.c_str(), "ab")) {
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
}

// Keeps every library loaded now (the GL driver among them) in memory for the
// rest of the child's life. Stopping the program quits SDL's video, which
// unloads the GL driver; its own allocations would then show up in the leak
// check as leaks of an unknown module, which no suppression can name.
void PinLoadedLibraries() {
    dl_iterate_phdr(
        [](struct dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0]) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

// The child's run of one module. Problems go to `report` (one per line); the
// return value is the child's exit status.
int RunModule(Game game, const std::string& report) {
    const std::string name = Lower(Main::SelectGame::GameName(game));
    testsupport::DataWorkingDirectory data;
    if (!data.HasData()) {
        Append(report, "no generated data\n");
        return 1;
    }
    Time_SetSource(Clock);
    sNow = 1000000;
    sound::SetDefaultOutput(sound::kOutputOffline);
    testsupport::FakeMice::Reset(0);
    ManyMouse_SetDeviceSource(testsupport::FakeMice::Source());

    StartHost host;
    Common::MainLoop* loop = nullptr;
    long lit = 0;
    std::string message;
    bool panicked = testsupport::CatchPanic(
        [&] {
            Main::SelectGame::Reset();
            Main::SelectGame::SelectNextGame(game);
            Main::SelectGame::GotoNextGame();
            Program::CommandLine options;
            options.screenType = Program::kScreenWindowed;
            options.windowWidth = 480;
            options.windowHeight = 270;
            Program::Start(options);
            PinLoadedLibraries();
            loop = new Common::MainLoop(&host);
            loop->Start();
            const auto loadStart = std::chrono::steady_clock::now();
            while (loop->IsLoadCompletePending() && !Kernel_HasShutdown() &&
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - loadStart).count() <
                       kMaxLoadingSeconds) {
                loop->Pass();
                std::this_thread::yield();
            }
            if (loop->IsLoadCompletePending()) Append(report, "the module never finished loading\n");
            for (int i = 0; i < kFrames; ++i) {
                host.drawAll = i >= kFrames - 2;
                if (!loop->Pass()) {
                    Append(report, "the program shut down after " + std::to_string(i) + " frames\n");
                    break;
                }
            }

            RenderTargetDX9* canvas = static_cast<RenderTargetDX9*>(Program::GetIntermediateTarget());
            RenderDeviceWinDX9* device = static_cast<RenderDeviceWinDX9*>(gRenderDevice);
            if (canvas && device) {
                const int w = Program::kCanvasWidth, h = Program::kCanvasHeight;
                std::vector<u32> half =
                    HalfSize(testsupport::ReadPixels(device->getDevice(), canvas->getSurface(), w, h), w, h, &lit);
                if (!testsupport::SaveScreenshot("startup", name + "_start.png", half, w / 2, h / 2))
                    Append(report, "the screenshot could not be written\n");
            } else {
                Append(report, "no canvas to read\n");
            }

            Kernel_Shutdown(0);
            if (loop->Pass()) Append(report, "the loop went on after the shutdown\n");
            int code = Program::Stop();
            if (code != 0) Append(report, "the program stopped with code " + std::to_string(code) + "\n");
        },
        &message);
    if (panicked) Append(report, "panic: " + message + "\n");
    delete loop;
    Append(report, "lit " + std::to_string(lit) + "\n");
    ManyMouse_SetDeviceSource(nullptr);
    Time_SetSource(nullptr);
    if (panicked) return 2;
    // Leaks are reported here, since the child leaves without the exit handlers
    // (they belong to the parent's test run).
    if (__lsan_do_recoverable_leak_check && __lsan_do_recoverable_leak_check()) {
        Append(report, "leaks reported by the sanitizer\n");
        return 3;
    }
    return 0;
}

class ModuleStart : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(ModuleStart, RunsThreeHundredFramesOnTheGeneratedData) {
    const Game game = Game(GetParam());
    const std::string name = Lower(Main::SelectGame::GameName(game));
    const std::string home = testsupport::MakeTempDir(("start-" + name).c_str());
    const std::string report = home + "/report.txt";
    if (testsupport::ReadFile(testsupport::DataDir() + "/package.toc").empty())
        GTEST_SKIP() << "no generated data at " << testsupport::DataDir();
    std::fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0) << "fork failed";
    if (child == 0) {
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        alarm(kTimeLimitSeconds);  // a module that hangs ends by SIGALRM
        int status = RunModule(game, report);
        std::fflush(nullptr);
        _exit(status);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string problems = testsupport::ReadFile(report);
    ASSERT_TRUE(WIFEXITED(status)) << name << " ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0)
                                   << "\n" << problems;
    EXPECT_EQ(WEXITSTATUS(status), 0) << name << " (a sanitizer report, a panic or a leak)\n" << problems;

    std::istringstream lines(problems);
    long lit = -1;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("lit ", 0) == 0) lit = std::atol(line.c_str() + 4);
        else ADD_FAILURE() << name << ": " << line;
    }
    EXPECT_GE(lit, 0) << name << ": the run did not finish";

    const std::string log = testsupport::ReadFile(home + "/velmorack/log.txt");
    EXPECT_FALSE(log.empty()) << name << ": no log written";
    std::istringstream logLines(log);
    for (std::string line; std::getline(logLines, line);) {
        for (const char* failure : kFailureLines) {
            if (line.find(failure) != std::string::npos) {
                ADD_FAILURE() << name << ": " << line;
                break;
            }
        }
    }

    if (game == Main::SelectGame::Zonq) {
        EXPECT_GT(lit, 10000) << "the bats and the ball are drawn";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryModule, ModuleStart, ::testing::Range(0, int(Main::SelectGame::kGameCount)),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(Main::SelectGame::GameName(info.param));
                         });
