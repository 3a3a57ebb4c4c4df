/*
 * Evaluates the `{EXPR}` pieces of manifest lines for one member of a sequence. Parser is a
 * recursive descent over the text: sum handles + and -, product handles * and /, unary handles
 * signs, and primary handles parentheses, numbers, variables and function calls, so precedence and
 * left-to-right grouping follow from which level calls which. ExpandToken finds each brace pair in
 * a token, evaluates it through EvalExpr and writes back a formatted number. Expand copies a line
 * only when HasExpression finds a brace. Every error goes through the Line's fail with the
 * expression quoted.
 */
#include "Expr.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace datagen {

namespace {

class Parser {
public:
    Parser(const std::string& text, const SeqVars& v, const Line& at) : s_(text), v_(v), at_(at) {}

    // All the text must be consumed, so "2 3" reads 2 and then fails at '3'; a result that
    // overflowed to infinity or became NaN is rejected here.
    double run() {
        double r = sum();
        blanks();
        if (pos_ != s_.size()) fail("unexpected '" + s_.substr(pos_, 1) + "'");
        if (!std::isfinite(r)) fail("the value is not a finite number");
        return r;
    }

private:
    // Marked noreturn, so callers such as primary's last statement and the depth check need no
    // value or cleanup after it.
    [[noreturn]] void fail(const std::string& msg) const { at_.fail("in {" + s_ + "}: " + msg); }

    void blanks() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    }
    // Skips blanks first, which is what allows spaces and tabs around every operator and
    // parenthesis.
    bool eat(char c) {
        blanks();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    // Each operator folds into the running result, giving left grouping: "8-3-2" is (8-3)-2 = 3.
    double sum() {
        double r = product();
        for (;;) {
            if (eat('+')) r += product();
            else if (eat('-')) r -= product();
            else return r;
        }
    }
    double product() {
        double r = unary();
        for (;;) {
            if (eat('*')) {
                r *= unary();
            } else if (eat('/')) {
                double d = unary();
                // Only an exact zero is caught; a tiny divisor can still overflow, which run then
                // rejects.
                if (d == 0) fail("division by zero");
                r /= d;
            } else {
                return r;
            }
        }
    }
    double unary() {
        // Every operand, including each parenthesised one, passes through here, so this bounds
        // both chains of signs and nesting depth to protect the stack.
        if (++depth_ > 64) fail("nested too deeply");
        double r;
        if (eat('-')) r = -unary();
        else if (eat('+')) r = unary();
        else r = primary();
        --depth_;
        return r;
    }
    double primary() {
        blanks();
        // Reached by a dangling operator such as "3+" or by "()".
        if (pos_ >= s_.size()) fail("missing a value");
        char c = s_[pos_];
        if (eat('(')) {
            double r = sum();
            if (!eat(')')) fail("missing ')'");
            return r;
        }
        // A sign never reaches strtod because unary takes it first; a lone "." makes strtod read
        // nothing and fails as a bad number.
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            const char* begin = s_.c_str() + pos_;
            char* end = nullptr;
            double r = std::strtod(begin, &end);
            if (end == begin) fail("bad number");
            pos_ += static_cast<size_t>(end - begin);
            return r;
        }
        if (!std::isalpha(static_cast<unsigned char>(c))) fail("unexpected '" + std::string(1, c) + "'");
        std::string name;
        while (pos_ < s_.size() && std::isalnum(static_cast<unsigned char>(s_[pos_]))) name += s_[pos_++];
        // With at set, k takes that place and i moves with it: k=2, i=7, at=2.5 gives k=2.5,
        // i=7.5, p=2.5/n.
        const double k = v_.at >= 0 ? v_.at : v_.k;
        if (name == "k") return k;
        if (name == "i") return v_.i - v_.k + k;
        if (name == "n") return v_.n;
        if (name == "p") return k / v_.n;
        // Any name that is not a variable must be followed by an argument list.
        if (!eat('(')) fail("unknown variable '" + name + "'");
        std::vector<double> args{sum()};
        while (eat(',')) args.push_back(sum());
        if (!eat(')')) fail("missing ')' after the arguments of " + name);
        // sin and cos take degrees, so "sin(90)" is 1.
        const double kDegree = 3.14159265358979323846 / 180.0;
        auto one = [&]() {
            if (args.size() != 1) fail(name + " takes one argument");
            return args[0];
        };
        if (name == "sin") return std::sin(one() * kDegree);
        if (name == "cos") return std::cos(one() * kDegree);
        if (name == "abs") return std::fabs(one());
        if (name == "floor") return std::floor(one());
        if (name == "min" || name == "max") {
            if (args.size() < 2) fail(name + " takes two or more arguments");
            double r = args[0];
            // args[0] is compared with itself first, which leaves it unchanged; "max(1,5,3)" gives
            // 5.
            for (double a : args) r = name == "min" ? std::fmin(r, a) : std::fmax(r, a);
            return r;
        }
        fail("unknown function '" + name + "'");
    }

