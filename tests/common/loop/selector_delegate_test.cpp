// The selector's dispatch table and the program's system delegate: nested
// pauses counted across focus and overlay events, quit, safe area.
#include <gtest/gtest.h>

#include <vector>

#include "Launcher.h"
#include "Program.h"
#include "SelectGame.h"
#include "Sound.h"
#include "brisvel/kernel/Kernel.h"
#include "games/Drossifax/Drossifax.h"
#include "games/Pennet/Pennet.h"
#include "games/Skelvanti/Skelvanti.h"
#include "games/Tamblo/Tamblo.h"
#include "menu/Menu.h"
#include "modules/Cracktro/Cracktro.h"
#include "modules/Logos/Logos.h"
#include "modules/SecretGame/SecretGame.h"
#include "modules/Zonq/Zonq.h"
#include "platform/sound/Sound.h"

using namespace Main;

// Row mirrors each function slot of a selector entry. Each row lists one game's expected
// functions, with nullptr where that module supplies none.
TEST(SelectorTable, EveryModuleReachesItsOwnEntryFunctions) {
    typedef SelectGame::Module M;
    struct Row {
        SelectGame::Game id;
        void (*end)();
        bool (*update)();
        void (*draw)();
        void (*loadComplete)();
        void (*systemPause)(bool);
        void (*safeAreaUpdate)();
        bool (*shouldRedraw)();
        const char* (*shaderPath)();
        void (*setShaderParams)(brisvel::RenderScene*);
    };
    const Row rows[] = {
        {SelectGame::Drossifax, Drossifax::End, Drossifax::Update, Drossifax::Draw, nullptr, Drossifax::SystemPause,
         nullptr, nullptr, nullptr, nullptr},
        {SelectGame::Pennet, Pennet::End, Pennet::Update, Pennet::Draw, Pennet::LoadComplete, Pennet::SystemPause,
         nullptr, nullptr, nullptr, nullptr},
        {SelectGame::Skelvanti, Skelvanti::End, Skelvanti::Update, Skelvanti::Draw, Skelvanti::LoadComplete,
         Skelvanti::SystemPause, nullptr, Skelvanti::ShouldRedraw, nullptr, nullptr},
        {SelectGame::Tamblo, Tamblo::End, Tamblo::Update, Tamblo::Draw, nullptr, Tamblo::SystemPause,
         Tamblo::SafeAreaUpdate, nullptr, nullptr, nullptr},
        {SelectGame::Menu, Menu::End, Menu::Update, Menu::Draw, nullptr, nullptr, Menu::SafeAreaUpdate, nullptr,
         nullptr, nullptr},
        {SelectGame::Launcher, Launcher::End, Launcher::Update, Launcher::Draw, nullptr, nullptr, nullptr, nullptr,
         nullptr, nullptr},
        {SelectGame::SecretGame, SecretGame::End, SecretGame::Update, SecretGame::Draw, nullptr,
         SecretGame::SystemPause, nullptr, nullptr, SecretGame::ShaderPath, SecretGame::SetShaderParams},
        {SelectGame::Zonq, Zonq::End, Zonq::Update, Zonq::Draw, Zonq::LoadComplete, Zonq::SystemPause, nullptr,
         nullptr, Zonq::ShaderPath, Zonq::SetShaderParams},
        {SelectGame::Cracktro, Cracktro::End, Cracktro::Update, Cracktro::Draw, Cracktro::LoadComplete, nullptr,
         nullptr, nullptr, nullptr, nullptr},
        {SelectGame::Logos, Logos::End, Logos::Update, Logos::Draw, Logos::LoadComplete, nullptr, nullptr, nullptr,
         nullptr, nullptr},
    };
    // The row count must equal kGameCount, so adding a game without a row here fails this check.
    ASSERT_EQ(sizeof rows / sizeof rows[0], size_t(SelectGame::kGameCount));
    for (const Row& r : rows) {
        const M& m = SelectGame::GetModule(r.id);
        // SCOPED_TRACE adds the game's name to any failure in this iteration.
        SCOPED_TRACE(SelectGame::GameName(r.id));
        // begin is only checked for being set in the loop. Two begin functions are compared
        // exactly after it.
        EXPECT_NE(m.begin, nullptr);
        EXPECT_EQ(m.end, r.end);
        EXPECT_EQ(m.update, r.update);
        EXPECT_EQ(m.draw, r.draw);
        EXPECT_EQ(m.loadComplete, r.loadComplete);
        EXPECT_EQ(m.systemPause, r.systemPause);
        EXPECT_EQ(m.safeAreaUpdate, r.safeAreaUpdate);
        EXPECT_EQ(m.shouldRedraw, r.shouldRedraw);
        EXPECT_EQ(m.shaderPath, r.shaderPath);
        EXPECT_EQ(m.setShaderParams, r.setShaderParams);
    }
    EXPECT_EQ(SelectGame::GetModule(SelectGame::Zonq).begin, Zonq::Begin);
    EXPECT_EQ(SelectGame::GetModule(SelectGame::Menu).begin, Menu::Begin);
    EXPECT_STREQ(Zonq::ShaderPath(), "Shaders/zonq.qzshader");
    EXPECT_STREQ(SecretGame::ShaderPath(), "Shaders/bloom.qzshader");
}

