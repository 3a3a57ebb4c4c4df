/*
 * Builds the complete GLSL text of one stage around a source's entry function, and reads a source
 * lightly for function definitions and uniform declarations. BuildStageSource puts a prelude of
 * version, stage defines, attribute inputs and the layer's own uniforms before the source, then a
 * main that calls the entry and adjusts its result. SourceHasFunction and ParseUniformDecls both
 * scan a copy with comments blanked out, so a name inside a comment never counts.
 * ConstantTableProgram answers the constant queries from its constants list, and Handles point
 * straight into that list.
 */
#include "platform/gpu/EffectSource.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace gpu {

const char* const kHalfPixelUniform = "gpuHalfPixel";
const char* const kAlphaFuncUniform = "gpuAlphaFunc";
const char* const kAlphaRefUniform = "gpuAlphaRef";
const char* const kFragmentOutput = "gpuFragColor";

std::string BuildStageSource(const std::string& source, u32 stage, const char* entry, bool alphaTest) {
    std::string text = "#version 330 core\n";
    if (stage == kStageVertex) {
        text += "#define VERTEX_SHADER 1\n#define VARYING out\n";
        // Ten vec4 inputs at locations 0 to 9, the same ten attribute slots the device enables and
        // disables per draw.
        for (int i = 0; i < 10; ++i) {
            text += "layout(location = " + std::to_string(i) + ") in vec4 " + AttributeName(i) + ";\n";
        }
        text += std::string("uniform vec2 ") + kHalfPixelUniform + ";\n";
    } else {
        text += "#define PIXEL_SHADER 1\n#define VARYING in\n";
        text += std::string("layout(location = 0) out vec4 ") + kFragmentOutput + ";\n";
        if (alphaTest) {
            text += std::string("uniform int ") + kAlphaFuncUniform + ";\n";
            text += std::string("uniform int ") + kAlphaRefUniform + ";\n";
        }
    }
    // Makes compiler messages count lines from the source's first line, not from the prelude above
    // it.
    text += "#line 1\n";
    text += source;
    text += "\n";
    if (stage == kStageVertex) {
        // Direct3D 9 clip space to GL: half-pixel shift (pixel centres on integers),
        // y flipped (row 0 at the top of every target), depth 0..w to -w..w.
        text += "void main()\n{\n    vec4 p = ";
        text += entry;
        text += "();\n";
        text += std::string("    gl_Position = vec4(p.x + ") + kHalfPixelUniform + ".x * p.w, -p.y + " +
                kHalfPixelUniform + ".y * p.w, 2.0 * p.z - p.w, p.w);\n}\n";
    } else {
        text += "void main()\n{\n    vec4 c = ";
        text += entry;
        text += "();\n";
        if (!alphaTest) {
            text += std::string("    ") + kFragmentOutput + " = c;\n}\n";
            return text;
        }
        // A function value of 8 skips the test. Any value outside 2 to 7 other than 8 matches no
        // case below, so every fragment is discarded.
        text += std::string("    if (") + kAlphaFuncUniform + " != 8) {\n";
        // Alpha rounded to 0..255 to compare with the integer reference: c.a = 0.5 gives
        // floor(127.5 + 0.5) = 128.
        text += "        int a = int(floor(clamp(c.a, 0.0, 1.0) * 255.0 + 0.5));\n";
        text += std::string("        int r = ") + kAlphaRefUniform + ";\n";
        text += std::string("        int f = ") + kAlphaFuncUniform + ";\n";
        text += "        bool pass = (f == 2 && a < r) || (f == 3 && a == r) || (f == 4 && a <= r) ||\n";
        text += "                    (f == 5 && a > r) || (f == 6 && a != r) || (f == 7 && a >= r);\n";
        text += "        if (!pass) discard;\n    }\n";
        text += std::string("    ") + kFragmentOutput + " = c;\n}\n";
    }
    return text;
}

// The text with comments replaced by blanks (line breaks kept).
static std::string StripComments(const std::string& s) {
    // Only characters inside comments change, so the copy has the same length and line breaks as
    // the input. An unclosed block comment is blanked to the end; string literals are not
    // recognised.
    std::string out = s;
    size_t i = 0;
    while (i < out.size()) {
        if (out[i] == '/' && i + 1 < out.size() && out[i + 1] == '/') {
            while (i < out.size() && out[i] != '\n') out[i++] = ' ';
        } else if (out[i] == '/' && i + 1 < out.size() && out[i + 1] == '*') {
            out[i] = out[i + 1] = ' ';
            i += 2;
            while (i < out.size() && !(out[i] == '*' && i + 1 < out.size() && out[i + 1] == '/')) {
                if (out[i] != '\n') out[i] = ' ';
                ++i;
            }
            if (i < out.size()) {
                out[i] = ' ';
                if (i + 1 < out.size()) out[i + 1] = ' ';
                i += 2;
            }
        } else {
            ++i;
        }
    }
    return out;
}

static bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

static void SkipSpace(const std::string& s, size_t* i) {
    while (*i < s.size() && std::isspace(static_cast<unsigned char>(s[*i]))) ++*i;
}

