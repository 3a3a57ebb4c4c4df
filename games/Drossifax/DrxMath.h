// Small math helpers of the game: directions in degrees with 0 pointing right and 90 up
// the screen (screen y grows downward), rounding and easing curves.
#pragma once

namespace Drossifax {

// True strictly inside (-0.1, 0.1).
bool ApproximatelyZero(float x);
// The fractional part, with the sign of x.
float Fractional(float x);
// Rounds halves to the odd neighbour (2.5 -> 3, 3.5 -> 3); a negative value keeps its
// integer part (-1.7 -> -1), since its fraction is never above one half.
float Round(float x);
float LengthDirX(float len, float dir);
float LengthDirY(float len, float dir);
// Direction from (x1, y1) to (x2, y2), -180 to 180 degrees.
float PointDirection(float x1, float y1, float x2, float y2);
float PointDistance(float x1, float y1, float x2, float y2);
// Easing curves: t the time so far, b the start, c the change, d the duration.
float EaseOutQuad(float t, float b, float c, float d);
float EaseOutQuart(float t, float b, float c, float d);
// Within 0 <= t <= d this climbs as a cube to b + c / 16; the camera's timings are
// tuned to that curve.
float EaseInOutCubic(float t, float b, float c, float d);

}  // namespace Drossifax