namespace {

// The log records the order of systemPause calls.
std::vector<int> sPauses;  // 1 paused, 0 resumed
int sSafeAreaUpdates = 0;
void RecordPause(bool paused) { sPauses.push_back(paused ? 1 : 0); }
void RecordSafeArea() { ++sSafeAreaUpdates; }

class DelegateTest : public ::testing::Test {
protected:
    // SetUp replaces only Zonq's pause and safe-area hooks with recorders and keeps the rest of
    // its entry. The tests expect the delegate to reach these hooks with no selection beyond
    // Reset.
    void SetUp() override {
        brisvel::Kernel_Begin(brisvel::KernelConfig());
        SelectGame::Reset();
        SelectGame::Module m = SelectGame::GetModule(SelectGame::Zonq);
        m.systemPause = RecordPause;
        m.safeAreaUpdate = RecordSafeArea;
        saved = SelectGame::SetModule(SelectGame::Zonq, m);
        sPauses.clear();
        sSafeAreaUpdates = 0;
    }
    void TearDown() override {
        SelectGame::SetModule(SelectGame::Zonq, saved);
        brisvel::Kernel_End();
    }
    SelectGame::Module saved{};
    // A new delegate is built for each test, so its pause count starts at zero.
    Program::WindowsSystemDelegate delegate;
};

}  // namespace

TEST_F(DelegateTest, FocusAndOverlayPausesNestAndCountTogether) {
    delegate.applicationWillLoseFocus();
    delegate.applicationWillLoseFocus();
    // Two losses give a single pause call. The first gain only lowers the count, and the resume
    // comes when the count returns to zero.
    EXPECT_EQ(sPauses, std::vector<int>{1}) << "paused on the first loss only";
    delegate.applicationDidGainFocus();
    EXPECT_EQ(sPauses, std::vector<int>{1});
    delegate.applicationDidGainFocus();
    EXPECT_EQ(sPauses, (std::vector<int>{1, 0})) << "resumed when the last is undone";

    sPauses.clear();
    // The overlay and focus share one count, so closing the overlay while the focus is still away
    // keeps the module paused.
    delegate.overlayDidActivate();
    delegate.applicationWillLoseFocus();
    delegate.overlayDidDeactivate();
    EXPECT_EQ(sPauses, std::vector<int>{1});
    delegate.applicationDidGainFocus();
    EXPECT_EQ(sPauses, (std::vector<int>{1, 0}));
    EXPECT_EQ(delegate.getPauseCount(), 0);
}

