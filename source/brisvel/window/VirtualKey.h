// Keys reach the engine as Windows virtual-key codes (arrows 37-40, Enter 13,
// Esc 27, letters 65-90), with the punctuation keys turned into their
// characters and the modifier bits ORed in. SDL key codes are translated here,
// by one table, and nowhere else.
#pragma once

#include <SDL.h>

#include "brisvel/kernel/Types.h"

namespace brisvel {

struct KeyEvent;

// Virtual-key codes the window layer names.
enum VirtualKeyCode : u32 {
    kVirtualKeyBack = 8,
    kVirtualKeyTab = 9,
    kVirtualKeyReturn = 13,
    kVirtualKeyShift = 16,
    kVirtualKeyControl = 17,
    kVirtualKeyMenu = 18,  // Alt
    kVirtualKeyEscape = 27,
    kVirtualKeySpace = 32,
    kVirtualKeyLeft = 37,
    kVirtualKeyUp = 38,
    kVirtualKeyRight = 39,
    kVirtualKeyDown = 40,
    kVirtualKeyNumpad0 = 96,  // keypad 0 to 9 are 96 to 105
    kVirtualKeyOemPlus = 187,
    // Right Control and right Alt (the extended keys) as the engine reports them.
    kEngineKeyRightControl = 15,
    kEngineKeyRightAlt = 14,
};

// The virtual-key code of an SDL key, 0 for a key without one; *extended is
// set for the right-hand Control and Alt keys and the keypad's Enter.
u32 VirtualKey_FromSDL(SDL_Keycode key, bool* extended);

// The modifier bits of SDL's modifier state: shift, control and alt only.
u32 VirtualKey_ModifiersFromSDL(u16 mod);

// The engine's key code of a virtual key: letters and Tab pass unchanged,
// punctuation becomes its character (shifted where the key says so), right
// Control becomes 15 and right Alt 14; then the modifiers are ORed in.
u32 VirtualKey_GetKey(u32 virtualKey, bool extended, u32 modifiers);

// Both steps for one SDL key: 0 when the key has no virtual-key code.
u32 VirtualKey_TranslateSDL(SDL_Keycode key, u16 mod);

// Fills the key code and the virtual key of a key event for an SDL key; false
// (and the event untouched) when the key has no virtual-key code.
bool VirtualKey_FillKeyEvent(SDL_Keycode key, u16 mod, KeyEvent* event);

}  // namespace brisvel
