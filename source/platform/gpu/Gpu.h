// The gpu layer: a Direct3D-9-style graphics interface of our own. The engine's
// render back end talks to a gpu::Driver (adapter queries, device creation) and a
// gpu::Device (states, samplers, buffers, targets, draws, clears, present). Two
// implementations exist: the OpenGL 3.3 core one (GLDevice.cpp, over SDL2 and
// libepoxy) and the recording test double (RecordingDevice.h), which records every
// call in order and keeps the state it was given.
//
// Rules the GL implementation keeps so that code written for Direct3D 9 draws the
// same picture:
// - pixel centres lie on integer coordinates (the vertex epilogue adds the
//   half-pixel shift); row 0 of textures and render targets is the top row;
// - clip-space depth is 0..w, mapped to the viewport's MinZ..MaxZ;
// - clears touch only the viewport and ignore the write masks;
// - the alpha test is a render state, carried out in the pixel epilogue;
// - one sampler object per texture unit holds that unit's filter/address states;
// - vertex colours are four bytes B, G, R, A (a little-endian A8R8G8B8 word);
// - draws from client memory are streamed through a dynamic buffer.
// The device never gets lost on GL; testCooperativeLevel and reset still work.
// sRGB: a texture or target made with kUsageSrgb is stored in its format's sRGB
// form (8-bit RGB(A) and DXT1/3; any other format stays linear). While
// kRsSrgbWriteEnable is on, draws and clears into such a target encode their
// colours; a sampler decodes such a texture only while its kSampSrgbTexture is
// on. Without decode control (GL_EXT_texture_sRGB_decode) sampled textures are
// stored linearly and never decoded; renderbuffers keep their sRGB form.
//
// Objects are reference counted (release() at the last reference deletes them).
// Shader text follows source/platform/gpu/GLSL.md.
#pragma once

#include <string>

#include "brisvel/kernel/Types.h"

struct SDL_Window;

