// The settings rows and the settings screen: slider steps that survive a
// visit, code entry, the pages of each game with their headings passed over,
// the live music volume, the calibrate button's controller, the hidden Pennet
// page, the record that reaches config.ini and save.dat, and what the sliders
// show for config.ini values out of range or garbled, and damaged files kept
// aside at the start.
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "MenuHarness.h"
#include "menu/settings/Elements.h"
#include "menu/screens/SelectGame.h"
#include "menu/settings/Screen.h"

using namespace menutest;
namespace S = Common::Save;
using Menu::Settings::Slider;

// Every step of every numeric settings row reads back as the same step and
// the same value, however often the screen is entered.
TEST(SettingsSlider, EveryStepOfEveryRowSurvivesRepeatedVisits) {
    for (int row = 0; row < S::kSettingCount; row++) {
        const S::SettingMeta* meta = S::GetMeta(S::Settings(row));
        if (meta->kind != S::kKindNumber) continue;
        float value = 0.0f;
        Slider slider("x", false, &value);
        slider.SetSteps(S::Settings(row));
        int last = slider.unlimited ? slider.count : slider.count - 1;
        for (int i = 0; i <= last; i++) {
            value = slider.ValueAt(i);
            const float start = value;
            for (int visit = 0; visit < 5; visit++) {
                slider.ReloadValue();
                slider.UpdateVisuals(0.016f, false);
            }
            EXPECT_EQ(slider.index, i) << meta->key;
            EXPECT_EQ(value, start) << meta->key << " step " << i;
        }
    }
}

TEST(SettingsSlider, StepsAndUnlimitedFromTheRow) {
    struct Case {
        S::Settings row;
        int count;
        bool unlimited;
        float value;  // a value on a step that truncation would lower
        int index;
    } cases[] = {
        {S::kPennetSuddenDeathTime, 20, false, 10.0f, 19},
        {S::kPennetInvincibilityCharge, 39, false, 14.5f, 27},
        {S::kPennetLivesRespawnTime, 30, false, 16.0f, 15},
        {S::kSkelvantiDuration, 5, false, 1.0f, 0},
        {S::kPennetLives, 9, true, -1.0f, 9},
        {S::kPennetResurrectionAttempts, 5, true, 5.0f, 4},
    };
    for (const Case& c : cases) {
        float value = c.value;
        Slider slider("x", false, &value);
        slider.SetSteps(c.row);
        EXPECT_EQ(slider.count, c.count) << S::GetMeta(c.row)->key;
        EXPECT_EQ(slider.unlimited, c.unlimited);
        slider.ReloadValue();
        EXPECT_EQ(slider.index, c.index) << S::GetMeta(c.row)->key;
        slider.UpdateVisuals(0.016f, false);
        EXPECT_EQ(value, c.value);
    }
}

namespace {

class SettingsScreen : public MenuModule {
protected:
    Menu::Settings::Screen* Settings() {
        return static_cast<Menu::Settings::Screen*>(Mgr()->GetScreen(Menu::kScreenSettings));
    }
    // Opens the menu on the game's page and walks to its options.
    void OpenSettings(Main::SelectGame::Game game) {
        Menu::SetGame(game);
        Open(Menu::kStartGamePage);
        ASSERT_TRUE(RunTo(Menu::kScreenCarousel));
        for (int i = 0; i < 4; i++) Press(SDLK_DOWN);
        if (game == Main::SelectGame::Tamblo) Press(SDLK_UP);
        Press(SDLK_RETURN);
        ASSERT_TRUE(RunTo(Menu::kScreenSettings));
    }
    // Moves the selection down to the row with the id.
    void SelectRow(int id) {
        for (int i = 0; i < 60 && Settings()->GetSelectedId() != id; i++) Press(SDLK_DOWN);
        ASSERT_EQ(Settings()->GetSelectedId(), id);
    }
    std::vector<int> PageIds() {
        std::vector<int> ids;
        for (int i = 0; i < Settings()->GetVisibleCount(); i++) ids.push_back(Settings()->GetVisibleId(i));
        return ids;
    }
};

}  // namespace

