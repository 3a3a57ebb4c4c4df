/*
 * Adapts the module's Controls and Feedback interfaces onto the shared input layer, the ManyMouse
 * driver and the shared sound layer. Integer buttons and sound ids are range-checked before use,
 * so out-of-range values read as not held or play nothing.
 */
#include "modules/Zonq/ModuleServices.h"

#include "Input.h"
#include "Sound.h"
#include "platform/mice/ManyMouse.h"

namespace Zonq {

namespace {

// Copies component by component into the module's own Stick type.
Stick ToStick(const brisvel::Vector4& v) {
    Stick s;
    s.x = v.x;
    s.y = v.y;
    s.z = v.z;
    s.w = v.w;
    return s;
}

// Guards the cast to Common::Input::Button. A button outside 0 to kButtonCount - 1 reads as not
// held and not pressed.
bool ValidButton(int button) { return button >= 0 && button < Common::Input::kButtonCount; }

}  // namespace

// ---------------------------------------------------------------------------
// Controls

bool InputControls::Connected(int controller) { return Common::Input::Connected(controller); }

bool InputControls::ButtonHeld(int controller, int button) {
    return ValidButton(button) && Common::Input::ButtonHeld(controller, Common::Input::Button(button));
}

bool InputControls::ButtonPressedOnAny(int button) {
    return ValidButton(button) && Common::Input::ButtonPressedOnAny(Common::Input::Button(button));
}

Stick InputControls::LeftStick(int controller) { return ToStick(Common::Input::LeftStick(controller)); }

Stick InputControls::RightStick(int controller) { return ToStick(Common::Input::RightStick(controller)); }

// Returns ManyMouse_Init's result: the number of mice found, or negative on failure.
int InputControls::OpenMice() { return ManyMouse_Init(); }

bool InputControls::PollMouse(MouseEvent* event) {
    ManyMouseEvent e;
    // Returns false once the driver's queue is empty, leaving event untouched. Otherwise event
    // must be non-null.
    if (!ManyMouse_PollEvent(&e)) return false;
    event->type = e.type;
    event->device = e.device;
    event->item = e.item;
    event->value = e.value;
    return true;
}

void InputControls::CloseMice() { ManyMouse_Quit(); }

// ---------------------------------------------------------------------------
// Feedback

SoundFeedback::SoundFeedback() = default;

// Releases the effects here, so none outlive the feedback object.
SoundFeedback::~SoundFeedback() { ReleaseSounds(); }

void SoundFeedback::CreateSounds() {
    // Calling this again replaces any effects already loaded.
    for (int i = 0; i < kSoundCount; ++i)
        effects[i].reset(new Common::Sound::Effect(kSoundPaths[i], Common::Sound::kPriorityNormal));
}

void SoundFeedback::ReleaseSounds() {
    // Leaves every slot empty, so PlaySound skips each id until CreateSounds runs again.
    for (std::unique_ptr<Common::Sound::Effect>& e : effects) e.reset();
}

void SoundFeedback::PlaySound(SoundId sound, float volume, float pan, float pitch) {
    // Unknown ids and empty slots are ignored silently.
    if (sound < 0 || sound >= kSoundCount || !effects[sound]) return;
    effects[sound]->Play(volume, pan, pitch);
}

void SoundFeedback::Vibrate(int controller, float low, float high) {
    Common::Input::UpdateVibration(controller, low, high);
}

void SoundFeedback::SetReverb(bool on, float a, float b) { Common::Sound::SetReverb(on, a, b); }

void SoundFeedback::SetCompressor(bool on, float a, float b) { Common::Sound::SetCompressor(on, a, b); }

}  // namespace Zonq