namespace gpu {

using brisvel::f32;
using brisvel::i32;
using brisvel::u16;
using brisvel::u32;
using brisvel::u64;
using brisvel::u8;

// ---------------------------------------------------------------------------
// Results (the numeric codes of the Direct3D 9 errors the engine names).

typedef long Result;
enum : long {
    kOk = 0,
    kErrDeviceLost = 0x88760868L,
    kErrDeviceNotReset = 0x88760869L,
    kErrOutOfMemory = 0x8007000EL,
    kErrOutOfVideoMemory = 0x8876017CL,
    kErrNotFound = 0x88760866L,
    kErrNotAvailable = 0x8876086AL,
    kErrInvalidDevice = 0x8876086BL,
    kErrInvalidCall = 0x8876086CL,
    kErrInvalidData = 0x88760B59L,
};
inline bool Failed(Result r) { return r != kOk; }
// "OK", "DEVICELOST", ... or null for an unknown code.
const char* ResultName(Result r);

// ---------------------------------------------------------------------------
// Formats (Direct3D 9 numbering).

constexpr u32 MakeFourCC(char a, char b, char c, char d) {
    return u32(u8(a)) | (u32(u8(b)) << 8) | (u32(u8(c)) << 16) | (u32(u8(d)) << 24);
}

enum Format : u32 {
    kFormatUnknown = 0,
    kFormatR8G8B8 = 20,          // bytes B, G, R
    kFormatA8R8G8B8 = 21,        // bytes B, G, R, A
    kFormatX8R8G8B8 = 22,        // bytes B, G, R, (unused)
    kFormatR5G6B5 = 23,
    kFormatA8 = 28,
    kFormatA8B8G8R8 = 32,        // bytes R, G, B, A
    kFormatL8 = 50,
    kFormatA8L8 = 51,            // bytes L, A
    kFormatD24S8 = 75,
    kFormatD24X8 = 77,
    kFormatD16 = 80,
    kFormatD24FS8 = 83,
    kFormatIndex16 = 101,
    kFormatIndex32 = 102,
    kFormatR16F = 111,
    kFormatG16R16F = 112,
    kFormatA16B16G16R16F = 113,
    kFormatR32F = 114,
    kFormatG32R32F = 115,
    kFormatA32B32G32R32F = 116,
    kFormatDXT1 = MakeFourCC('D', 'X', 'T', '1'),
    kFormatDXT3 = MakeFourCC('D', 'X', 'T', '3'),
    kFormatNull = MakeFourCC('N', 'U', 'L', 'L'),  // render target without memory
    kFormatINTZ = MakeFourCC('I', 'N', 'T', 'Z'),  // depth readable as a texture
    kFormatRESV = MakeFourCC('R', 'E', 'S', 'V'),
};
const char* FormatName(u32 format);
bool IsDepthFormat(u32 format);
bool IsCompressedFormat(u32 format);
// Bytes per pixel of an uncompressed format (0 for compressed, null and unknown ones).
u32 FormatBytesPerPixel(u32 format);
// Bytes of one row of a level w texels wide (block rows for compressed formats).
u32 FormatRowPitch(u32 format, u32 width);
// Rows stored for a level h texels high (block rows for compressed formats).
u32 FormatRowCount(u32 format, u32 height);

enum MultiSampleType : u32 { kMultiSampleNone = 0 };  // otherwise the sample count 2..16

enum Pool : u32 { kPoolDefault = 0, kPoolManaged = 1, kPoolSystemMem = 2 };

enum Usage : u32 {
    kUsageRenderTarget = 0x1,
    kUsageDepthStencil = 0x2,
    kUsageWriteOnly = 0x8,
    kUsageDynamic = 0x200,
    kUsageSrgb = 0x10000,  // stored as sRGB (see the top of this file)
};

enum LockFlags : u32 { kLockReadOnly = 0x10, kLockDiscard = 0x2000 };

enum ResourceType : u32 { kResourceSurface = 1, kResourceTexture = 3 };

// ---------------------------------------------------------------------------
// Render states and their values.

enum RenderState : u32 {
    kRsZEnable,
    kRsFillMode,
    kRsZWriteEnable,
    kRsAlphaTestEnable,
    kRsSrcBlend,
    kRsDestBlend,
    kRsCullMode,
    kRsZFunc,
    kRsAlphaRef,
    kRsAlphaFunc,
    kRsAlphaBlendEnable,
    kRsColorWriteEnable,
    kRsSlopeScaleDepthBias,  // float bits
    kRsDepthBias,            // float bits
    kRsSrgbWriteEnable,
    kRenderStateCount
};
const char* RenderStateName(u32 state);

enum Blend : u32 {
    kBlendZero = 1,
    kBlendOne = 2,
    kBlendSrcColor = 3,
    kBlendInvSrcColor = 4,
    kBlendSrcAlpha = 5,
    kBlendInvSrcAlpha = 6,
    kBlendDestAlpha = 7,
    kBlendInvDestAlpha = 8,
    kBlendDestColor = 9,
    kBlendInvDestColor = 10,
};
enum Cull : u32 { kCullNone = 1, kCullCW = 2, kCullCCW = 3 };
enum Fill : u32 { kFillPoint = 1, kFillWireframe = 2, kFillSolid = 3 };
enum Cmp : u32 {
    kCmpNever = 1,
    kCmpLess = 2,
    kCmpEqual = 3,
    kCmpLessEqual = 4,
    kCmpGreater = 5,
    kCmpNotEqual = 6,
    kCmpGreaterEqual = 7,
    kCmpAlways = 8,
};
// The value of a render state as text ("SRCALPHA", "CW", "LESSEQUAL", "1", "0.5").
std::string RenderStateValueText(u32 state, u32 value);

enum SamplerState : u32 {
    kSampAddressU,
    kSampAddressV,
    kSampMagFilter,
    kSampMinFilter,
    kSampMipFilter,
    kSampMipMapLodBias,  // float bits
    kSampMaxAnisotropy,
    kSampSrgbTexture,
    kSamplerStateCount
};
const char* SamplerStateName(u32 state);
enum TextureFilter : u32 { kFilterNone = 0, kFilterPoint = 1, kFilterLinear = 2, kFilterAnisotropic = 3 };
enum TextureAddress : u32 { kAddressWrap = 1, kAddressMirror = 2, kAddressClamp = 3 };
std::string SamplerStateValueText(u32 state, u32 value);

enum { kMaxSamplers = 16, kMaxRenderTargets = 4 };

enum ClearFlags : u32 { kClearTarget = 1, kClearZBuffer = 2, kClearStencil = 4 };

enum PrimitiveType : u32 {
    kPrimPointList = 1,
    kPrimLineList = 2,
    kPrimLineStrip = 3,
    kPrimTriangleList = 4,
    kPrimTriangleStrip = 5,
    kPrimTriangleFan = 6,
};
const char* PrimitiveTypeName(u32 type);
// Vertices (or indices) that primCount primitives of the type use.
u32 PrimitiveVertexCount(u32 type, u32 primCount);

inline u32 FloatBits(f32 v) {
    union { f32 f; u32 u; } c;
    c.f = v;
    return c.u;
}
inline f32 BitsFloat(u32 v) {
    union { f32 f; u32 u; } c;
    c.u = v;
    return c.f;
}

// ---------------------------------------------------------------------------
// Vertex declarations.

enum DeclType : u8 {
    kDeclFloat1 = 0,
    kDeclFloat2 = 1,
    kDeclFloat3 = 2,
    kDeclFloat4 = 3,
    kDeclColor = 4,   // 4 bytes B, G, R, A, normalised, read as (r, g, b, a)
    kDeclUByte4 = 5,  // 4 unsigned bytes, not normalised
    kDeclShort2 = 6,  // 2 signed 16-bit values, not normalised
    kDeclFloat16x2 = 15,
    kDeclFloat16x4 = 16,
    kDeclUnused = 17,
};
const char* DeclTypeName(u32 type);

enum DeclUsage : u8 {
    kUsagePosition = 0,
    kUsageBlendWeight = 1,
    kUsageBlendIndices = 2,
    kUsageNormal = 3,
    kUsageTexCoord = 5,
    kUsageTangent = 6,
    kUsageBinormal = 7,
    kUsageColor = 10,
};
const char* DeclUsageName(u32 usage);

struct VertexElement {
    u16 stream;  // 0xFF ends the list
    u16 offset;
    u8 type;     // DeclType
    u8 method;   // 0
    u8 usage;    // DeclUsage
    u8 usageIndex;
};
constexpr VertexElement kDeclEnd = {0xFF, 0, kDeclUnused, 0, 0, 0};

// The shader input location of an element (GLSL.md section 3), -1 for none.
int DeclAttributeLocation(u32 usage, u32 usageIndex);
// The name of the shader input at a location ("inPosition", ...), null when none.
const char* AttributeName(int location);

// ---------------------------------------------------------------------------
// Objects.

class Device;
class Driver;

class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    u32 addRef() { return ++refCount; }
    u32 release() {
        u32 left = --refCount;
        if (left == 0) delete this;
        return left;
    }
    u32 getRefCount() const { return refCount; }

protected:
    virtual ~Object() = default;

private:
    u32 refCount = 1;
};

