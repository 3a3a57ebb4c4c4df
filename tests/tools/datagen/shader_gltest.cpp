// Compiles and links every variant of every generated shader with a real OpenGL 3.3
// core context, wrapped the way the gpu layer's shader convention describes: the
// #version line, the stage define, VARYING, the vertex inputs at their locations,
// and a main that calls the variant's entry function.
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "DataReaders.h"
#include "TestSupport.h"

using namespace datacheck;
namespace fs = std::filesystem;

namespace {

class GlContext : public ::testing::Test {
protected:
    void SetUp() override {
        // A 3.3 core context is requested before the window is created, on a hidden 64x64 window.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window_ = SDL_CreateWindow("shaders", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_TRUE(window_) << SDL_GetError();
        context_ = SDL_GL_CreateContext(window_);
        ASSERT_TRUE(context_) << SDL_GetError();
    }
    void TearDown() override {
        // Both handles are checked, because a failed ASSERT in SetUp can leave either one null
        // before TearDown runs.
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

// On failure, the info log (at most 4095 characters) is appended to *log, the shader is deleted,
// and 0 is returned. On success, the caller owns the returned shader and must delete it.
GLuint Compile(GLenum stage, const std::string& text, std::string* log) {
    GLuint s = glCreateShader(stage);
    const char* p = text.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[4096] = {};
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        *log += buf;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// The vertex stage of every variant gets the same ten vec4 inputs, at locations 0 through 9.
const char* kInputs =
    "layout(location = 0) in vec4 inPosition;\n"
    "layout(location = 1) in vec4 inNormal;\n"
    "layout(location = 2) in vec4 inTangent;\n"
    "layout(location = 3) in vec4 inBinormal;\n"
    "layout(location = 4) in vec4 inTexCoord0;\n"
    "layout(location = 5) in vec4 inTexCoord1;\n"
    "layout(location = 6) in vec4 inColor0;\n"
    "layout(location = 7) in vec4 inColor1;\n"
    "layout(location = 8) in vec4 inBlendIndices;\n"
    "layout(location = 9) in vec4 inBlendWeights;\n";

TEST_F(GlContext, EveryShaderVariantCompilesAndLinks) {
    int programs = 0;
    for (auto& e : fs::directory_iterator(testsupport::DataDir() + "/Shaders")) {
        std::string file = e.path().filename().string();
        SCOPED_TRACE(file);
        Blob b = Load(e.path().string());
        ASSERT_GE(b.size(), 28u);
        // The 28-byte header holds, at offsets 12..24, the variant table's offset and count, then
        // the sampler table's offset and count.
        uint32_t vAt = b.u32(12), vn = b.u32(16), sAt = b.u32(20), sn = b.u32(24);
        std::set<std::string> samplers;
        // Sampler records are 65 bytes apart, and each name occupies up to 32 bytes at the start
        // of its record.
        for (uint32_t i = 0; i < sn; ++i) samplers.insert(b.name(sAt + 65 * i, 32));
        for (uint32_t i = 0; i < vn; ++i) {
            size_t v = vAt + 120 * i;
            // Variant records are 120 bytes. They hold the name at 0, the source offset and length
            // at 32 and 36, the vertex entry at 40 and the pixel entry at 80.
            std::string variant = b.name(v, 32), vs = b.name(v + 40, 40), ps = b.name(v + 80, 32);
            SCOPED_TRACE(variant);
            std::string src = b.bytes.substr(b.u32(v + 32), b.u32(v + 36));
            std::string log;
            GLuint vsh = Compile(GL_VERTEX_SHADER,
                                 std::string("#version 330 core\n#define VERTEX_SHADER 1\n#define VARYING out\n") +
                                     kInputs + "#line 1\n" + src + "\nvoid main() { vec4 p = " + vs +
                                     "(); gl_Position = vec4(p.x, -p.y, 2.0 * p.z - p.w, p.w); }\n",
                                 &log);
            GLuint fsh = Compile(GL_FRAGMENT_SHADER,
                                 std::string("#version 330 core\n#define PIXEL_SHADER 1\n#define VARYING in\n"
                                             "out vec4 gpuFragColor;\n#line 1\n") +
                                     src + "\nvoid main() { gpuFragColor = " + ps + "(); }\n",
                                 &log);
            // Both stages must compile before linking. The log then holds the errors of whichever
            // stage failed.
            ASSERT_TRUE(vsh && fsh) << log;
            GLuint prog = glCreateProgram();
            glAttachShader(prog, vsh);
            glAttachShader(prog, fsh);
            glLinkProgram(prog);
            GLint ok = 0;
            glGetProgramiv(prog, GL_LINK_STATUS, &ok);
            char buf[4096] = {};
            glGetProgramInfoLog(prog, sizeof buf, nullptr, buf);
            EXPECT_TRUE(ok) << buf;
            // The 2D matrix is read by every variant; the colour sampler by every
            // variant that samples it.
            EXPECT_GE(glGetUniformLocation(prog, "sLocalToProjMatrix"), 0);
            // These pixel entries draw without a texture, so sColorMap may be dropped from them
            // even when the file declares it.
            const std::set<std::string> untextured = {"psColorOnly", "psFlat", "psError", "psShadowMap",
                                                      "psCracktroBg"};
            if (!untextured.count(ps) && samplers.count("sColorMap")) {
                EXPECT_GE(glGetUniformLocation(prog, "sColorMap"), 0);
            }
            if (file == "zonq.qzshader") {
                EXPECT_GE(glGetUniformLocation(prog, "offset"), 0);
            }
            if (file == "bloom.qzshader" || file == "cracktrobg.qzshader") {
                EXPECT_GE(glGetUniformLocation(prog, "time"), 0);
            }
            glDeleteProgram(prog);
            glDeleteShader(vsh);
            glDeleteShader(fsh);
            ++programs;
        }
    }
    // Programs are counted over all variants of all files in the folder.
    EXPECT_GE(programs, 12);
}

}  // namespace