    // References only: the parser must not outlive the text, variables or line, which EvalExpr
    // ensures by building and running it in one expression.
    const std::string& s_;
    const SeqVars& v_;
    const Line& at_;
    size_t pos_ = 0;
    int depth_ = 0;
};

// Integral values below 1e15 print without decimals (3 gives "3"); others get 9 significant digits
// (1/3 gives "0.333333333"); "-0" is mapped to "0".
std::string FormatNumber(double v) {
    char buf[64];
    if (v == std::floor(v) && std::fabs(v) < 1e15) std::snprintf(buf, sizeof buf, "%.0f", v);
    else std::snprintf(buf, sizeof buf, "%.9g", v);
    std::string s = buf;
    return s == "-0" ? "0" : s;
}

std::string ExpandToken(const Token& t, const SeqVars& v, const Line& at) {
    std::string out;
    const std::string& s = t.text;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        // Doubled braces are literal only in quoted tokens; in a plain word every '{' starts an
        // expression.
        if (t.quoted && (c == '{' || c == '}') && i + 1 < s.size() && s[i + 1] == c) {
            out += c;  // "{{" and "}}" are literal braces in a text
            ++i;
            continue;
        }
        if (c != '{') {
            out += c;
            continue;
        }
        // The expression runs to the first '}', so it cannot itself contain one.
        size_t close = s.find('}', i + 1);
        if (close == std::string::npos) at.fail("'{' without its '}'");
        double value = EvalExpr(s.substr(i + 1, close - i - 1), v, at);
        if (t.quoted) {
            // The limit keeps the rounded value inside FormatNumber's integer branch.
            if (std::fabs(value) > 1e15) at.fail("{" + s.substr(i + 1, close - i - 1) + "} is too large for a text");
            // std::round sends halves away from zero: 2.5 gives "3", -2.5 gives "-3", and -0.4
            // rounds to -0 and prints "0".
            out += FormatNumber(std::round(value));
        } else {
            out += FormatNumber(value);
        }
        // The loop's increment then resumes just after the '}'.
        i = close;
    }
    return out;
}

}  // namespace

double EvalExpr(const std::string& expr, const SeqVars& v, const Line& at) { return Parser(expr, v, at).run(); }

bool HasExpression(const Line& line) {
    for (const Token& t : line.tokens)
        if (t.text.find('{') != std::string::npos || (t.quoted && t.text.find('}') != std::string::npos)) return true;
    return false;
}

Line Expand(const Line& line, const SeqVars& v) {
    // Lines without braces come back as an unchanged copy; errors always cite the original line.
    if (!HasExpression(line)) return line;
    Line out = line;
    for (Token& t : out.tokens) t.text = ExpandToken(t, v, line);
    return out;
}

}  // namespace datagen
