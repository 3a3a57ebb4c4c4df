// The SecretGame module's entry points, reached through the game selector: a
// hidden two-player ragdoll game whose matches run without end, each followed
// by a scene announcing its winner, until the pause button leaves for the menu.
#pragma once

namespace brisvel {
class RenderScene;
}

namespace SecretGame {

class PlayState;
class VictoryScene;
struct Result;

void Begin();
void End();
bool Update();
void Draw();
void SystemPause(bool paused);
const char* ShaderPath();
void SetShaderParams(brisvel::RenderScene* scene);

// The module's state (tests and tools).
PlayState* GetPlayState();
VictoryScene* GetVictoryScene();
const Result& GetLastResult();
bool IsExiting();
float GetGlowTimer();

}  // namespace SecretGame
