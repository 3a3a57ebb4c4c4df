// Easing functions for movement and fades: (t, begin, end, duration) -> value,
// where t is the time since the movement started.
#pragma once

#include "brisvel/math/Vector.h"

namespace Common {
namespace Tween {

typedef float (*Function)(float t, float begin, float end, float duration);

float Linear(float t, float begin, float end, float duration);
float QuadEaseIn(float t, float begin, float end, float duration);
float QuadEaseInOut(float t, float begin, float end, float duration);
// An in-out curve, as its users expect from this name.
float QuintEaseIn(float t, float begin, float end, float duration);
float ExpoEaseOut(float t, float begin, float end, float duration);
float BounceEaseOut(float t, float begin, float end, float duration);
float ElasticEaseOut(float t, float begin, float end, float duration, float amplitude, float period);
brisvel::Vector2 TweenPos(float t, const brisvel::Vector2& from, const brisvel::Vector2& to, float duration,
                          Function function);

}  // namespace Tween

namespace SafeZone {
// The display's safe area needs no handling on this platform.
void Update();
void Draw();
}  // namespace SafeZone

}  // namespace Common
