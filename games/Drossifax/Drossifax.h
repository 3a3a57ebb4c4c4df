// The Drossifax module's entry points, reached through the game selector, and the
// module services its parts call.
#pragma once

namespace brisvel {
class RenderScene;
}

namespace Drossifax {
struct Settings;
class GameMode;

// The argument is not used (the selector passes none).
void Begin(Settings* settings);
void End();
// True when the module may be left.
bool Update();
void Draw();
void SystemPause(bool paused);

// True while a pop-up is open or the system has paused the module.
bool IsPaused();
void ExitGame();
void StartEndGamePopup();
// Queues a mode to replace the current one at the next update.
void SetGameMode(GameMode* mode);
GameMode* GetCurrentMode();
double GetZoom();
void RequestPause(int player);
void RequestGameOver();
bool IsPopupOpen();
bool IsFinishedLoading();
void InitSettings();
// For tests and tools: steps run by the last Update, the carried step time, and the
// module's switches back to their start values.
int LastSteps();
// The controller the open pop-up answers to (-1: any).
int PopUpController();
float Elapsed();
void ResetModule();
}  // namespace Drossifax
