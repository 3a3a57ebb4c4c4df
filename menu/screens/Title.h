// The title: an animated picture of the four games built piece by piece to a
// timed score of sound cues; any key leads to the game selection. Save
// problems found at start-up are reported here in pop-ups.
#pragma once

#include "menu/Screen.h"

namespace Common {
namespace Sound {
class Effect;
class Persistent;
}  // namespace Sound
namespace PopUp {
class PopUp;
}
}  // namespace Common

namespace Menu {
namespace Elements {
class Animation;
}

namespace Title {

// The title's cues.
float _GetTime(int cue);
// Forgets the title's entrances (a fresh program run).
void ResetEntrances();

class Screen : public Menu::Screen::Screen {
public:
    enum { kAnimations = 11, kPhases = 7, kTracks = 5, kEffects = 3 };
    Screen();
    ~Screen() override;
    void Enter() override;
    int Update(float dt, Sound* sound) override;
    void Draw(float fade, SpriteSheet* sheet) override;

    float _GetTransition(int cue, float fade) const;
    bool _ShouldPlay(float cue, float dt) const;
    static float _GetBounce(float phase);
    void _DrawSplash(float phase, float x, float y);

    float GetTime() const { return time; }
    float GetPromptAlpha() const { return promptAlpha; }
    Common::PopUp::PopUp* GetPopUp() { return popUp; }
    Common::Sound::Persistent* GetTrack(int i) { return tracks[i]; }

private:
    SpriteSheet* sheet;
    Elements::Animation* animations[kAnimations];
    float phases[kPhases];
    Common::Sound::Persistent* tracks[kTracks];
    float time = 0.0f;
    Common::Sound::Effect* effects[kEffects];
    Common::PopUp::PopUp* popUp = nullptr;
    bool popUpShown = false;
    float promptAlpha = 0.0f;
};

}  // namespace Title
}  // namespace Menu
