// The menu module: its entry points, its module-wide state and the tables of
// the four main games' colours and titles.
#include "menu/Menu.h"

#include "common/DT.h"
#include "common/Input.h"
#include "common/Save.h"
#include "common/Sound.h"
#include "common/Tween.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/kernel/ReferencedObject.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/text/Font.h"
#include "menu/Manager.h"

namespace Menu {
namespace {
// These defaults are the ones ResetModule restores.
StartScreen _start = kStartQuote;
Main::SelectGame::Game _game = Main::SelectGame::Drossifax;
Manager* _manager = nullptr;
brisvel::FontResource* _font = nullptr;
brisvel::FontResource* _boldFont = nullptr;
// The save record is read once per run, before anything in the menu can
// write it, whichever screen the menu opens on.
bool _saveLoaded = false;

// Indexed by the game value 0 to 3, in the same order as kGameNames.
const brisvel::RealColor kGameColors[4] = {
    {1.0f, 0.824f, 0.188f, 1.0f},
    {0.0f, 0.514f, 0.843f, 1.0f},
    {0.0f, 0.592f, 0.447f, 1.0f},
    {0.757f, 0.22f, 0.482f, 1.0f},
};
const char* const kGameNames[4] = {"DROSSIFAX", "PENNET", "SKELVANTI", "TAMBLO"};

// Example: 0.824 gives 210.12, stored as 210; values outside 0..1 clamp to 0 or 255.
brisvel::u8 Channel(float v) {
    float c = v * 255.0f;
    if (c < 0.0f) c = 0.0f;
    if (c > 255.0f) c = 255.0f;
    return brisvel::u8(c);
}
}  // namespace

void Begin() {
    _font = brisvel::FontResource::LoadFromFileAsync("Fonts/Quicksand_Book.qzfnt");
    _boldFont = brisvel::FontResource::LoadFromFileAsync("Fonts/Quicksand_Bold.qzfnt");
    Common::Input::Init();
    Common::Sound::Init(false);
    Common::Sound::SetReverb(false, -12.0f, 0.2f);
    Common::Sound::SetCompressor(false, -10.0f, 5.0f);
    // The flag survives End and Begin, so later menu runs keep the save in memory until
    // ResetModule clears it.
    if (!_saveLoaded) {
        Common::Save::Load();
        _saveLoaded = true;
    }
    _manager = new Manager;
    // Naming the current game as the next module at every menu start means leaving the menu starts
    // it even if SetGame is never called.
    Main::SelectGame::SelectNextGame(_game);
    Common::DT::Reset();
}

void End() {
    delete _manager;
    _manager = nullptr;
    Common::Sound::Shutdown();
    Common::Input::Shutdown();
    brisvel::SafeRelease(_boldFont);
    brisvel::SafeRelease(_font);
}

bool Update() {
    Common::SafeZone::Update();
    float dt = Common::DT::NextDelta();
    Common::Move::ResetFeedback();
    Common::Input::Update(dt);
    // Without a manager the menu never asks to be left.
    return _manager ? _manager->Update(dt) : false;
}

void Draw() {
    brisvel::RenderScene scene;
    brisvel::ProjectionMatrix projection;
    // The menu draws in a 1920 x 1080 space with the origin at the bottom left.
    projection.setOrthographic(0.0f, 1920.0f, 0.0f, 1080.0f, 0.0f, 100.0f);
    scene.setProjection(projection);
    scene.beginScene(brisvel::gIdentityMatrix);
    if (_manager) _manager->Draw();
    Common::SafeZone::Draw();
    scene.endScene();
}

void SafeAreaUpdate() {}

void SetStartScreen(StartScreen screen) { _start = screen; }
StartScreen GetStartScreen() { return _start; }

Main::SelectGame::Game GetGame() { return _game; }
void SetGame(Main::SelectGame::Game game) {
    _game = game;
    Main::SelectGame::SelectNextGame(game);
}

brisvel::RealColor GetGameColor(Main::SelectGame::Game game) {
    // Kernel_Panic is reached for any game outside 0..3. GetScreenColor checks the range first, so
    // it never triggers this.
    if (game < 0 || game > 3) brisvel::Kernel_Panic("No color for this game %d", int(game));
    return kGameColors[game];
}

brisvel::RealColor GetScreenColor(Main::SelectGame::Game game) {
    return game >= 0 && game <= 3 ? GetGameColor(game) : brisvel::RealColor{1.0f, 1.0f, 1.0f, 1.0f};
}

const char* GetGameName(Main::SelectGame::Game game) {
    if (game < 0 || game > 3) brisvel::Kernel_Panic("No name for this game %d", int(game));
    return kGameNames[game];
}

brisvel::Color32 GetGameColor32(Main::SelectGame::Game game) {
    brisvel::RealColor c = GetGameColor(game);
    // Example: Drossifax gives channels 255, 210, 47, 255.
    return brisvel::Color32_Make(Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a));
}

brisvel::FontResource* GetFont() { return _font; }
brisvel::FontResource* GetBoldFont() { return _boldFont; }
Manager* GetManager() { return _manager; }

void ResetModule() {
    _start = kStartQuote;
    _game = Main::SelectGame::Drossifax;
    _saveLoaded = false;
}

}  // namespace Menu
