// The arena selection screen's shared pieces.
#pragma once

namespace Menu {
namespace Arena {

class Screen {
public:
    // The road of a game page's "CreateArena": 7 (the list of user arenas)
    // when any slot holds one; else the session is set for a new arena in the
    // editor and the answer is 20 (start the editor), or 11 (calibration
    // first) while calibration has not been done.
    static int AdvanceToEditor();
    // Whether any custom arena slot of the save record holds a user arena.
    static bool AnyUserArena();
    // The controller on which confirm went down this frame: the first pad 0
    // to 3, else the keyboard (7); -1 when none did.
    static int ConfirmingPad();
};

}  // namespace Arena
}  // namespace Menu