TEST_F(SettingsScreen, PagesPerGameAndHeadingsPassedOverBothWays) {
    struct Case {
        Main::SelectGame::Game game;
        std::vector<int> ids;
    } cases[] = {
        {Main::SelectGame::Drossifax, {3, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 51}},
        {Main::SelectGame::Skelvanti, {3, 33, 34, 35, 51}},
        {Main::SelectGame::Tamblo, {1, 3, 36, 37}},
        {Main::SelectGame::Pennet, {4, 6, 12, 13, 14, 19, 24, 32, 50, 51}},
    };
    for (const Case& c : cases) {
        Menu::ResetModule();
        OpenSettings(c.game);
        EXPECT_EQ(PageIds(), c.ids) << c.game;
        std::vector<int> seen;
        for (size_t i = 0; i < c.ids.size(); i++) {
            seen.push_back(Settings()->GetSelectedId());
            Press(SDLK_DOWN);
        }
        for (size_t i = 0; i < c.ids.size(); i++) {
            Press(SDLK_UP);
            seen.push_back(Settings()->GetSelectedId());
        }
        for (int id : seen) EXPECT_TRUE(id != 40 && id != 45) << "a heading was selected";
        EXPECT_EQ(Settings()->GetSelectedId(), c.ids.front());
        EXPECT_LE(Settings()->GetTop(), Settings()->GetSelected());
        End();
    }
}

TEST_F(SettingsScreen, EditsReachTheFilesOnBackAndSelectionSurvivesTheNextVisit) {
    OpenSettings(Main::SelectGame::Drossifax);
    S::Get()->drxScoreLimit2v2 = 9.0f;  // not yet in the screen's copy
    SelectRow(39);
    Press(SDLK_RETURN);  // choose jumps on
    SelectRow(43);
    Press(SDLK_RIGHT);   // 1v1 score limit 3 -> 4
    Press(SDLK_ESCAPE);
    ASSERT_TRUE(RunTo(Menu::kScreenCarousel));
    S::Game expected = Settings()->GetEdited();
    EXPECT_EQ(expected.drxChooseJumps, 1);
    EXPECT_EQ(expected.drxScoreLimit1v1, 4.0f);
    EXPECT_EQ(expected.drxScoreLimit2v2, 5.0f) << "the copy is taken on entry";
    End();

    S::Init();
    S::Load();
    EXPECT_EQ(S::Get()->drxChooseJumps, 1);
    EXPECT_EQ(S::Get()->drxScoreLimit1v1, 4.0f);
    EXPECT_EQ(S::Get()->drxScoreLimit2v2, expected.drxScoreLimit2v2);
    EXPECT_EQ(S::Get()->drossifaxCounter, expected.drossifaxCounter);
}

TEST_F(SettingsScreen, MenuPageMovesTheMusicAtOnceAndLeavesToTheSelection) {
    Menu::SetGame(Main::SelectGame::Menu);
    Open(Menu::kStartGameSelection);
    ASSERT_TRUE(RunTo(Menu::kScreenSelectGame));
    ASSERT_NE(Mgr()->GetScreen(Menu::kScreenSettings), nullptr);
    for (int i = 0; i < Menu::SelectGame::kItemCount; i++) Press(SDLK_UP);
    for (int i = 0; i < Menu::SelectGame::kItemOptions; i++) Press(SDLK_DOWN);
    Frames(60);  // the extras pane slides in
    Press(SDLK_RETURN);
    ASSERT_TRUE(RunTo(Menu::kScreenSettings));
    EXPECT_EQ(PageIds(), (std::vector<int>{0, 2}));
    float before = S::Get()->menuMusicVolume;
    Press(SDLK_LEFT);
    EXPECT_EQ(S::Get()->menuMusicVolume, before - 1.0f) << "mirrored before any save";
    Press(SDLK_ESCAPE);
    EXPECT_EQ(Mgr()->GetTarget(), Menu::kScreenSelectGame);
    End();
}

