/*
 * Drives the launcher through the kernel's event dispatch. Key posts one key-down or key-up event.
 * Tap wraps one Launcher::Update between a press and its release, and returns what the pass that
 * saw the key held reported. The test starts the kernel, resets the game selector, begins the
 * launcher, then checks that the selection wraps and that confirming stages the chosen module.
 */
#include <gtest/gtest.h>

#include "Launcher.h"
#include "Save.h"
#include "SelectGame.h"
#include "brisvel/input/InputEvents.h"
#include "brisvel/kernel/Event.h"
#include "brisvel/kernel/Kernel.h"

namespace {

void Key(bool down, brisvel::u32 key) {
    brisvel::KeyEvent e;
    e.type = down ? brisvel::kInputEventKeyDown : brisvel::kInputEventKeyUp;
    e.key = key;
    brisvel::Event_DispatchEvent(&e);
}

// One launcher pass with a key tapped before it.
bool Tap(brisvel::u32 key) {
    Key(true, key);
    // The release and the second Update complete the tap before the next one, and the pass made
    // while the key is held is the one whose result is returned.
    bool result = Launcher::Update();
    Key(false, key);
    Launcher::Update();
    return result;
}

}  // namespace

TEST(Launcher, ArrowsWrapAndConfirmChoosesTheNextModule) {
    brisvel::KernelConfig config;
    config.gamepadPollInterval = 0.0f;
    brisvel::Kernel_Begin(config);
    Main::SelectGame::Reset();
    Launcher::Begin();
    EXPECT_EQ(Launcher::getGame(), 1);
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(Launcher::Update()) << "input is ignored for ten passes";

    Tap(38);  // up
    EXPECT_EQ(Launcher::getGame(), 0);
    Tap(38);
    EXPECT_EQ(Launcher::getGame(), 9) << "up from 0 wraps to 9";
    Tap(40);  // down
    EXPECT_EQ(Launcher::getGame(), 0) << "down from 9 wraps to 0";

    ASSERT_TRUE(Common::Save::HasLoaded()) << "the save record holds its defaults from the start";
    // Tapping 13 confirms the selection 0 reached above, which stages Drossifax as the next
    // module.
    EXPECT_TRUE(Tap(13));
    EXPECT_EQ(Main::SelectGame::GetNextGame(), Main::SelectGame::Drossifax);
    EXPECT_TRUE(Launcher::Update()) << "the launcher stays ready to leave until it begins again";
    Launcher::End();
    // Beginning again clears the ready-to-leave state, so the first pass afterwards returns false.
    Launcher::Begin();
    EXPECT_FALSE(Launcher::Update());
    Main::SelectGame::Reset();

    Launcher::End();
    brisvel::Kernel_End();
}
