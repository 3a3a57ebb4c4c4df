/*
 * Translates SDL key codes and modifier state into the engine's key codes. VirtualKey_FromSDL
 * looks the key up in one table to get a virtual-key code and an extended bit. VirtualKey_GetKey
 * turns punctuation into characters, picks the right-hand Control and Alt codes and ORs in the
 * modifier bits, and VirtualKey_FillKeyEvent chains both steps for a key event.
 */
#include "brisvel/window/VirtualKey.h"

#include "brisvel/input/InputEvents.h"

namespace brisvel {

namespace {

// One table row: an SDL key, its virtual-key code and whether it counts as extended.
struct KeyEntry {
    SDL_Keycode key;
    u8 virtualKey;
    bool extended;
};

// SDL key code to virtual-key code. Character keys follow the keyboard layout
// as virtual keys do; the others are fixed keys.
const KeyEntry kKeyTable[] = {
    {SDLK_BACKSPACE, 8, false}, {SDLK_TAB, 9, false}, {SDLK_RETURN, 13, false}, {SDLK_ESCAPE, 27, false},
    {SDLK_SPACE, 32, false}, {SDLK_DELETE, 46, false},
    {SDLK_0, 48, false}, {SDLK_1, 49, false}, {SDLK_2, 50, false}, {SDLK_3, 51, false}, {SDLK_4, 52, false},
    {SDLK_5, 53, false}, {SDLK_6, 54, false}, {SDLK_7, 55, false}, {SDLK_8, 56, false}, {SDLK_9, 57, false},
    {SDLK_a, 65, false}, {SDLK_b, 66, false}, {SDLK_c, 67, false}, {SDLK_d, 68, false}, {SDLK_e, 69, false},
    {SDLK_f, 70, false}, {SDLK_g, 71, false}, {SDLK_h, 72, false}, {SDLK_i, 73, false}, {SDLK_j, 74, false},
    {SDLK_k, 75, false}, {SDLK_l, 76, false}, {SDLK_m, 77, false}, {SDLK_n, 78, false}, {SDLK_o, 79, false},
    {SDLK_p, 80, false}, {SDLK_q, 81, false}, {SDLK_r, 82, false}, {SDLK_s, 83, false}, {SDLK_t, 84, false},
    {SDLK_u, 85, false}, {SDLK_v, 86, false}, {SDLK_w, 87, false}, {SDLK_x, 88, false}, {SDLK_y, 89, false},
    {SDLK_z, 90, false},
    {SDLK_SEMICOLON, 186, false}, {SDLK_EQUALS, 187, false}, {SDLK_PLUS, 187, false}, {SDLK_COMMA, 188, false},
    {SDLK_MINUS, 189, false}, {SDLK_PERIOD, 190, false}, {SDLK_SLASH, 191, false}, {SDLK_BACKQUOTE, 192, false},
    {SDLK_LEFTBRACKET, 219, false}, {SDLK_BACKSLASH, 220, false}, {SDLK_RIGHTBRACKET, 221, false},
    {SDLK_QUOTE, 222, false}, {SDLK_LESS, 226, false},
    {SDLK_PAUSE, 19, false}, {SDLK_CAPSLOCK, 20, false}, {SDLK_PAGEUP, 33, false}, {SDLK_PAGEDOWN, 34, false},
    {SDLK_END, 35, false}, {SDLK_HOME, 36, false}, {SDLK_LEFT, 37, false}, {SDLK_UP, 38, false},
    {SDLK_RIGHT, 39, false}, {SDLK_DOWN, 40, false}, {SDLK_PRINTSCREEN, 44, false}, {SDLK_INSERT, 45, false},
    {SDLK_LGUI, 91, false}, {SDLK_RGUI, 92, false}, {SDLK_APPLICATION, 93, false},
    {SDLK_KP_0, 96, false}, {SDLK_KP_1, 97, false}, {SDLK_KP_2, 98, false}, {SDLK_KP_3, 99, false},
    {SDLK_KP_4, 100, false}, {SDLK_KP_5, 101, false}, {SDLK_KP_6, 102, false}, {SDLK_KP_7, 103, false},
    {SDLK_KP_8, 104, false}, {SDLK_KP_9, 105, false}, {SDLK_KP_MULTIPLY, 106, false}, {SDLK_KP_PLUS, 107, false},
    {SDLK_KP_MINUS, 109, false}, {SDLK_KP_PERIOD, 110, false}, {SDLK_KP_DIVIDE, 111, false},
    {SDLK_KP_ENTER, 13, true},
    {SDLK_F1, 112, false}, {SDLK_F2, 113, false}, {SDLK_F3, 114, false}, {SDLK_F4, 115, false},
    {SDLK_F5, 116, false}, {SDLK_F6, 117, false}, {SDLK_F7, 118, false}, {SDLK_F8, 119, false},
    {SDLK_F9, 120, false}, {SDLK_F10, 121, false}, {SDLK_F11, 122, false}, {SDLK_F12, 123, false},
    {SDLK_F13, 124, false}, {SDLK_F14, 125, false}, {SDLK_F15, 126, false}, {SDLK_F16, 127, false},
    {SDLK_F17, 128, false}, {SDLK_F18, 129, false}, {SDLK_F19, 130, false}, {SDLK_F20, 131, false},
    {SDLK_F21, 132, false}, {SDLK_F22, 133, false}, {SDLK_F23, 134, false}, {SDLK_F24, 135, false},
    {SDLK_NUMLOCKCLEAR, 144, false}, {SDLK_SCROLLLOCK, 145, false},
    {SDLK_LSHIFT, 16, false}, {SDLK_RSHIFT, 16, false}, {SDLK_LCTRL, 17, false}, {SDLK_RCTRL, 17, true},
    {SDLK_LALT, 18, false}, {SDLK_RALT, 18, true},
};

}  // namespace

u32 VirtualKey_FromSDL(SDL_Keycode key, bool* extended) {
    // Linear search in which the first matching row wins. Several SDL keys share a code: equals
    // and plus both give 187, and both Shift keys give 16.
    for (const KeyEntry& entry : kKeyTable) {
        if (entry.key == key) {
            if (extended) *extended = entry.extended;
            return entry.virtualKey;
        }
    }
    // Unknown keys clear *extended too, so callers never read a stale value.
    if (extended) *extended = false;
    return 0;
}

u32 VirtualKey_ModifiersFromSDL(u16 mod) {
    u32 bits = 0;
    // KMOD_SHIFT, KMOD_CTRL and KMOD_ALT each cover both sides, so left and right modifiers give
    // the same bit; other SDL modifiers such as GUI or caps lock are dropped.
    if (mod & KMOD_SHIFT) bits |= kKeyModifierShift;
    if (mod & KMOD_CTRL) bits |= kKeyModifierControl;
    if (mod & KMOD_ALT) bits |= kKeyModifierAlt;
    return bits;
}

u32 VirtualKey_GetKey(u32 virtualKey, bool extended, u32 modifiers) {
    bool shift = (modifiers & kKeyModifierShift) != 0;
    u32 code = virtualKey;
    // Only the listed codes change; letters, digits, keypad keys and codes such as 187 and 226
    // pass through. Example: slash is 191, so with Shift it becomes '?' and without it '/'.
    // Letters stay 65 to 90 whatever the Shift state.
    switch (virtualKey) {
        case 186: code = shift ? ':' : ';'; break;
        case 188: code = ','; break;
        case 189: code = '-'; break;
        case 190: code = '.'; break;
        case 191: code = shift ? '?' : '/'; break;
        case 192: code = shift ? '~' : '`'; break;
        case 219: code = shift ? '{' : '['; break;
        case 220: code = shift ? '|' : '\\'; break;
        case 221: code = shift ? '}' : ']'; break;
        case 222: code = shift ? '"' : '\''; break;
        // The extended bit matters only here: right Control 17 becomes 15 and right Alt 18 becomes
        // 14, while keypad Enter stays 13 like Return.
        case kVirtualKeyControl:
            if (extended) code = kEngineKeyRightControl;
            break;
        case kVirtualKeyMenu:
            if (extended) code = kEngineKeyRightAlt;
            break;
        default: break;
    }
    // The key code and the modifier bits share one returned value.
    return code | modifiers;
}

u32 VirtualKey_TranslateSDL(SDL_Keycode key, u16 mod) {
    KeyEvent event;
    // The event is local scratch; the result is 0 for a key without a virtual-key code.
    return VirtualKey_FillKeyEvent(key, mod, &event) ? event.key : 0;
}

bool VirtualKey_FillKeyEvent(SDL_Keycode key, u16 mod, KeyEvent* event) {
    bool extended = false;
    const u32 virtualKey = VirtualKey_FromSDL(key, &extended);
    // Returning before any write leaves the event untouched for unknown keys.
    if (!virtualKey) return false;
    // Only key and virtualKey are written; the caller sets the event type.
    event->key = VirtualKey_GetKey(virtualKey, extended, VirtualKey_ModifiersFromSDL(mod));
    event->virtualKey = virtualKey;
    return true;
}

}  // namespace brisvel
