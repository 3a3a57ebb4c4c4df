// Delegates that record the events they receive as short strings, in order.
#pragma once

#include <string>
#include <vector>

#include "brisvel/input/InputEvents.h"
#include "brisvel/kernel/Event.h"

namespace inputtest {

// Records each gamepad and key callback it overrides as a string appended in arrival order, so a
// test can compare a whole sequence at once.
struct PadRecorder : brisvel::InputEventDelegate {
    std::vector<std::string> calls;
    static std::string Name(const char* what, const brisvel::GamepadEvent* e) {
        // Joins the label, pad number and button number with single spaces, so button 0 pressed on
        // pad 1 is recorded as "down 1 0".
        return std::string(what) + " " + std::to_string(e->gamepad) + " " + std::to_string(e->button);
    }
    void gamepadConnected(const brisvel::GamepadEvent* e) override { calls.push_back(Name("connected", e)); }
    void gamepadDisconnected(const brisvel::GamepadEvent* e) override { calls.push_back(Name("disconnected", e)); }
    void gamepadButtonDown(const brisvel::GamepadEvent* e) override { calls.push_back(Name("down", e)); }
    void gamepadButtonUp(const brisvel::GamepadEvent* e) override { calls.push_back(Name("up", e)); }
    // Key events keep only the key number, e.g. "key 65".
    void keyDown(const brisvel::KeyEvent* e) override { calls.push_back("key " + std::to_string(e->key)); }
    void keyUp(const brisvel::KeyEvent* e) override { calls.push_back("keyup " + std::to_string(e->key)); }
};

}  // namespace inputtest
