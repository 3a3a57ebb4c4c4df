// The game selector: the current and the next module, and the dispatch of the
// main loop's and the system delegate's calls to the current module.
#pragma once

namespace brisvel {
class RenderScene;
}

namespace Main {
namespace SelectGame {

enum Game {
    Drossifax = 0,
    Pennet = 1,
    Skelvanti = 2,
    Tamblo = 3,
    Menu = 4,
    Launcher = 5,
    SecretGame = 6,
    Zonq = 7,
    Cracktro = 8,
    Logos = 9,
};

enum { kGameCount = 10, kBootGame = Zonq };

void Begin();
void End();
bool Update();
void Draw();
void LoadComplete();
void SystemPause(bool paused);
void SafeAreaUpdate();
bool ShouldRedraw();
const char* ShaderPath();
void SetShaderParams(brisvel::RenderScene* scene);

void SelectNextGame(Game game);
Game GetNextGame();
Game GetCurrentGame();
void GotoNextGame();
const char* GameName(int game);

// Puts the selector back to its start state (both ids on the boot module).
void Reset();

}  // namespace SelectGame
}  // namespace Main
