// The Cracktro module's entry points, reached through the game selector: the
// intro scroller, shown only when button 74 (both shoulder buttons) is held
// during its first five frames; either way the logo splash follows.
#pragma once

namespace brisvel {
class RenderScene;
}

namespace Cracktro {

class PlayState;

void Begin();
void End();
bool Update();
void Draw();
void LoadComplete();

// The scroller, or null (tests and tools).
PlayState* GetPlayState();
bool IsExiting();

}  // namespace Cracktro
