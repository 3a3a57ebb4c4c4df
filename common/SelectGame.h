// The game selector: the current and the next module, and the dispatch of the
// main loop's and the system delegate's calls to the current module.
//
// Every module is a namespace of free functions. The selector keeps one table
// row of entry functions per module id; a null entry means the module has no
// such function, and the selector then does nothing (or answers the default:
// redraw every frame, no presentation shader).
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

// The entry functions of one module.
struct Module {
    void (*begin)();
    void (*end)();
    bool (*update)();
    void (*draw)();
    void (*loadComplete)();
    void (*systemPause)(bool paused);
    void (*safeAreaUpdate)();
    bool (*shouldRedraw)();
    const char* (*shaderPath)();
    void (*setShaderParams)(brisvel::RenderScene* scene);
};

void Begin();
void End();
bool Update();
void Draw();
void LoadComplete();
// Ducks (or restores) the sound for every module, then tells the module.
void SystemPause(bool paused);
void SafeAreaUpdate();
bool ShouldRedraw();
const char* ShaderPath();
void SetShaderParams(brisvel::RenderScene* scene);

// Names the module that follows the current one. An id outside 0-9 is refused
// (logged) and leaves the choice as it was.
void SelectNextGame(Game game);
Game GetNextGame();
Game GetCurrentGame();
// The next module becomes current; the one after it falls back to Zonq.
void GotoNextGame();
const char* GameName(int game);

// Puts the selector back to its start state (both ids on the boot module).
void Reset();

// The entry functions the selector reaches for a module id (0-9).
const Module& GetModule(Game game);
// Replaces a module's row and returns the row it replaced (the main loop's
// tests drive the selector with scripted modules).
Module SetModule(Game game, const Module& module);

}  // namespace SelectGame
}  // namespace Main