static std::string ReadIdent(const std::string& s, size_t* i) {
    size_t start = *i;
    while (*i < s.size() && IsIdentChar(s[*i])) ++*i;
    return s.substr(start, *i - start);
}

bool SourceHasFunction(const std::string& source, const char* name) {
    if (!name || !*name) return false;
    std::string s = StripComments(source);
    size_t len = std::strlen(name);
    size_t pos = 0;
    while ((pos = s.find(name, pos)) != std::string::npos) {
        size_t end = pos + len;
        bool wordStart = pos == 0 || !IsIdentChar(s[pos - 1]);
        bool wordEnd = end >= s.size() || !IsIdentChar(s[end]);
        if (wordStart && wordEnd) {
            // A type name must stand before it.
            size_t b = pos;
            while (b > 0 && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
            // b != pos demands whitespace between the type and the name: "vec4 main(" passes,
            // while "x.main(" and "(main(" fail.
            bool typeBefore = b > 0 && IsIdentChar(s[b - 1]) && b != pos;
            size_t i = end;
            SkipSpace(s, &i);
            if (typeBefore && i < s.size() && s[i] == '(') {
                // Matches parentheses to the parameter list's end. Without a closing one, i runs
                // past the end and the brace check below fails.
                int depth = 0;
                for (; i < s.size(); ++i) {
                    if (s[i] == '(') ++depth;
                    if (s[i] == ')' && --depth == 0) break;
                }
                ++i;
                SkipSpace(s, &i);
                // A prototype such as "vec4 f();" ends in ';' and is not a definition.
                if (i < s.size() && s[i] == '{') return true;
            }
        }
        pos = end;
    }
    return false;
}

static u32 TypeFromName(const std::string& t) {
    if (t == "float") return kConstFloat;
    if (t == "vec2") return kConstVec2;
    if (t == "vec3") return kConstVec3;
    if (t == "vec4") return kConstVec4;
    if (t == "int" || t == "uint") return kConstInt;
    if (t == "bool") return kConstBool;
    if (t == "mat4") return kConstMat4;
    // Prefix match: sampler2D, isampler2D, usamplerCube and the like all become samplers.
    if (t.compare(0, 7, "sampler") == 0 || t.compare(0, 8, "isampler") == 0 || t.compare(0, 8, "usampler") == 0)
        return kConstSampler;
    return kConstOther;
}

std::vector<UniformDecl> ParseUniformDecls(const std::string& source) {
    std::vector<UniformDecl> out;
    std::string s = StripComments(source);
    size_t pos = 0;
    while ((pos = s.find("uniform", pos)) != std::string::npos) {
        size_t i = pos + 7;
        // Whole word only: "uniforms" or "myuniform" do not start a declaration.
        bool word = (pos == 0 || !IsIdentChar(s[pos - 1])) && i < s.size() && !IsIdentChar(s[i]);
        pos = i;
        if (!word) continue;
        SkipSpace(s, &i);
        std::string type = ReadIdent(s, &i);
        // Precision qualifiers before the type.
        while (type == "lowp" || type == "mediump" || type == "highp") {
            SkipSpace(s, &i);
            type = ReadIdent(s, &i);
        }
        // A keyword with no type after it is skipped. An interface block ("uniform Block {") reads
        // "Block" as the type, then finds no name and stops.
        if (type.empty()) continue;
        u32 kind = TypeFromName(type);
        for (;;) {
            SkipSpace(s, &i);
            std::string name = ReadIdent(s, &i);
            if (name.empty()) break;
            SkipSpace(s, &i);
            u32 elements = 1;
            if (i < s.size() && s[i] == '[') {
                // Held to 65536: no GL takes a larger uniform array, and unit
                // and slot sums over the declarations stay far from overflow.
                unsigned long n = std::strtoul(s.c_str() + i + 1, nullptr, 10);
                elements = n > 65536ul ? 65536u : u32(n);
                while (i < s.size() && s[i] != ']') ++i;
                if (i < s.size()) ++i;
                SkipSpace(s, &i);
            }
            bool known = false;
            // A name declared twice, for example in two preprocessor branches, keeps its first
            // declaration.
            for (const UniformDecl& d : out) known = known || d.name == name;
            if (!known) out.push_back(UniformDecl{name, kind, elements ? elements : 1});
            if (i < s.size() && s[i] == ',') {
                ++i;
                continue;
            }
            break;
        }
        // Scanning resumes after this declaration's last name, not just after the keyword.
        pos = i;
    }
    return out;
}

Handle ConstantTableProgram::getConstantByName(const char* name) const {
    if (!name) return nullptr;
    // The Handle points into constants, so it stays valid only while that vector is not resized.
    for (const Constant& c : constants)
        if (c.name == name) return &c;
    return nullptr;
}

bool ConstantTableProgram::getConstantDesc(Handle h, ConstantDesc* d) const {
    if (!h) return false;
    // d must not be null; the name stays owned by the constant.
    d->name = h->name.c_str();
    d->type = h->type;
    d->elements = h->elements;
    return true;
}

}  // namespace gpu
