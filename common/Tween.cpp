/*
 * Maps elapsed time t to a value between begin and end, for use in motion and fades. Every curve
 * runs through Ease, which pins t at or below 0 to begin and t at or above duration to end. Each
 * curve then gets the change (end - begin) and the progress t/duration. TweenPos applies one
 * chosen function separately to x and y.
 */
#include "Tween.h"

#include <algorithm>
#include <cmath>

namespace Common {
namespace Tween {

namespace {
// Every curve starts exactly at begin and ends exactly at end.
template <typename Curve>
float Ease(float t, float begin, float end, float duration, Curve curve) {
    // With a duration of 0, every t returns either begin or end, so the division below is never
    // reached.
    if (t <= 0.0f) return begin;
    if (t >= duration) return end;
    return curve(end - begin, t / duration);
}
}  // namespace

float Linear(float t, float begin, float end, float duration) {
    return Ease(t, begin, end, duration, [&](float c, float u) { return begin + c * u; });
}

float QuadEaseIn(float t, float begin, float end, float duration) {
    return Ease(t, begin, end, duration, [&](float c, float u) { return begin + c * u * u; });
}

float QuadEaseInOut(float t, float begin, float end, float duration) {
    return Ease(t, begin, end, duration, [&](float c, float) {
        // v runs from 0 to 2. The first half accelerates and the second decelerates. Example: t 1
        // of duration 4 gives v 0.5, so begin + c/8.
        float v = t / (duration * 0.5f);
        if (v < 1.0f) return begin + (c / 2.0f) * v * v;
        float w = v - 2.0f;
        return begin - (c / 2.0f) * (w * w - 2.0f);
    });
}

float QuintEaseIn(float t, float begin, float end, float duration) {
    return Ease(t, begin, end, duration, [&](float c, float) {
        // At v equal to 1 (mid-duration) both branches give begin + c/2.
        float v = t / (duration * 0.5f);
        if (v < 1.0f) return begin + (c / 2.0f) * v * v * v * v * v;
        float w = v - 2.0f;
        return begin + (c / 2.0f) * (w * w * w * w * w + 2.0f);
    });
}

float ExpoEaseOut(float t, float begin, float end, float duration) {
    // Just before duration the value is about 0.999 of the way. Ease then returns end exactly at
    // duration.
    return Ease(t, begin, end, duration, [&](float c, float u) { return begin + c * (1.0f - std::pow(2.0f, -10.0f * u)); });
}

float BounceEaseOut(float t, float begin, float end, float duration) {
    return Ease(t, begin, end, duration, [&](float c, float u) {
        const float k = 7.5625f;
        float b;
        // Chooses one of four parabolas by the band u falls in. The first rises from 0, and each
        // later one dips to its low point at its band's middle, giving the bounces.
        if (u < 0.36363636f) {
            b = k * u * u;
        } else if (u < 0.72727273f) {
            float w = u - 0.54545456f;
            b = k * w * w + 0.75f;
        } else if (u < 0.90909091f) {
            float w = u - 0.8181818f;
            b = k * w * w + 0.9375f;
        } else {
            float w = u - 0.95454544f;
            b = k * w * w + 0.984375f;
        }
        return begin + c * b;
    });
}

float ElasticEaseOut(float t, float begin, float end, float duration, float amplitude, float period) {
    return Ease(t, begin, end, duration, [&](float c, float u) {
        const float twoPi = 6.2831855f;
        // Clamping keeps the asin argument at or below 1. An amplitude below 1 gives q = 1.
        float q = std::min(1.0f / amplitude, 1.0f);
        float shift = period / twoPi * std::asin(q);
        return begin + c * (amplitude * std::pow(2.0f, -10.0f * u) * std::sin((u - shift) * twoPi / period) + 1.0f);
    });
}

brisvel::Vector2 TweenPos(float t, const brisvel::Vector2& from, const brisvel::Vector2& to, float duration,
                          Function function) {
    brisvel::Vector2 result;
    result.x = function(t, from.x, to.x, duration);
    result.y = function(t, from.y, to.y, duration);
    return result;
}

}  // namespace Tween

namespace SafeZone {
// Both are empty, so calling them has no effect.
void Update() {}
void Draw() {}
}  // namespace SafeZone

}  // namespace Common
