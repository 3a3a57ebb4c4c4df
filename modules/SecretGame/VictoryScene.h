// The scene that announces a SecretGame match's winner: the winner's banner
// and both scores, trembling, faded in from black. It can be closed by any
// press once its timer has passed 10 (the module updates it four times a frame).
#pragma once

#include <memory>

#include "modules/SecretGame/PlayState.h"

class SpriteSheet;

namespace SecretGame {

class VictoryScene {
public:
    explicit VictoryScene(Result result);
    ~VictoryScene();
    VictoryScene(const VictoryScene&) = delete;
    VictoryScene& operator=(const VictoryScene&) = delete;

    void Update();
    void Draw();
    bool Finished() const { return finished; }

    float GetTimer() const { return timer; }
    const Result& GetResult() const { return result; }
    // The banner frame the scene shows.
    const char* WinnerFrame() const;

private:
    Result result;
    std::unique_ptr<SpriteSheet> sprites;
    std::unique_ptr<SpriteSheet> numbers;
    float timer = 0.0f;
    bool finished = false;
};

}  // namespace SecretGame