// Textures, surfaces and buffers: the objects the engine hands to its delayed-release list.
class Resource : public Object {};

struct SurfaceDesc {
    u32 format = kFormatUnknown;
    u32 usage = 0;
    u32 pool = kPoolDefault;
    u32 multiSampleType = kMultiSampleNone;
    u32 width = 0;
    u32 height = 0;
};

// The size of a mip level: halved per level, at least 1.
u32 LevelSize(u32 size, u32 level);
// The description of one level of a texture of that size, usage, format and pool.
SurfaceDesc TextureLevelDesc(u32 width, u32 height, u32 level, u32 usage, u32 format, u32 pool);

struct LockedRect {
    i32 pitch = 0;
    void* bits = nullptr;
};

class Surface : public Resource {
public:
    virtual void getDesc(SurfaceDesc* desc) const = 0;
};

class Texture : public Resource {
public:
    virtual u32 getLevelCount() const = 0;
    virtual Result getLevelDesc(u32 level, SurfaceDesc* desc) const = 0;
    // The surface of one level (one more reference for the caller).
    virtual Result getSurfaceLevel(u32 level, Surface** surface) = 0;
    // Rows top first, `pitch` bytes apart (block rows for compressed formats).
    virtual Result lockRect(u32 level, LockedRect* locked, u32 flags) = 0;
    virtual Result unlockRect(u32 level) = 0;
    // Fills levels 1 and up from level 0 (box filter).
    virtual void generateMipSubLevels() = 0;
};

