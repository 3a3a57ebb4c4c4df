// The shared input layer every game and the menu read: eight pad records
// (0 to 3 the gamepad slots, 7 the keyboard, 4 to 6 reached only by the digit
// keys), 80 logical buttons each with held, pressed and auto-repeat flags,
// sticks and triggers, vibration and a light colour per pad, and virtual
// controls for players who share one gamepad. The motion-controller layer
// Common::Move is inert on this platform.
#pragma once

#include "Session.h"
#include "brisvel/kernel/Event.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/math/Vector.h"

namespace Common {
namespace Input {

// The logical buttons, indices into the per-pad arrays. The named ones have a
// fixed meaning across the games; every value 0 to 79 is a button.
enum Button {
    kButtonUp = 0,
    kButtonRight = 1,
    kButtonDown = 2,
    kButtonLeft = 3,
    kButtonDPadUp = 4,
    kButtonDPadRight = 5,
    kButtonDPadDown = 6,
    kButtonDPadLeft = 7,
    kButtonConfirm = 16,
    kButtonBack = 19,
    kButtonPrevious = 22,
    kButtonNext = 23,
    kButtonMenuUp = 24,
    kButtonMenuDown = 25,
    kButtonAny = 29,
    kButtonPause = 30,
    kButtonDigit = 62,  // digit keys 1 to 7 on pads 0 to 6
    kButtonEscape = 79,
    kButtonCount = 80,
};

enum { kPadCount = 8, kKeyboardPad = 7, kGamepadSlots = 4 };

// One pad record.
struct PadState {
    brisvel::u8 held[kButtonCount];
    brisvel::u8 pressed[kButtonCount];
    brisvel::u8 keyHeld[kButtonCount];
    float vibrationLow;
    float vibrationHigh;
    brisvel::Vector4 leftStick;
    brisvel::Vector4 rightStick;
    brisvel::Vector4 accelerometer;
    float repeatTimer[kButtonCount];
    brisvel::u8 repeat[kButtonCount];
    brisvel::Color32 lightColor;
};

// The keyboard's receiver, installed by Init.
class Delegate : public brisvel::InputEventDelegate {
public:
    void keyDown(const brisvel::KeyEvent* event) override;
    void keyUp(const brisvel::KeyEvent* event) override;
};

void Init();
void Update(float dt);
void Shutdown();

bool ButtonHeld(int pad, Button button);
bool ButtonPressed(int pad, Button button);
bool ButtonRepeat(int pad, Button button);
bool ButtonHeldOnAny(Button button);
bool ButtonPressedOnAny(Button button);
bool ButtonRepeatOnAny(Button button);
bool ButtonPressedOrKeyboard(int pad, Button button);

bool Connected(int pad);
int Type(int pad);

brisvel::Vector4 LeftStick(int pad);
brisvel::Vector4 RightStick(int pad);
brisvel::Vector4 DPad(int pad);
brisvel::Vector4 RightDPad(int pad);
// The pad's acceleration in g (x, y, z, 0), from its accelerometer.
brisvel::Vector4 Accelerometer(int pad);
// True for a connected pad with an accelerometer.
bool HasAccelerometer(int pad);
float LeftTrigger(int pad);
float RightTrigger(int pad);

void UpdateVibration(int pad, float low, float high);
void CancelAllVibration();
void SetLightColor(int pad, brisvel::Color32 color);
brisvel::Color32 GetLightColor(int pad);  // 0 for a pad that does not exist
void SetLightColorAll(brisvel::Color32 color);
void SaturateLightColorAll();
void DimLightColor(int pad);

brisvel::Vector4 VirtualLeftStick(Session::Player player);
brisvel::Vector4 VirtualRightStick(Session::Player player);
bool VirtualKVTaunt(Session::Player player);
float VirtualLeftTrigger(Session::Player player);
float VirtualRightTrigger(Session::Player player);
int VirtualLuck(Session::Player player);
void VirtualUpdateVibration(float low, float high, Session::Player player);
int GetControllerNum(int player);

// The pad record (tests and tools).
const PadState& GetPad(int pad);

}  // namespace Input

// Motion controllers: none on this platform.
namespace Move {

enum Button : brisvel::u32 {};

void Init(bool enable);
void Update(float dt);
void Shutdown();
void Reinit();
void SetColor(int controller, float r, float g, float b);
void SetColorFromCharge(int controller);
void SetRumble(int controller, float strength);
void ResetFeedback();
bool Active(int controller);
bool GetButtonHeld(int controller, Button button);
bool GetButtonPressed(int controller, Button button);
bool GetAnyButtonHeld(int controller);
int PairState();
float GetAnalogueT(int controller);
float GetAccelerometer(int controller, int axis);
brisvel::Vector4 GetAccelerometer(int controller);
const brisvel::u8* GetVirtualDPad(int controller);

}  // namespace Move
}  // namespace Common