TEST_F(SettingsScreen, CodeUnlocksTheHiddenPennetPageAndSavesIt) {
    OpenSettings(Main::SelectGame::Pennet);
    SelectRow(Menu::Settings::Screen::kIdCode);
    const int digits[4] = {8, 5, 2, 9};
    for (int d = 0; d < 4; d++) {
        if (d > 0) Press(SDLK_RIGHT);
        for (int k = 0; k < digits[d]; k++) Press(SDLK_RETURN);
    }
    EXPECT_EQ(Snd()->PlayCount(Menu::kSfxSecret), 1);
    ASSERT_TRUE(RunTo(Menu::kScreenSettings));
    EXPECT_TRUE(Settings()->GetSecretAtEntry());
    EXPECT_EQ(Settings()->GetSelected(), 0);
    EXPECT_EQ(S::Get()->pennet.secretPassword, 1) << "saved before reopening";
    std::vector<int> longPage = {4, 7};
    for (int id = 12; id <= 32; id++) longPage.push_back(id);
    longPage.push_back(51);
    EXPECT_EQ(PageIds(), longPage);
    End();
}

TEST_F(SettingsScreen, DisabledRowsFollowDualShocksConductorAndUnlimitedLives) {
    S::Init();
    S::Get()->pennet.secretPassword = 1;
    S::Get()->pennet.lives = -1.0f;
    S::Save();
    OpenSettings(Main::SelectGame::Pennet);
    using E = Menu::Settings::Element;
    auto state = [&](int id) { return Settings()->GetElement(id)->state; };
    EXPECT_EQ(state(20), E::kDisabled);
    EXPECT_STREQ(Settings()->GetElement(20)->GetDescription(), "DisabledSuddenDeathInfLives");
    EXPECT_EQ(state(17), E::kDisabled);
    EXPECT_EQ(state(24), E::kEnabled);
    End();
}

TEST_F(SettingsScreen, CalibrateTakesTheKeyboardConfirmAndLeavesWithoutSaving) {
    OpenSettings(Main::SelectGame::Tamblo);
    Common::Session::Get()->confirmingController[1] = 2;
    SelectRow(Menu::Settings::Screen::kIdCalibrate);
    Key(SDLK_RETURN, true);
    Frame();
    Key(SDLK_RETURN, false);
    EXPECT_EQ(Mgr()->GetTarget(), Menu::kScreenCalibrate);
    EXPECT_EQ(Common::Session::Get()->confirmingController[1], unsigned(Common::Input::kKeyboardPad));
    End();
}

TEST_F(SettingsScreen, RestoreDefaultsAsksThenResetsTheGameAndSaves) {
    OpenSettings(Main::SelectGame::Skelvanti);
    S::Get()->skelvantiLevel5Unlocked = 1;
    S::Get()->skelvantiScoreLimit = 6.0f;
    S::Get()->drxScoreLimit1v1 = 8.0f;  // another game's option stays
    Settings()->Enter();
    SelectRow(Menu::Settings::Screen::kIdRestore);
    Press(SDLK_RETURN);
    ASSERT_TRUE(Settings()->HasPopUp());
    EXPECT_EQ(S::Get()->skelvantiScoreLimit, 6.0f) << "nothing before the answer";
    Press(SDLK_DOWN);
    Press(SDLK_RETURN);
    EXPECT_FALSE(Settings()->HasPopUp());
    ASSERT_EQ(Mgr()->GetTarget(), Menu::kResultReenter) << "Yes re-enters the screen";
    ASSERT_TRUE(RunTo(Menu::kScreenSettings));
    EXPECT_EQ(S::Get()->skelvantiScoreLimit, 3.0f);
    EXPECT_EQ(S::Get()->skelvantiLevel5Unlocked, 0);
    EXPECT_EQ(S::Get()->drxScoreLimit1v1, 8.0f);
    EXPECT_EQ(Settings()->GetSelected(), 0);
    End();
}

