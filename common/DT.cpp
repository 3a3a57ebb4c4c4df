/*
 * Measures frame time from one high-resolution clock using three stamps. Reset sets all three;
 * NextDelta and NextFPS each measure from their own stamp and then advance it, so calling one does
 * not disturb the other, and PrintMark reads the reset stamp without moving it.
 */
#include "DT.h"

#include "brisvel/kernel/Kernel.h"
#include "brisvel/kernel/Time.h"

using namespace brisvel;

namespace Common {
namespace DT {

namespace {
i64 sResetStamp = 0;
i64 sFpsStamp = 0;
i64 sDeltaStamp = 0;

// The tick difference is turned into microseconds and then into seconds.
float SecondsSince(i64 stamp, i64 now) { return float(Time_GetMicroseconds(now - stamp)) / 1000000.0f; }
}  // namespace

void Reset() {
    i64 now = Time_GetHighResTimer();
    sResetStamp = sFpsStamp = sDeltaStamp = now;
}

float NextDelta() {
    i64 now = Time_GetHighResTimer();
    float elapsed = SecondsSince(sDeltaStamp, now);
    // The delta is kept between 0.0001 and 0.1 seconds; for example, a 250 ms hitch reports 0.1.
    if (elapsed < 0.0001f) elapsed = 0.0001f;
    if (elapsed > 0.1f) elapsed = 0.1f;
    sDeltaStamp = now;
    return elapsed;
}

float NextFPS() {
    i64 now = Time_GetHighResTimer();
    float elapsed = SecondsSince(sFpsStamp, now);
    sFpsStamp = now;
    // Two calls in the same microsecond: report the clamp of the delta instead of infinity.
    if (elapsed < 0.0001f) elapsed = 0.0001f;
    // For example, 0.016 seconds since the last call reports 62.5.
    return 1.0f / elapsed;
}

void PrintMark(const char* label) {
    Kernel_Log("!MARK! %.3fs after reset: %s", double(SecondsSince(sResetStamp, Time_GetHighResTimer())), label);
}

}  // namespace DT
}  // namespace Common