class VertexBuffer : public Resource {
public:
    virtual u32 getSize() const = 0;
    virtual Result lock(u32 offset, u32 size, void** data, u32 flags) = 0;
    virtual Result unlock() = 0;
};

class IndexBuffer : public Resource {
public:
    virtual u32 getSize() const = 0;
    virtual u32 getFormat() const = 0;  // kFormatIndex16 or kFormatIndex32
    virtual Result lock(u32 offset, u32 size, void** data, u32 flags) = 0;
    virtual Result unlock() = 0;
};

class VertexDeclaration : public Object {
public:
    // The elements without the end marker.
    virtual const VertexElement* getElements(u32* count) const = 0;
};

// A uniform of a linked program; null handles stand for missing uniforms.
struct Constant;
typedef const Constant* Handle;

enum ConstantType : u32 {
    kConstFloat,
    kConstVec2,
    kConstVec3,
    kConstVec4,
    kConstInt,
    kConstBool,
    kConstMat4,
    kConstSampler,
    kConstOther,
};

struct ConstantDesc {
    const char* name;
    u32 type;      // ConstantType
    u32 elements;  // array size (1 for a plain uniform)
};

// A linked vertex + pixel program with its uniform table (the "constant table").
// Setting a uniform stores it in the program; values stay across program changes.
class Program : public Object {
public:
    virtual Handle getConstantByName(const char* name) const = 0;
    virtual bool getConstantDesc(Handle h, ConstantDesc* desc) const = 0;
    // The texture unit given to a sampler uniform at link time, or -1.
    virtual int getSamplerIndex(Handle h) const = 0;
    virtual u32 getConstantCount() const = 0;
    virtual Handle getConstant(u32 index) const = 0;

    virtual void setInt(Handle h, int v) = 0;
    virtual void setFloat(Handle h, f32 v) = 0;
    virtual void setVector(Handle h, const f32 v[4]) = 0;
    virtual void setVectorArray(Handle h, const f32* v, u32 count) = 0;
    // Engine matrices (row-major, row vectors) so that `M * v` in GLSL applies them.
    virtual void setMatrixTranspose(Handle h, const f32 m[16]) = 0;
    virtual void setMatrixTransposeArray(Handle h, const f32* m, u32 count) = 0;
};

enum EffectStage : u32 { kStageVertex = 0, kStagePixel = 1 };

// One compiled stage around an entry function, ready to be linked.
class StageShader : public Object {
public:
    virtual u32 getStage() const = 0;
    virtual const std::string& getEntry() const = 0;
};

// Compiles one effect source text (GLSL.md) by entry names.
class EffectCompiler : public Object {
public:
    // The text of the source (without the layer's additions).
    virtual const std::string& getSource() const = 0;
    // True when the source defines a function of that name.
    virtual bool hasFunction(const char* name) const = 0;
    // Compiles one stage around the entry. On failure *shader is null and *errors
    // holds the compiler's log.
    virtual Result compileShader(const char* entry, u32 stage, StageShader** shader, std::string* errors) = 0;
    // Links a vertex and a pixel stage; sampler uniforms get their units here.
    virtual Result linkProgram(StageShader* vertex, StageShader* pixel, Program** program, std::string* errors) = 0;
    // Both steps at once.
    Result compileProgram(const char* vertexEntry, const char* pixelEntry, Program** program, std::string* errors);
};

