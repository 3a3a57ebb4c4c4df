// The Logos module's entry points, reached through the game selector: the logo
// splash. A warning picture and the maker's logo while the jingle plays, then
// white with five credit cards dropping in and flying out, then the shared
// fade; any key or button skips a stage. It names no next module.
#pragma once

namespace brisvel {
class RenderScene;
}

namespace Logos {

void Begin();
void End();
bool Update();
void Draw();
void LoadComplete();

// The splash's state (tests and tools).
int GetStage();
float GetTimer();
float GetTransition();
float GetVolume();
// Where the credit card i (0 to 4) is drawn now.
void GetCreditPosition(int i, float* x, float* y);
// The names of the five credit frames of "Textures/menu/logos.ssht".
extern const char* const kCreditFrames[5];

}  // namespace Logos