// Whatever config.ini holds, each slider opens on a step of its row, at the
// nearest end for a value out of range, and shows that step's value.
TEST_F(SettingsScreen, OutOfRangeAndGarbledConfigValuesShowClampedOnAStep) {
    WriteUserFile("config.ini",
                  "[pennet]\n"
                  "secretpassword = True\n"
                  "sensitivity = 1e9\n"
                  "conductor_sensitivity = 10.6\n"
                  "suddendeath_time = 7.3\n"
                  "invincibility_drain = 4.74x\n"
                  "invincibility_charge = -3\n"
                  "lives = -7\n"
                  "lives_respawntime = soon\n"
                  "resurrection_attempts = 2.6\n"
                  "resurrection_duration = \n");
    OpenSettings(Main::SelectGame::Pennet);
    ASSERT_TRUE(Settings()->GetSecretAtEntry());
    Frames(3);
    struct Case {
        int id;
        float value;
        int index;
    } cases[] = {
        {4, 10.0f, 9},    // far above the range
        {18, 10.0f, 9},   // just above it
        {21, 7.5f, 14},   // between steps
        {25, 4.5f, 7},    // a number with text after it
        {26, 1.0f, 0},    // below the range
        {27, -1.0f, 9},   // below -0.5 on a row with "unlimited"
        {28, 1.0f, 0},    // no number: zero, clamped
        {30, 3.0f, 2},    // rounded on a row with "unlimited"
        {31, 4.0f, 0},    // empty
    };
    for (const Case& c : cases) {
        auto* slider = dynamic_cast<Slider*>(Settings()->GetElement(c.id));
        ASSERT_NE(slider, nullptr) << c.id;
        EXPECT_EQ(slider->index, c.index) << "row " << c.id;
        ASSERT_NE(slider->value, nullptr);
        EXPECT_FLOAT_EQ(*slider->value, c.value) << "row " << c.id;
        EXPECT_EQ(*slider->value, slider->ValueAt(slider->index)) << "row " << c.id << " shows its step";
    }
    End();
}

// A config.ini the menu cannot read at its start (a folder, or a file far too
// large to be settings) is not parsed: the menu opens on the defaults, and the
// first save keeps the old one aside and writes a good file that reads back.
TEST_F(SettingsScreen, AnUnreadableConfigAtTheStartIsKeptAsideAndReplacedOnSave) {
    // Far over 1 MiB of keys; a parsed one would set the music volume to 3.
    std::string huge = "[menu]\nmusic_volume = 3\n[drx]\n";
    for (int i = 0; huge.size() <= (2u << 20); i++) huge += "key" + std::to_string(i) + " = 1\n";
    enum Kind { kFolder, kFolderBesideABakFile, kHuge };
    for (Kind kind : {kFolder, kFolderBesideABakFile, kHuge}) {
        SCOPED_TRACE(int(kind));
        Menu::ResetModule();
        for (const char* name : {"config.ini", "config.ini.bak", "config.ini.bak.1"})
            std::filesystem::remove_all(UserFile(name));
        std::string kept = UserFile("config.ini.bak");
        if (kind == kHuge) {
            WriteUserFile("config.ini", huge);
        } else {
            std::filesystem::create_directory(UserFile("config.ini"));
            WriteUserFile("config.ini/note", "mine");
            if (kind == kFolderBesideABakFile) {
                WriteUserFile("config.ini.bak", "an older file");
                kept = UserFile("config.ini.bak.1");
            }
        }
        OpenSettings(Main::SelectGame::Drossifax);
        EXPECT_EQ(S::Get()->menuMusicVolume, 10.0f) << "the menu starts on the defaults";
        EXPECT_EQ(S::Get()->drxChooseJumps, 0);
        SelectRow(39);
        Press(SDLK_RETURN);  // choose jumps on
        Press(SDLK_ESCAPE);
        ASSERT_TRUE(RunTo(Menu::kScreenCarousel));
        End();

        EXPECT_TRUE(std::filesystem::is_regular_file(UserFile("config.ini")));
        if (kind == kHuge) {
            EXPECT_EQ(testsupport::ReadFile(kept), huge);
        } else {
            EXPECT_EQ(testsupport::ReadFile(kept + "/note"), "mine");
            if (kind == kFolderBesideABakFile) {
                EXPECT_EQ(testsupport::ReadFile(UserFile("config.ini.bak")), "an older file");
            }
        }
        S::Init();
        S::Load();
        EXPECT_EQ(S::Get()->drxChooseJumps, 1);
        EXPECT_EQ(S::Get()->menuMusicVolume, 10.0f);
    }
}

