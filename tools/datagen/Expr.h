// Numbers written as expressions in manifests: `{EXPR}` inside a painting operation or
// a sound line, evaluated once per member of a sequence.
#pragma once

#include <string>

#include "Manifest.h"

namespace datagen {

// The variables an expression may use: k (index from 0), i (the member's number,
// first + k), n (count) and p (phase k / n). Outside a sequence k = i = 0, n = 1, p = 0.
struct SeqVars {
    int k = 0, i = 0, n = 1;
    // When 0 or more, a place between members that k (and i and p with it) takes instead,
    // so that a sequence's motion can be painted between its own frames.
    double at = -1;
};

// Evaluates + - * / ( ), numbers, the variables and the functions sin cos (degrees),
// abs min max floor. Errors name `at`.
double EvalExpr(const std::string& expr, const SeqVars& v, const Line& at);

// Replaces every `{EXPR}` of the line's tokens by its value: in a plain word by the
// number, in a quoted text by the nearest integer (`{{` and `}}` are literal braces there).
Line Expand(const Line& line, const SeqVars& v);

// True when a token of the line holds a '{' (so that the line needs expanding).
bool HasExpression(const Line& line);

}  // namespace datagen