struct Viewport {
    u32 x = 0, y = 0, width = 0, height = 0;
    f32 minZ = 0.0f, maxZ = 1.0f;
};

struct PresentParameters {
    u32 backBufferWidth = 0;
    u32 backBufferHeight = 0;
    u32 backBufferFormat = kFormatUnknown;
    u32 backBufferCount = 1;
    u32 multiSampleType = kMultiSampleNone;
    u32 multiSampleQuality = 0;
    u32 swapEffect = 1;  // discard
    SDL_Window* deviceWindow = nullptr;
    bool windowed = true;
    bool enableAutoDepthStencil = false;
    u32 autoDepthStencilFormat = kFormatUnknown;
    u32 flags = 0;  // kPresentFlagDiscardDepthStencil
    u32 refreshRate = 0;
    u32 presentationInterval = 0;  // kPresentIntervalOne / kPresentIntervalImmediate
};
enum : u32 { kPresentFlagDiscardDepthStencil = 0x2 };
enum : u32 { kPresentIntervalDefault = 0, kPresentIntervalOne = 1, kPresentIntervalImmediate = 0x80000000u };

enum : u32 {
    kCreateHardwareVertexProcessing = 0x40,
    kCreatePureDevice = 0x10,
};

enum : u32 {
    kTextureCapsPow2 = 0x2,
    kTextureCapsNonPow2Conditional = 0x100,
};

struct Caps {
    u32 textureCaps = 0;
    u32 vertexShaderMajor = 0, vertexShaderMinor = 0;
    u32 pixelShaderMajor = 0, pixelShaderMinor = 0;
    u32 numSimultaneousRTs = 1;
    u32 maxTextureWidth = 0, maxTextureHeight = 0;
    u32 maxAnisotropy = 1;
};

struct AdapterIdentifier {
    char driver[64] = {};
    char description[256] = {};
    char deviceName[32] = {};
    unsigned long long driverVersion = 0;
    u32 vendorId = 0, deviceId = 0, subSysId = 0, revision = 0;
    u32 deviceIdentifier[4] = {};
};

struct DisplayMode {
    u32 width = 0, height = 0, refreshRate = 0, format = kFormatUnknown;
};

// What the engine's device needs of the adapter ("Direct3D object").
class Driver : public Object {
public:
    virtual Result getAdapterIdentifier(AdapterIdentifier* id) = 0;
    virtual Result getAdapterDisplayMode(DisplayMode* mode) = 0;
    virtual Result checkDeviceFormat(u32 adapterFormat, u32 usage, u32 resourceType, u32 format) = 0;
    virtual Result checkDeviceType(u32 displayFormat, u32 backBufferFormat, bool windowed) = 0;
    virtual Result createDevice(SDL_Window* focusWindow, u32 behaviourFlags, PresentParameters* params,
                                Device** device) = 0;
};

class Device : public Object {
public:
    virtual Driver* getDriver() = 0;
    virtual Result getDeviceCaps(Caps* caps) = 0;

    // Frame and presentation.
    virtual Result testCooperativeLevel() = 0;
    virtual Result reset(PresentParameters* params) = 0;
    virtual Result present() = 0;
    virtual Result beginScene() = 0;
    virtual Result endScene() = 0;

    // The automatic targets (one more reference for the caller).
    virtual Result getBackBuffer(u32 index, Surface** surface) = 0;
    virtual Result getDepthStencilSurface(Surface** surface) = 0;