// Damaged files at two starts of the menu, beside .bak files the player made:
// each answer to the title's notice writes new files and keeps every damaged
// one under the next free number. Nothing kept before is written over.
TEST_F(SettingsScreen, DamagedFilesAtEveryStartAreKeptBesideEarlierOnes) {
    const std::string myConfig = "[menu]\nmusic_volume = 2\n; my own copy\n";
    const std::string mySave = "my arenas, copied by hand";
    WriteUserFile("config.ini.bak", myConfig);
    WriteUserFile("save.dat.bak", mySave);
    const std::string config1 = "[menu]\nmusic_volume = 3\nthis line is no setting\n";
    const std::string save1 = "not a save record";
    WriteUserFile("config.ini", config1);
    WriteUserFile("save.dat", save1);

    // Starts the menu on a game's page; the title tells of the damaged
    // save.dat, and its first answer saves over it.
    auto startAndAnswer = [this] {
        Menu::ResetModule();
        Menu::Title::ResetEntrances();
        Menu::SetGame(Main::SelectGame::Drossifax);
        Open(Menu::kStartGamePage);
        EXPECT_EQ(S::Get()->menuMusicVolume, 10.0f) << "the damaged config.ini is not read";
        EXPECT_EQ(S::GetState(), S::kStateSaveCorrupt);
        ASSERT_TRUE(RunTo(Menu::kScreenTitle));
        Frame();
        auto* title = static_cast<Menu::Title::Screen*>(Mgr()->GetScreen(Menu::kScreenTitle));
        ASSERT_NE(title->GetPopUp(), nullptr);
        Press(SDLK_RETURN);
        EXPECT_EQ(title->GetPopUp(), nullptr);
        EXPECT_EQ(S::GetState(), S::kStateReady);
        End();
    };
    auto expectFiles = [this](const std::vector<std::pair<const char*, std::string>>& files) {
        for (const auto& f : files) EXPECT_EQ(testsupport::ReadFile(UserFile(f.first)), f.second) << f.first;
    };

    startAndAnswer();
    ASSERT_EQ(testsupport::ReadFile(UserFile("save.dat")).size(), size_t(S::kSaveFileSize));
    expectFiles({{"config.ini.bak", myConfig},
                 {"config.ini.bak.1", config1},
                 {"save.dat.bak", mySave},
                 {"save.dat.bak.1", save1}});

    // At a later start, a save.dat cut short and another damaged config.ini.
    std::string save2 = testsupport::ReadFile(UserFile("save.dat"));
    save2.pop_back();
    const std::string config2 = "[drx]\nchoosejumps = yes\nand no setting here\n";
    WriteUserFile("config.ini", config2);
    WriteUserFile("save.dat", save2);
    startAndAnswer();
    expectFiles({{"config.ini.bak", myConfig},
                 {"config.ini.bak.1", config1},
                 {"config.ini.bak.2", config2},
                 {"save.dat.bak", mySave},
                 {"save.dat.bak.1", save1},
                 {"save.dat.bak.2", save2}});
    EXPECT_EQ(testsupport::ReadFile(UserFile("save.dat")).size(), size_t(S::kSaveFileSize));
    S::Init();
    S::Load();
    EXPECT_EQ(S::GetState(), S::kStateReady) << "the new save.dat reads back";
}