TEST_F(DelegateTest, ResumeWithoutPauseIsIgnoredSoTheNextLossStillPauses) {
    // The window system reports a gained focus at start, with no loss before it.
    delegate.applicationDidGainFocus();
    delegate.overlayDidDeactivate();
    EXPECT_EQ(delegate.getPauseCount(), 0);
    EXPECT_TRUE(sPauses.empty());
    delegate.applicationWillLoseFocus();
    EXPECT_EQ(sPauses, std::vector<int>{1});
    delegate.applicationDidGainFocus();
    EXPECT_EQ(sPauses, (std::vector<int>{1, 0}));
}

TEST_F(DelegateTest, PausesDuckTheSoundEvenForAModuleWithoutAPauseOfItsOwn) {
    // The offline output lets the sound system run in the test without a real device.
    sound::SetDefaultOutput(sound::kOutputOffline);
    Common::Sound::Init(true);
    SelectGame::SelectNextGame(SelectGame::Cracktro);
    // Cracktro becomes the current module, and its entry has no systemPause.
    SelectGame::GotoNextGame();
    ASSERT_EQ(SelectGame::GetModule(SelectGame::Cracktro).systemPause, nullptr);
    // Thirty sound updates give the master volume time to move toward its target, and the lambda
    // returns the volume reached.
    auto settle = [] {
        for (int frame = 0; frame < 30; ++frame) Common::Sound::Update();
        return Common::Sound::GetMasterVolume();
    };
    EXPECT_FLOAT_EQ(settle(), 1.0f);
    delegate.applicationWillLoseFocus();
    EXPECT_LT(settle(), 0.3f) << "ducked while the focus is away";
    delegate.overlayDidActivate();
    delegate.applicationDidGainFocus();
    EXPECT_LT(settle(), 0.3f) << "still ducked while the overlay is open";
    delegate.overlayDidDeactivate();
    EXPECT_FLOAT_EQ(settle(), 1.0f);
    // The recorders sit on Zonq, so no pause call should reach them while Cracktro runs.
    EXPECT_TRUE(sPauses.empty()) << "Zonq was not running";
    // Sound, the default output and the selector are all put back so that later tests start from
    // their defaults.
    Common::Sound::Shutdown();
    sound::SetDefaultOutput(sound::kOutputAuto);
    SelectGame::Reset();
}

TEST_F(DelegateTest, QuitShutsTheKernelDownWithCodeZeroAndSafeAreaReachesTheModule) {
    // The delegate forwards the safe-area change to the current module's hook.
    delegate.safeAreaUpdate();
    EXPECT_EQ(sSafeAreaUpdates, 1);
    EXPECT_FALSE(brisvel::Kernel_HasShutdown());
    // requestQuit is expected to shut the kernel down with exit code 0.
    delegate.requestQuit();
    EXPECT_TRUE(brisvel::Kernel_HasShutdown());
    EXPECT_EQ(brisvel::Kernel_GetExitCode(), 0);
}

TEST(PresentationRect, FillsTheDisplayWidthAtSixteenByNine) {
    // The rectangle is always as wide as the display, with height = width * 9 / 16 and y =
    // (display height - height) / 2. So 1920x1200 gives a height of 1080 at y = 60, and 2560x1080
    // gives a height of 1440 at y = -180, overflowing the display top and bottom.
    struct Case {
        int w, h;
        float y, height;
    } cases[] = {{1920, 1080, 0, 1080}, {1280, 720, 0, 720}, {1920, 1200, 60, 1080}, {2560, 1080, -180, 1440},
                 {1024, 768, 96, 576}};
    for (const Case& c : cases) {
        TextureDraw::Rectangle r = Program::PresentationRect(c.w, c.h);
        EXPECT_FLOAT_EQ(r.x, 0.0f) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(r.y, c.y) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(r.width, float(c.w)) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(r.height, c.height) << c.w << "x" << c.h;
    }
}
