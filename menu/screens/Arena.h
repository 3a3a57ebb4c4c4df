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
};

}  // namespace Arena
}  // namespace Menu
