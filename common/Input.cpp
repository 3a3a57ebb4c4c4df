/*
 * Builds the per-frame state of eight pad records from connected gamepads and the keyboard, and
 * answers queries about it. Keyboard events arrive through Delegate between frames and only set
 * keyHeld flags, counted per button in _keyHolders. Update rebuilds each record's held row from
 * the gamepad layout, the stick thresholds and those key flags. It then derives pressed edges and
 * auto-repeat by comparing with the previous frame. Vibration and light requests are stored in the
 * record and pushed to the gamepad during that update, and vibration is cleared there, so it must
 * be requested again every frame. Update does nothing until Init has run; Shutdown stops the
 * motors and detaches the keyboard.
 */
#include "Input.h"

#include <cmath>
#include <cstring>

#include "brisvel/input/Gamepad.h"
#include "brisvel/input/Input.h"
#include "brisvel/input/InputEvents.h"

namespace Common {
namespace Input {

using brisvel::Color32;
using brisvel::Gamepad;
using brisvel::u8;
using brisvel::Vector4;

namespace {

// One record per pad number; as statics they start zeroed, so every light colour starts at 0.
PadState _pads[kPadCount];
Delegate _delegate;
bool _initiated = false;

// Keys that are down, and the buttons each holds. A button of the keyboard
// stays held while any key that maps to it is down.
enum { kKeyCodes = 256, kMaxKeyButtons = 4 };
// Indexed by key code without modifiers, it keeps the pad and button pairs the key set when it
// went down, so keyUp releases exactly those.
struct KeyState {
    bool down;
    int count;
    u8 pad[kMaxKeyButtons];
    u8 button[kMaxKeyButtons];
};
KeyState _keys[kKeyCodes];
// How many keys currently hold each pad's button; keyHeld stays 1 while this is above zero.
u8 _keyHolders[kPadCount][kButtonCount];

// What GetPad returns for an out-of-range pad.
const PadState kNoPad = {};

bool ValidPad(int pad) { return pad >= 0 && pad < kPadCount; }

// Windows virtual-key codes of the keys the table names.
enum {
    kKeyEnter = 13,
    kKeyEscape = 27,
    kKeySpace = 32,
    kKeyLeft = 37,
    kKeyUp = 38,
    kKeyRight = 39,
    kKeyDown = 40,
};

void ClearKeys() {
    std::memset(_keys, 0, sizeof(_keys));
    std::memset(_keyHolders, 0, sizeof(_keyHolders));
}

// The buttons a key holds: its row of the direction-and-confirm keys, its row
// of the letter and digit keys, and the "any key" button. A key pressed with
// shift, control or alt holds only the "any key" button.
void KeyButtons(brisvel::u32 code, KeyState* k) {
    // At most kMaxKeyButtons pairs are kept and add drops any beyond that; a plain 'D' adds Right
    // and Next, its letter button and Any, exactly four.
    k->count = 0;
    auto add = [k](int pad, int button) {
        if (k->count < kMaxKeyButtons) {
            k->pad[k->count] = u8(pad);
            k->button[k->count] = u8(button);
            k->count++;
        }
    };
    if (code == kKeyEscape) {
        // Escape holds Pause, Back, Escape and Any, and returns before either table.
        add(kKeyboardPad, 30);
        add(kKeyboardPad, 19);
        add(kKeyboardPad, 79);
        add(kKeyboardPad, 29);
        return;
    }
    // A code with any modifier bit set skips both tables and reaches only the Any button below.
    if ((code & brisvel::kKeyModifierMask) == 0) {
        switch (code) {
            case kKeyEnter:
            case kKeySpace: add(kKeyboardPad, 16); break;
            case kKeyUp:
            case 'W': add(kKeyboardPad, 0); break;
            case kKeyDown:
            case 'S': add(kKeyboardPad, 2); break;
            case kKeyLeft:
            case 'A':
                add(kKeyboardPad, 3);
                add(kKeyboardPad, 22);
                break;
            case kKeyRight:
            case 'D':
                add(kKeyboardPad, 1);
                add(kKeyboardPad, 23);
                break;
            default: break;
        }
        // Digits 1 to 7 press kButtonDigit on pads 0 to 6 rather than on the keyboard pad: '3'
        // goes to pad 2.
        if (code >= '1' && code <= '7') {
            add(int(code - '1'), 62);
        } else {
            int button = -1;
            switch (code) {
                case 'B': button = 50; break;
                case 'C': button = 63; break;
                case 'D': button = 64; break;
                case 'F': button = 57; break;
                case 'G': button = 51; break;
                case 'I': button = 68; break;
                case 'K': button = 67; break;
                case 'M': button = 61; break;
                case 'N': button = 59; break;
                case 'O': button = 54; break;
                case 'P': button = 60; break;
                case 'R': button = 65; break;
                case 'S': button = 58; break;
                case 'T': button = 56; break;
                case 'W': button = 66; break;
                case 'X': button = 53; break;
                case 'Y': button = 52; break;
                case 'Z': button = 55; break;
                default: break;
            }
            if (button >= 0) add(kKeyboardPad, button);
        }
    }
    // Every key ends by holding Any, including keys in neither table.
    add(kKeyboardPad, 29);
}

// --- Gamepad layouts ----------------------------------------------------------

enum { kEngineButtons = 17 };

// Maps the engine's button flags e onto logical rows h for the gamepad types that _UpdatePad
// routes here. Rows it does not assign stay 0 from the clear done there. One flag may feed several
// rows, and some rows combine flags: row 22 takes the flag of row 3 only while the flags of rows 0
// and 2 are both up, so a diagonal does not count. Row 29 takes every flag except those feeding
// rows 0 to 3.
void FirstLayout(const bool* e, u8* h) {
    h[0] = h[4] = e[11];
    h[1] = h[5] = e[14];
    h[2] = h[6] = e[12];
    h[3] = h[7] = e[13];
    h[8] = e[3];
    h[9] = e[1];
    h[10] = e[0];
    h[11] = e[2];
    h[16] = e[0];
    h[17] = e[4];
    h[18] = e[5];
    h[19] = e[1];
    h[20] = e[15];
    h[21] = e[16];
    h[22] = (e[13] && !e[11] && !e[12]) || e[4];
    h[23] = (e[14] && !e[11] && !e[12]) || e[5];
    h[24] = e[11] && !e[14] && !e[13];
    h[25] = e[12] && !e[13] && !e[14];
    h[28] = e[4] || e[5];
    bool any = e[15] || e[16];
    for (int i = 0; i <= 10; i++) any = any || e[i];
    h[29] = any;
    h[30] = e[8];
    h[33] = e[2];
    h[34] = e[0];
    h[35] = e[4];
    h[36] = e[5];
    h[37] = e[3] && e[1];
    h[50] = e[0];
    h[51] = e[3];
    h[52] = e[11] || e[12] || e[13] || e[14] || e[4];
    h[53] = e[15] || e[16];
    h[54] = e[1];
    h[55] = e[2];
    h[56] = e[9] || e[4] || e[5];
    h[57] = e[0] || e[2];
    h[58] = e[1] || e[3];
    h[69] = e[15];
    h[70] = e[16];
    h[72] = e[7];
    h[73] = e[3] && e[5];
    h[74] = e[4] && e[5];
    h[75] = e[16];
    h[76] = e[5];
    h[77] = e[15];
    h[78] = e[4];
}

// The same logical rows from a different arrangement of the engine flags; here rows 0 to 3 come
// from flags 4 to 7, which row 29 leaves out.
void SecondLayout(const bool* e, u8* h) {
    h[0] = h[4] = e[4];
    h[1] = h[5] = e[7];
    h[2] = h[6] = e[5];
    h[3] = h[7] = e[6];
    h[8] = e[3];
    h[9] = e[1];
    h[10] = e[0];
    h[11] = e[2];
    h[16] = e[0];
    h[17] = e[8];
    h[18] = e[9];
    h[19] = e[1];
    h[20] = e[10];
    h[21] = e[11];
    h[22] = (e[6] && !e[4] && !e[5]) || e[8];
    h[23] = (e[7] && !e[4] && !e[5]) || e[9];
    h[24] = e[4] && !e[7] && !e[6];
    h[25] = e[5] && !e[6] && !e[7];
    h[28] = e[8] || e[9];
    bool any = false;
    for (int i = 0; i <= 3; i++) any = any || e[i];
    for (int i = 8; i <= 16; i++) any = any || e[i];
    h[29] = any;
    h[30] = e[14];
    h[33] = e[2];
    h[34] = e[0];
    h[35] = e[8];
    h[36] = e[9];
    h[37] = e[3] && e[1];
    h[50] = e[0];
    h[51] = e[3];
    h[52] = e[4] || e[5] || e[6] || e[7] || e[16];
    h[53] = e[10] || e[11];
    h[54] = e[1];
    h[55] = e[2];
    h[56] = e[8] || e[9];
    h[57] = e[0] || e[2] || e[4];
    h[58] = e[1] || e[3] || e[5];
    h[69] = e[10];
    h[70] = e[11];
    h[72] = e[13];
    h[73] = e[3] && e[9];
    h[74] = e[8] && e[9];
    h[75] = e[11];
    h[76] = e[9];
    h[77] = e[10];
    h[78] = e[8];
}

// The stick rows, for every connected gamepad whatever its layout.
void StickRows(const Vector4& l, const Vector4& r, u8* h) {
    // A stick past 0.4 on an axis holds the matching direction row on top of what the layout set;
    // nothing here clears a row.
    if (l.y > 0.4f) h[0] = 1;
    if (l.x > 0.4f) h[1] = 1;
    if (l.y < -0.4f) h[2] = 1;
    if (l.x < -0.4f) h[3] = 1;
    // Each right-stick direction sets two rows, one of 12 to 15 and one of 46 to 49.
    if (r.y > 0.4f) h[12] = h[46] = 1;
    if (r.x > 0.4f) h[13] = h[49] = 1;
    if (r.y < -0.4f) h[14] = h[47] = 1;
    if (r.x < -0.4f) h[15] = h[48] = 1;
    // Previous and Next need a push past 0.8 with the other axis under 0.2: (-0.9, 0.1) holds Left
    // and Previous, while (-0.9, 0.3) holds only Left.
    if (l.x < -0.8f && std::fabs(l.y) < 0.2f) h[22] = 1;
    if (l.x > 0.8f && std::fabs(l.y) < 0.2f) h[23] = 1;
    // The menu's vertical choices: far up or far down, nearly straight.
    if (l.y > 0.8f && std::fabs(l.x) < 0.2f) h[24] = 1;
    if (l.y < -0.8f && std::fabs(l.x) < 0.2f) h[25] = 1;
    // The right stick gets the same far-and-straight vertical test, on rows 26 and 27.
    if (r.y > 0.8f && std::fabs(r.x) < 0.2f) h[26] = 1;
    if (r.y < -0.8f && std::fabs(r.x) < 0.2f) h[27] = 1;
}

Vector4 StickOf(const Gamepad* g, int stick) {
    const Gamepad::Stick& s = g->getStick(stick);
    return Vector4(s.x, s.y, s.z, s.w);
}

Gamepad* ConnectedGamepad(int pad) {
    // Only slots 0 to 3 can hold a gamepad, so pads 4 to 7 always give null here.
    if (pad < 0 || pad >= kGamepadSlots || !brisvel::Input_IsGamepadConnectedAt(pad)) return nullptr;
    return brisvel::Input_GetGamepadAt(pad);
}

void _UpdatePad(int pad, float dt) {
    PadState& p = _pads[pad];
    u8 previous[kButtonCount];
    // The last frame's held row is saved so that pressed can be found as an edge after held is
    // rebuilt from zero.
    std::memcpy(previous, p.held, sizeof(previous));
    std::memset(p.held, 0, sizeof(p.held));

    if (Gamepad* g = ConnectedGamepad(pad)) {
        bool e[kEngineButtons];
        // Any non-zero engine value counts as down.
        for (int i = 0; i < kEngineButtons; i++) e[i] = g->getButtonValue(i) != 0;
        // Other types feed no layout rows, leaving the held row to the sticks and the keys.
        switch (g->getType()) {
            case 1:
            case 4:
            case 5: FirstLayout(e, p.held); break;
            case 7:
            case 8: SecondLayout(e, p.held); break;
            default: break;
        }
        int motors = g->getMotorCount();
        // A single motor gets the mean of the two requests; a pad with two or more motors gets
        // each request on its own motor.
        if (motors == 1) {
            g->setMotorAt(0, (p.vibrationLow + p.vibrationHigh) * 0.5f);
        } else if (motors >= 2) {
            g->setMotorAt(0, p.vibrationLow);
            g->setMotorAt(1, p.vibrationHigh);
        }
        // Requests are used up here, so once a caller stops calling UpdateVibration the motors
        // stop on the next update.
        p.vibrationLow = p.vibrationHigh = 0.0f;
        g->setLightColor(p.lightColor);
        p.leftStick = StickOf(g, 0);
        p.rightStick = StickOf(g, 1);
        StickRows(p.leftStick, p.rightStick, p.held);
        // The pad's own accelerometer in g; pads with further sticks report
        // motion on sticks 2 and 3.
        if (g->hasAccelerometer())
            p.accelerometer = Vector4(g->getAccelerometer(0), g->getAccelerometer(1), g->getAccelerometer(2), 0.0f);
        else if (g->getStickCount() >= 3)
            p.accelerometer = Vector4(g->getStickX(2), g->getStickY(2), g->getStickX(3), 0.0f);
        else
            p.accelerometer = Vector4();
    }
    // Motion controllers (none here) would add their buttons at this point.

    for (int k = 0; k < kButtonCount; k++) {
        // Key flags are merged before pressed is computed, so a key press gives the same one-frame
        // edge as a pad button.
        if (p.keyHeld[k]) p.held[k] = 1;
        p.pressed[k] = (p.held[k] && !previous[k]) ? 1 : 0;
        if (p.held[k]) {
            p.repeatTimer[k] += dt;
            float timer = p.repeatTimer[k];
            // Repeat fires on the pressed frame, then after 0.5 s each time the timer times 7
            // crosses a whole number, about seven times a second. With dt 0.016 the timer goes
            // from 0.565 to 0.581, trunc goes from 3 to 4 and repeat fires.
            bool tick = timer > 0.5f && std::trunc((timer - dt) * 7.0f) != std::trunc(timer * 7.0f);
            p.repeat[k] = (p.pressed[k] || tick) ? 1 : 0;
        } else {
            p.repeatTimer[k] = 0.0f;
            p.repeat[k] = 0;
        }
    }
}

// Each axis is +1 for its first button, −1 for its second and 0 for both or neither.
Vector4 FromButtons(const PadState& p, int yUp, int xUp, int yDown, int xDown) {
    float y = p.held[yUp] ? 1.0f : 0.0f;
    float x = p.held[xUp] ? 1.0f : 0.0f;
    if (p.held[yDown]) y -= 1.0f;
    if (p.held[xDown]) x -= 1.0f;
    return Vector4(x, y, 0.0f, 0.0f);
}

bool EngineButtonDown(int pad, int button) {
    Gamepad* g = ConnectedGamepad(pad);
    return g && g->getButtonValue(button) != 0;
}

float TriggerOf(int pad, int button) {
    Gamepad* g = ConnectedGamepad(pad);
    // A value of 255 gives 1.0; a missing gamepad gives 0.
    return g ? float(g->getButtonValue(button)) / 255.0f : 0.0f;
}

// --- Light colours ------------------------------------------------------------

bool NearlyEqual(float a, float b) {
    // A difference below 1/524288 counts as equal outright; otherwise floats of one sign are equal
    // when their bit patterns differ by fewer than 5, within four representable values.
    if (std::fabs(a - b) < 1.0f / 524288.0f) return true;
    if ((a < 0.0f) != (b < 0.0f)) return false;
    brisvel::i32 ia, ib;
    std::memcpy(&ia, &a, 4);
    std::memcpy(&ib, &b, 4);
    brisvel::i64 d = brisvel::i64(ia) - brisvel::i64(ib);
    return d < 5 && d > -5;
}

u8 ToByte(float channel) {
    // Truncates rather than rounds; a NaN fails the >= test and gives 0.
    float v = std::trunc(channel * 255.0f);
    if (!(v >= 0.0f)) return 0;
    if (v > 255.0f) return 255;
    return u8(v);
}

// Keeps the hue, value and alpha of a colour but forces saturation to 1 for any non-grey, so (255,
// 128, 128) becomes (255, 0, 0). A grey has saturation 0, which stays 0, so every channel equals
// the value and the grey is kept.
Color32 Saturate(Color32 c) {
    float a = float((c >> 24) & 0xFF) / 255.0f;
    float r = float((c >> 16) & 0xFF) / 255.0f;
    float g = float((c >> 8) & 0xFF) / 255.0f;
    float b = float(c & 0xFF) / 255.0f;
    float largest = std::fmax(r, std::fmax(g, b));
    float smallest = std::fmin(r, std::fmin(g, b));
    float hue = 0.0f;
    if (!NearlyEqual(largest, smallest)) {
        float d = largest - smallest;
        if (NearlyEqual(largest, r))
            hue = 60.0f * ((g - b) / d);
        else if (NearlyEqual(largest, g))
            hue = 60.0f * ((b - r) / d + 2.0f);
        else
            hue = 60.0f * ((r - g) / d + 4.0f);
        if (hue < 0.0f) hue += 360.0f;
    }
    float value = largest;
    // The 0.01 floor keeps the division finite for black, whose value 0 gives black whatever the
    // saturation.
    float saturation = 1.0f - smallest / std::fmax(largest, 0.01f);
    if (saturation != 0.0f) saturation = 1.0f;
    // The sector runs 0 to 5, and % 6 maps a hue of 360 back to sector 0.
    int sector = int(std::trunc(hue / 60.0f)) % 6;
    float f = hue / 60.0f - std::floor(hue / 60.0f);
    float p = value * (1.0f - saturation);
    float q = value * (1.0f - f * saturation);
    float t = value * (1.0f - (1.0f - f) * saturation);
    float rr, gg, bb;
    switch (sector) {
        case 0: rr = value, gg = t, bb = p; break;
        case 1: rr = q, gg = value, bb = p; break;
        case 2: rr = p, gg = value, bb = t; break;
        case 3: rr = p, gg = q, bb = value; break;
        case 4: rr = t, gg = p, bb = value; break;
        default: rr = value, gg = p, bb = q; break;
    }
    return brisvel::Color32_Make(ToByte(rr), ToByte(gg), ToByte(bb), ToByte(a));
}

}  // namespace

// --- Keyboard -------------------------------------------------------------------

void Delegate::keyDown(const brisvel::KeyEvent* event) {
    if (!event) return;
    brisvel::u32 code = event->key;
    // Stripping the modifier bits lets a shifted key and the plain key share one KeyState; codes
    // of 256 and above are ignored.
    brisvel::u32 base = code & ~brisvel::u32(brisvel::kKeyModifierMask);
    if (base >= kKeyCodes) return;
    KeyState& k = _keys[base];
    if (k.down) return;  // the key's own auto-repeat
    // KeyButtons gets the full code, so the modifiers down at press time decide which buttons the
    // key holds.
    KeyButtons(code, &k);
    k.down = true;
    for (int i = 0; i < k.count; i++) {
        // The count lets two keys on one button overlap: releasing Up while W is still down leaves
        // row 0 held.
        _keyHolders[k.pad[i]][k.button[i]]++;
        _pads[k.pad[i]].keyHeld[k.button[i]] = 1;
    }
}

// A key lets go of the buttons it held, whatever modifiers are down now; a
// button another key still holds stays held.
void Delegate::keyUp(const brisvel::KeyEvent* event) {
    if (!event) return;
    brisvel::u32 base = event->key & ~brisvel::u32(brisvel::kKeyModifierMask);
    if (base >= kKeyCodes) return;
    KeyState& k = _keys[base];
    if (!k.down) return;
    for (int i = 0; i < k.count; i++) {
        u8& holders = _keyHolders[k.pad[i]][k.button[i]];
        // The count stops at zero.
        if (holders > 0) holders--;
        _pads[k.pad[i]].keyHeld[k.button[i]] = holders > 0 ? 1 : 0;
    }
    k.down = false;
    // Emptying the list means a second keyUp for the key releases nothing.
    k.count = 0;
}

// --- Life cycle -------------------------------------------------------------------

void Init() {
    brisvel::Input_SetGamepadMask(0x7F);
    // Only held, pressed and keyHeld are cleared; repeat timers, sticks and light colours keep
    // their values across a second Init.
    for (PadState& p : _pads) {
        std::memset(p.held, 0, sizeof(p.held));
        std::memset(p.pressed, 0, sizeof(p.pressed));
        std::memset(p.keyHeld, 0, sizeof(p.keyHeld));
    }
    ClearKeys();
    brisvel::Event_SetInputDelegate(&_delegate);
    brisvel::Input_EnableMouseCursor(false);
    _initiated = true;
}

void Update(float dt) {
    if (!_initiated) return;
    // Move::Update does nothing on this platform.
    Move::Update(dt);
    // Every record, including the keyboard and the digit-only pads, is rebuilt, so their pressed
    // and repeat flags advance too.
    for (int pad = 0; pad < kPadCount; pad++) _UpdatePad(pad, dt);
}

void Shutdown() {
    // The motors are stopped directly because no later Update will push zero requests.
    CancelAllVibration();
    brisvel::Event_SetInputDelegate(nullptr);
    _initiated = false;
}

// --- Buttons ----------------------------------------------------------------------

bool ButtonHeld(int pad, Button b) { return ValidPad(pad) && b >= 0 && b < kButtonCount && _pads[pad].held[b]; }
// A pad or button out of range reads as not set.
bool ButtonPressed(int pad, Button b) { return ValidPad(pad) && b >= 0 && b < kButtonCount && _pads[pad].pressed[b]; }
bool ButtonRepeat(int pad, Button b) { return ValidPad(pad) && b >= 0 && b < kButtonCount && _pads[pad].repeat[b]; }

bool ButtonHeldOnAny(Button b) {
    for (int pad = 0; pad < kPadCount; pad++)
        if (ButtonHeld(pad, b)) return true;
    return false;
}

bool ButtonPressedOnAny(Button b) {
    for (int pad = 0; pad < kPadCount; pad++)
        if (ButtonPressed(pad, b)) return true;
    return false;
}

bool ButtonRepeatOnAny(Button b) {
    for (int pad = 0; pad < kPadCount; pad++)
        if (ButtonRepeat(pad, b)) return true;
    return false;
}

// True when either the given pad or the keyboard pad pressed the button this frame.
bool ButtonPressedOrKeyboard(int pad, Button b) { return ButtonPressed(pad, b) || ButtonPressed(kKeyboardPad, b); }

// --- Devices ----------------------------------------------------------------------

bool Connected(int pad) { return ConnectedGamepad(pad) != nullptr; }

// 0 when no gamepad is connected in the slot.
int Type(int pad) {
    Gamepad* g = ConnectedGamepad(pad);
    return g ? int(g->getType()) : 0;
}

Vector4 LeftStick(int pad) {
    if (!ValidPad(pad)) return Vector4();
    // A connected gamepad gives its analogue stick; the keyboard, pads 4 to 6 and empty slots give
    // a digital vector from rows 0 to 3.
    if (pad < kGamepadSlots && Connected(pad)) return _pads[pad].leftStick;
    return FromButtons(_pads[pad], 0, 1, 2, 3);
}

Vector4 RightStick(int pad) {
    if (!ValidPad(pad)) return Vector4();
    if (pad < kGamepadSlots && Connected(pad)) return _pads[pad].rightStick;
    return FromButtons(_pads[pad], 8, 9, 10, 11);
}

// The d-pad is always digital, from rows 4 to 7.
Vector4 DPad(int pad) { return ValidPad(pad) ? FromButtons(_pads[pad], 4, 5, 6, 7) : Vector4(); }
Vector4 RightDPad(int pad) { return ValidPad(pad) ? FromButtons(_pads[pad], 8, 9, 10, 11) : Vector4(); }

// Connected rejects pads outside 0 to 3, which keeps the index in range.
Vector4 Accelerometer(int pad) { return Connected(pad) ? _pads[pad].accelerometer : Vector4(); }

bool HasAccelerometer(int pad) {
    if (pad < 0 || pad >= kGamepadSlots || !Connected(pad)) return false;
    Gamepad* g = ConnectedGamepad(pad);
    return g && g->hasAccelerometer();
}

float LeftTrigger(int pad) { return TriggerOf(pad, 15); }
float RightTrigger(int pad) { return TriggerOf(pad, 16); }

// --- Vibration and light ----------------------------------------------------------

void UpdateVibration(int pad, float low, float high) {
    // Only stored here; _UpdatePad sends it to the motors on the next update and then clears it.
    if (!ValidPad(pad)) return;
    _pads[pad].vibrationLow = low;
    _pads[pad].vibrationHigh = high;
}

void CancelAllVibration() {
    for (PadState& p : _pads) p.vibrationLow = p.vibrationHigh = 0.0f;
    for (int pad = 0; pad < kGamepadSlots; pad++) {
        if (Gamepad* g = ConnectedGamepad(pad)) {
            g->setMotorAt(0, 0.0f);
            g->setMotorAt(1, 0.0f);
        }
    }
}

void SetLightColor(int pad, Color32 color) {
    if (ValidPad(pad)) _pads[pad].lightColor = color;
}

Color32 GetLightColor(int pad) { return ValidPad(pad) ? _pads[pad].lightColor : 0; }

void SetLightColorAll(Color32 color) {
    // Only the gamepad slots are set; pads 4 to 7 keep their colours.
    for (int pad = 0; pad < kGamepadSlots; pad++) _pads[pad].lightColor = color;
}

void SaturateLightColorAll() {
    for (int pad = 0; pad < kGamepadSlots; pad++) _pads[pad].lightColor = Saturate(_pads[pad].lightColor);
}

void DimLightColor(int pad) {
    if (!ValidPad(pad)) return;
    Color32 c = _pads[pad].lightColor;
    int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
    int largest = r > g ? (r > b ? r : b) : (g > b ? g : b);
    // Example: (200, 100, 10) drops every channel by 186, giving (14, 0, 0); a colour whose
    // largest channel is below 15 is unchanged.
    if (largest >= 15) {
        int drop = largest - 14;  // each non-zero channel falls until the largest is 14
        r = r > drop ? r - drop : 0;
        g = g > drop ? g - drop : 0;
        b = b > drop ? b - drop : 0;
    }
    // Alpha is carried over untouched.
    _pads[pad].lightColor = (c & 0xFF000000u) | (Color32(r) << 16) | (Color32(g) << 8) | Color32(b);
}

// --- Session players --------------------------------------------------------------

Vector4 VirtualLeftStick(Session::Player player) {
    int c = player.controller;
    if (!ValidPad(c)) return Vector4();
    const PadState& p = _pads[c];
    // A half-controller player steers with d-pad style rows: the left half with rows 4 to 7, the
    // right half with rows 8 to 11.
    if (player.type == Session::kPlayerLeftHalf) return FromButtons(p, 4, 5, 6, 7);
    if (player.type == Session::kPlayerRightHalf) return FromButtons(p, 8, 9, 10, 11);
    Vector4 stick = LeftStick(c);
    float dx = float(p.held[5]) - float(p.held[7]);
    float dy = float(p.held[4]) - float(p.held[6]);
    // A whole-controller player gets, per axis, whichever of stick and d-pad is larger in size:
    // stick x 0.3 with d-pad right held gives x = 1.
    float x = std::fabs(stick.x) > std::fabs(dx) ? stick.x : dx;
    float y = std::fabs(stick.y) > std::fabs(dy) ? stick.y : dy;
    return Vector4(x, y, 0.0f, 0.0f);
}

Vector4 VirtualRightStick(Session::Player player) {
    // A left-half player's right stick is the controller's left stick.
    if (player.type == Session::kPlayerLeftHalf) return LeftStick(player.controller);
    return RightStick(player.controller);
}

bool VirtualKVTaunt(Session::Player player) {
    // Read straight from the gamepad, so this is false for the keyboard and for pads 4 to 7.
    return EngineButtonDown(player.controller, player.type == Session::kPlayerLeftHalf ? 6 : 7);
}

float VirtualLeftTrigger(Session::Player player) {
    // The right half reads the right trigger as its left trigger, and the left half reads the left
    // trigger as its right trigger, so each half uses one trigger for both.
    return player.type == Session::kPlayerRightHalf ? RightTrigger(player.controller) : LeftTrigger(player.controller);
}

float VirtualRightTrigger(Session::Player player) {
    return player.type == Session::kPlayerLeftHalf ? LeftTrigger(player.controller) : RightTrigger(player.controller);
}

int VirtualLuck(Session::Player player) {
    int c = player.controller;
    // Connected also keeps the index into _pads within the gamepad slots.
    if (!Connected(c)) return 0;
    const PadState& p = _pads[c];
    if (player.type == Session::kPlayerLeftHalf) {
        if (!EngineButtonDown(c, 11)) return 0;
        // While the engine button is down, the first row pressed this frame gives -1 and the
        // second gives 1; the first wins if both are pressed.
        return p.pressed[77] ? -1 : int(p.pressed[78]);
    }
    if (!EngineButtonDown(c, 3)) return 0;
    return p.pressed[75] ? -1 : int(p.pressed[76]);
}

void VirtualUpdateVibration(float low, float high, Session::Player player) {
    int c = player.controller;
    if (!ValidPad(c)) return;
    switch (player.type) {
        case Session::kPlayerWholeController: UpdateVibration(c, low, high); break;
        // The left half drives only the high motor, with the larger request. The right half drives
        // only the low motor, with the mean of both times 1.4 capped at 1, so 0.5 and 0.5 give
        // 0.7. Each half leaves the other half's request in place, so two players can share one
        // pad.
        case Session::kPlayerLeftHalf: _pads[c].vibrationHigh = std::fmax(low, high); break;
        case Session::kPlayerRightHalf: _pads[c].vibrationLow = std::fmin(1.0f, (low + high) * 0.5f * 1.4f); break;
        default: break;
    }
}

int GetControllerNum(int player) {
    // Only players 0 to 3 exist; any other number gives -1.
    if (player < 0 || player > 3) return -1;
    const Session::Player* players = Session::Get()->players;
    const Session::Player& me = players[player];
    // Every player except a right-half player plays on their own controller number.
    if (me.type != Session::kPlayerRightHalf) return me.controller;
    int partner = -1;
    // The partner is another player on the left half of the same controller who has a side
    // assigned.
    for (int i = 0; i < 4 && partner < 0; i++) {
        const Session::Player& p = players[i];
        if (i != player && p.type == Session::kPlayerLeftHalf && p.side != Session::kSideNone &&
            p.controller == me.controller)
            partner = i;
    }
    // A right-half player without such a partner keeps its controller.
    if (partner < 0) return me.controller;
    int others[2];
    int n = 0;
    // With the player and the partner left out, exactly two others remain.
    for (int i = 0; i < 4; i++)
        if (i != player && i != partner) others[n++] = i;
    const Session::Player& a = players[others[0]];
    const Session::Player& b = players[others[1]];
    // If the other two are also half players with sides on one shared controller, the result is 8
    // when this controller number is not lower than theirs and 7 otherwise; in any other case it
    // is 7.
    if (a.side != Session::kSideNone && b.side != Session::kSideNone && a.type != Session::kPlayerWholeController &&
        b.type != Session::kPlayerWholeController && a.controller == b.controller)
        return me.controller >= a.controller ? 8 : 7;
    return 7;
}

// An invalid pad gets the all-zero record.
const PadState& GetPad(int pad) { return ValidPad(pad) ? _pads[pad] : kNoPad; }

}  // namespace Input

// --- Motion controllers: none on this platform -----------------------------------

namespace Move {

// Every motion-controller call is empty, and each query reports nothing held, active or connected.
void Init(bool) {}
void Update(float) {}
void Shutdown() {}
void Reinit() {}
void SetColor(int, float, float, float) {}
void SetColorFromCharge(int) {}
void SetRumble(int, float) {}
void ResetFeedback() {}
bool Active(int) { return false; }
bool GetButtonHeld(int, Button) { return false; }
bool GetButtonPressed(int, Button) { return false; }
bool GetAnyButtonHeld(int) { return false; }
int PairState() { return 0; }
float GetAnalogueT(int) { return 0.0f; }
float GetAccelerometer(int, int) { return 0.0f; }
brisvel::Vector4 GetAccelerometer(int) { return brisvel::Vector4(); }
const brisvel::u8* GetVirtualDPad(int) { return nullptr; }

}  // namespace Move
}  // namespace Common
