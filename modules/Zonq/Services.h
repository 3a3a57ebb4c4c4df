// What the Zonq play state reads from the players and sends back to them. The
// module answers these over the shared input, the several-mice driver and the
// shared sound layer; tests answer them with scripted values.
#pragma once

namespace Zonq {

// Controller numbers and buttons of the shared input.
enum {
    kKeyboardController = 7,
    kButtonUp = 0,
    kButtonRight = 1,
    kButtonDown = 2,
    kButtonLeft = 3,
    kButtonAny = 29,
    kButtonDebugToggle = 71,
};

// One stick reading: x, y (y up) and two further components.
struct Stick {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

// One event of the several-mice driver.
struct MouseEvent {
    enum { kMotion = 1, kButton = 2 };
    int type = 0;
    unsigned device = 0;  // mouse index from 0
    unsigned item = 0;    // motion: 0 horizontal, 1 vertical; button: its index, 0 the primary
    int value = 0;        // motion: the movement; button: pressed or released
};

class Controls {
public:
    virtual ~Controls() = default;
    // The controller (0 to 3) is a connected pad.
    virtual bool Connected(int controller) = 0;
    // The button is held this frame on that controller (7 is the keyboard).
    virtual bool ButtonHeld(int controller, int button) = 0;
    // The button went down this frame on any controller.
    virtual bool ButtonPressedOnAny(int button) = 0;
    virtual Stick LeftStick(int controller) = 0;
    virtual Stick RightStick(int controller) = 0;
    // Opens the mice: their number, or -1 when no driver starts.
    virtual int OpenMice() = 0;
    // Takes the next queued mouse event; false when none is queued.
    virtual bool PollMouse(MouseEvent* event) = 0;
    virtual void CloseMice() = 0;
};

// The five sounds of the game, in the order they are created.
enum SoundId {
    kSoundBoop = 0,   // the ball meets a bat or a goal
    kSoundTheme = 1,  // the opening and the end of a match
    kSoundClick = 2,  // the ball meets a wall
    kSoundScore = 3,
    kSoundServe = 4,
    kSoundCount = 5,
};

extern const char* const kSoundPaths[kSoundCount];

class Feedback {
public:
    virtual ~Feedback() = default;
    // Creates the game's one-shot sounds (priority 1) from kSoundPaths.
    virtual void CreateSounds() = 0;
    // Releases what CreateSounds created.
    virtual void ReleaseSounds() = 0;
    virtual void PlaySound(SoundId sound, float volume, float pan, float pitch) = 0;
    // Sets the two rumble motors of a controller.
    virtual void Vibrate(int controller, float low, float high) = 0;
    virtual void SetReverb(bool on, float a, float b) = 0;
    virtual void SetCompressor(bool on, float a, float b) = 0;
};

}  // namespace Zonq
