// Effect source texts (GLSL.md): the stage texts the layer builds around a
// variant's entry functions, and a light reader of the declarations in a source.
#pragma once

#include <string>
#include <vector>

#include "platform/gpu/Gpu.h"

namespace gpu {

// A uniform of a linked program (what a Handle points at).
struct Constant {
    std::string name;
    int location = -1;   // GL location; index in the recording double
    int plainLocation = -1;  // GL location in the program variant without the alpha test
    u32 type = kConstOther;
    u32 elements = 1;    // array size
    int samplerUnit = -1;
};

// A program whose uniforms are a list of Constants: the queries every device
// answers the same way.
class ConstantTableProgram : public Program {
public:
    Handle getConstantByName(const char* name) const override;
    bool getConstantDesc(Handle h, ConstantDesc* d) const override;
    int getSamplerIndex(Handle h) const override { return h ? h->samplerUnit : -1; }
    u32 getConstantCount() const override { return u32(constants.size()); }
    Handle getConstant(u32 index) const override { return index < constants.size() ? &constants[index] : nullptr; }

    std::vector<Constant> constants;

protected:
    ~ConstantTableProgram() override = default;
};

// Names of the layer's own uniforms.
extern const char* const kHalfPixelUniform;   // vec2: (1 / viewport width, 1 / viewport height)
extern const char* const kAlphaFuncUniform;   // int: Cmp value, kCmpAlways when the test is off
extern const char* const kAlphaRefUniform;    // int: 0..255
extern const char* const kFragmentOutput;     // the pixel stage's output

// The complete GLSL text of one stage around the entry function. A pixel stage
// carries the emulated alpha test unless `alphaTest` is false (the variant used
// while the test is off: no uniforms of the test, no discard).
std::string BuildStageSource(const std::string& source, u32 stage, const char* entry, bool alphaTest = true);

// True when the source defines `name(` as a function (a type name before it and an
// opening brace after its parameter list).
bool SourceHasFunction(const std::string& source, const char* name);

// A uniform declaration found in a source text.
struct UniformDecl {
    std::string name;
    u32 type;      // ConstantType
    u32 elements;  // 1 for a plain uniform; at most 65536
};
// Every `uniform <type> <name>[n], ...;` of the text, in order, whatever the
// preprocessor guards (comments are skipped).
std::vector<UniformDecl> ParseUniformDecls(const std::string& source);

}  // namespace gpu
