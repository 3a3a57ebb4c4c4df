// The Skelvanti module's entry points, reached through the game selector, and
// what tests read of the running game.
#pragma once

namespace brisvel {
class RenderScene;
}

namespace Common {
namespace PopUp {
class PopUp;
}
}  // namespace Common

namespace Skelvanti {

class PlayState;
class VictoryScene;

void Begin();
void End();
bool Update();
void Draw();
void LoadComplete();
void SystemPause(bool paused);
bool ShouldRedraw();

// The running match, the end screen and the open pop-up, or none.
PlayState* GetPlayState();
VictoryScene* GetVictoryScene();
Common::PopUp::PopUp* GetPopUp();
// The controller the open pop-up belongs to (-1: any).
int PopUpController();
// Seconds of frame time not yet run as fixed steps.
float Elapsed();
// Fixed steps run by the last Update.
int LastSteps();
bool Exiting();
bool Resetting();
bool SongPlaying();
// Matches begun since Begin and how many of them got their LoadComplete.
int MatchesBegun();
int MatchesLoaded();
// Back to the module's state before the first Begin.
void ResetModule();

}  // namespace Skelvanti
