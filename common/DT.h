// Frame timing for the game modules: the time between frames, clamped so that a
// stall never produces a huge simulation step.
#pragma once

namespace Common {
namespace DT {

void Reset();
// Seconds since the previous call, clamped to [0.0001, 0.1].
float NextDelta();
// 1 / seconds since the previous call.
float NextFPS();
void PrintMark(const char* label);

}  // namespace DT
}  // namespace Common