    // Creation.
    virtual Result createVertexDeclaration(const VertexElement* elements, VertexDeclaration** decl) = 0;
    virtual Result createVertexBuffer(u32 length, u32 usage, u32 pool, VertexBuffer** buffer) = 0;
    virtual Result createIndexBuffer(u32 length, u32 usage, u32 format, u32 pool, IndexBuffer** buffer) = 0;
    // levels 0 makes the whole chain down to 1x1.
    virtual Result createTexture(u32 width, u32 height, u32 levels, u32 usage, u32 format, u32 pool,
                                 Texture** texture) = 0;
    // usage: 0 or kUsageSrgb.
    virtual Result createRenderTarget(u32 width, u32 height, u32 format, u32 multiSample, u32 quality,
                                      bool lockable, u32 usage, Surface** surface) = 0;
    virtual Result createDepthStencilSurface(u32 width, u32 height, u32 format, u32 multiSample,
                                             u32 quality, bool discard, Surface** surface) = 0;
    virtual Result createEffectCompiler(const char* source, u32 length, EffectCompiler** compiler,
                                        std::string* errors) = 0;

    // Targets. Setting target 0 also sets the viewport to the whole target.
    virtual Result setRenderTarget(u32 index, Surface* surface) = 0;
    virtual Result setDepthStencilSurface(Surface* surface) = 0;
    virtual Result stretchRect(Surface* source, Surface* dest, u32 filter) = 0;
    virtual Result setViewport(const Viewport& viewport) = 0;
    virtual Result getViewport(Viewport* viewport) = 0;

    // States.
    virtual Result setRenderState(u32 state, u32 value) = 0;
    virtual u32 getRenderState(u32 state) = 0;
    virtual Result setSamplerState(u32 sampler, u32 state, u32 value) = 0;
    virtual Result setTexture(u32 sampler, Texture* texture) = 0;
    virtual Result setVertexDeclaration(VertexDeclaration* decl) = 0;
    virtual Result setProgram(Program* program) = 0;
    virtual Result setStreamSource(u32 stream, VertexBuffer* buffer, u32 offset, u32 stride) = 0;
    virtual Result setIndices(IndexBuffer* buffer) = 0;

    // Drawing. The *UP forms read client memory.
    virtual Result clear(u32 flags, u32 color, f32 z, u32 stencil) = 0;
    virtual Result drawPrimitive(u32 type, u32 startVertex, u32 primCount) = 0;
    virtual Result drawIndexedPrimitive(u32 type, i32 baseVertex, u32 minIndex, u32 numVertices, u32 startIndex,
                                        u32 primCount) = 0;
    virtual Result drawPrimitiveUP(u32 type, u32 primCount, const void* vertices, u32 stride) = 0;
    virtual Result drawIndexedPrimitiveUP(u32 type, u32 minIndex, u32 numVertices, u32 primCount,
                                          const void* indices, u32 indexFormat, const void* vertices,
                                          u32 stride) = 0;

    // Reads a rectangle of a colour surface: rows top first, 4 bytes B, G, R, A per
    // pixel (A8R8G8B8 words). Used by tests and screenshots.
    virtual Result readPixels(Surface* surface, u32 x, u32 y, u32 width, u32 height, void* out) = 0;
};

// ---------------------------------------------------------------------------
// The driver the engine uses. By default the OpenGL one; tests install another.

typedef Driver* (*DriverFactory)();
// Makes a new driver (one reference for the caller), or null when none can be had.
Driver* CreateDriver();
// Replaces the factory (null restores the OpenGL one).
void SetDriverFactory(DriverFactory factory);
// The OpenGL driver.
Driver* CreateGLDriver();
// Asks for the pixel format the OpenGL device draws into straight: 8 bits a
// channel with alpha, and no depth or stencil (the device keeps its own). Call
// it before an OpenGL window is created.
void PrepareGLWindowFormat();

// The text of the last failure the layer met (compile logs, GL errors, SDL errors).
const char* GetLastErrorText();
void SetLastErrorText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes B, G, R, A rows (top first) as a PNG file. For screenshots and tests.
bool WritePNG(const char* path, const void* bgra, u32 width, u32 height);

}  // namespace gpu
