// The Zonq module's answers to Controls and Feedback: the shared input layer
// (pads, keyboard) and the several-mice driver, and the shared sound layer and
// the pads' rumble.
#pragma once

#include <memory>

#include "modules/Zonq/Services.h"

namespace Common {
namespace Sound {
class Effect;
}
}  // namespace Common

namespace Zonq {

class InputControls : public Controls {
public:
    bool Connected(int controller) override;
    bool ButtonHeld(int controller, int button) override;
    bool ButtonPressedOnAny(int button) override;
    Stick LeftStick(int controller) override;
    Stick RightStick(int controller) override;
    int OpenMice() override;
    bool PollMouse(MouseEvent* event) override;
    void CloseMice() override;
};

class SoundFeedback : public Feedback {
public:
    SoundFeedback();
    ~SoundFeedback() override;
    SoundFeedback(const SoundFeedback&) = delete;
    SoundFeedback& operator=(const SoundFeedback&) = delete;

    // The effects load from "<data>/Sound/<path>" without blocking; one that
    // fails to load plays nothing.
    void CreateSounds() override;
    void ReleaseSounds() override;
    void PlaySound(SoundId sound, float volume, float pan, float pitch) override;
    void Vibrate(int controller, float low, float high) override;
    void SetReverb(bool on, float a, float b) override;
    void SetCompressor(bool on, float a, float b) override;

private:
    std::unique_ptr<Common::Sound::Effect> effects[kSoundCount];
};

}  // namespace Zonq
