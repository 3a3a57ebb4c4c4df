// Shared parts of the gpu layer: names of states and values, format sizes, the
// driver factory and PNG output for screenshots.
#include "platform/gpu/Gpu.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace gpu {

// Maps each known Result code to its upper-case name. Unlike the other name functions here, an
// unknown code gives null rather than "?", so callers must check before printing.
const char* ResultName(Result r) {
    switch (r) {
    case kOk: return "OK";
    case kErrDeviceLost: return "DEVICELOST";
    case kErrDeviceNotReset: return "DEVICENOTRESET";
    case kErrOutOfMemory: return "OUTOFMEMORY";
    case kErrOutOfVideoMemory: return "OUTOFVIDEOMEMORY";
    case kErrNotFound: return "NOTFOUND";
    case kErrNotAvailable: return "NOTAVAILABLE";
    case kErrInvalidDevice: return "INVALIDDEVICE";
    case kErrInvalidCall: return "INVALIDCALL";
    case kErrInvalidData: return "INVALIDDATA";
    default: return nullptr;
    }
}

// Looks up a format's upper-case name; the FourCC formats are matched by their packed 32-bit
// values just like the numbered ones. Unknown values give "?".
const char* FormatName(u32 format) {
    switch (format) {
    case kFormatUnknown: return "UNKNOWN";
    case kFormatR8G8B8: return "R8G8B8";
    case kFormatA8R8G8B8: return "A8R8G8B8";
    case kFormatX8R8G8B8: return "X8R8G8B8";
    case kFormatR5G6B5: return "R5G6B5";
    case kFormatA8: return "A8";
    case kFormatA8B8G8R8: return "A8B8G8R8";
    case kFormatL8: return "L8";
    case kFormatA8L8: return "A8L8";
    case kFormatD24S8: return "D24S8";
    case kFormatD24X8: return "D24X8";
    case kFormatD16: return "D16";
    case kFormatD24FS8: return "D24FS8";
    case kFormatIndex16: return "INDEX16";
    case kFormatIndex32: return "INDEX32";
    case kFormatR16F: return "R16F";
    case kFormatG16R16F: return "G16R16F";
    case kFormatA16B16G16R16F: return "A16B16G16R16F";
    case kFormatR32F: return "R32F";
    case kFormatG32R32F: return "G32R32F";
    case kFormatA32B32G32R32F: return "A32B32G32R32F";
    case kFormatDXT1: return "DXT1";
    case kFormatDXT3: return "DXT3";
    case kFormatNull: return "NULL";
    case kFormatINTZ: return "INTZ";
    case kFormatRESV: return "RESV";
    default: return "?";
    }
}

// Depth formats include the FourCC formats INTZ and RESV as well as the numbered D16/D24 ones.
bool IsDepthFormat(u32 format) {
    switch (format) {
    case kFormatD24S8:
    case kFormatD24X8:
    case kFormatD16:
    case kFormatD24FS8:
    case kFormatINTZ:
    case kFormatRESV: return true;
    default: return false;
    }
}

// Only the two block formats count as compressed.
bool IsCompressedFormat(u32 format) { return format == kFormatDXT1 || format == kFormatDXT3; }

// The byte counts follow the channel layout named in the format. Compressed, index, null and
// unknown formats fall to the default and give 0, so a caller can use 0 to mean there is no
// per-pixel size.
u32 FormatBytesPerPixel(u32 format) {
    switch (format) {
    case kFormatR8G8B8: return 3;
    case kFormatA8R8G8B8:
    case kFormatX8R8G8B8:
    case kFormatA8B8G8R8:
    case kFormatD24S8:
    case kFormatD24X8:
    case kFormatD24FS8:
    case kFormatINTZ:
    case kFormatRESV:
    case kFormatR32F:
    case kFormatG16R16F: return 4;
    case kFormatR5G6B5:
    case kFormatA8L8:
    case kFormatD16:
    case kFormatR16F: return 2;
    case kFormatA8:
    case kFormatL8: return 1;
    case kFormatA16B16G16R16F:
    case kFormatG32R32F: return 8;
    case kFormatA32B32G32R32F: return 16;
    default: return 0;
    }
}

// DXT rows are rows of 4x4 blocks, 8 bytes per block for DXT1 and 16 for DXT3, with the width
// rounded up to whole blocks. For example, width 10 gives (13/4)=3 blocks, which is 24 bytes for
// DXT1. Other formats multiply by FormatBytesPerPixel, so formats without a size give a pitch of
// 0.
u32 FormatRowPitch(u32 format, u32 width) {
    if (format == kFormatDXT1) return ((width + 3) / 4) * 8;
    if (format == kFormatDXT3) return ((width + 3) / 4) * 16;
    return width * FormatBytesPerPixel(format);
}

// Compressed levels store one row per 4 texel rows, rounded up. For example, height 10 gives 3
// block rows and height 1 gives 1.
u32 FormatRowCount(u32 format, u32 height) {
    if (IsCompressedFormat(format)) return (height + 3) / 4;
    return height;
}

// Shifting halves the size once per level, and the clamp keeps the smallest levels at 1. For
// example, 256 at level 3 gives 32, and 5 at level 3 gives 0, which becomes 1.
u32 LevelSize(u32 size, u32 level) {
    u32 s = size >> level;
    return s ? s : 1;
}

// Width and height shrink independently, so a 64x4 texture at level 3 is 8x1. Level descriptions
// are never multisampled.
SurfaceDesc TextureLevelDesc(u32 width, u32 height, u32 level, u32 usage, u32 format, u32 pool) {
    SurfaceDesc d;
    d.format = format;
    d.usage = usage;
    d.pool = pool;
    d.multiSampleType = kMultiSampleNone;
    d.width = LevelSize(width, level);
    d.height = LevelSize(height, level);
    return d;
}

// The table is indexed by the RenderState enumerators, so its order must match that enum's order
// exactly.
const char* RenderStateName(u32 state) {
    static const char* const kNames[kRenderStateCount] = {
        "ZENABLE",   "FILLMODE", "ZWRITEENABLE",     "ALPHATESTENABLE",     "SRCBLEND",
        "DESTBLEND", "CULLMODE", "ZFUNC",            "ALPHAREF",            "ALPHAFUNC",
        "ALPHABLENDENABLE",      "COLORWRITEENABLE", "SLOPESCALEDEPTHBIAS", "DEPTHBIAS",
        "SRGBWRITEENABLE",
    };
    // Values outside the enum fall back to "?" instead of indexing past the table.
    return state < kRenderStateCount ? kNames[state] : "?";
}

// Blend values start at 1, so slot 0 holds "?" and the value itself can index the table.
static const char* BlendName(u32 v) {
    static const char* const kNames[] = {"?",          "ZERO",     "ONE",          "SRCCOLOR",  "INVSRCCOLOR", "SRCALPHA",
                                         "INVSRCALPHA", "DESTALPHA", "INVDESTALPHA", "DESTCOLOR", "INVDESTCOLOR"};
    // A single upper bound is enough because the values are unsigned and slot 0 already covers
    // zero.
    return v <= kBlendInvDestColor ? kNames[v] : "?";
}

// Comparison values also start at 1, and slot 0 plays the same role as in BlendName.
static const char* CmpName(u32 v) {
    static const char* const kNames[] = {"?",       "NEVER",    "LESS",         "EQUAL",  "LESSEQUAL",
                                         "GREATER", "NOTEQUAL", "GREATEREQUAL", "ALWAYS"};
    return v <= kCmpAlways ? kNames[v] : "?";
}

// Formats into a stack buffer and returns it as a std::string, so the buffer's lifetime ends
// safely with the function.
static std::string Number(u32 v) {
    char text[32];
    std::snprintf(text, sizeof text, "%u", v);
    return text;
}

// Render and sampler states store floats as raw bits. This turns the bits back into a float and
// prints the shortest form, so the bits of 0.5f print as "0.5".
static std::string FloatText(u32 bits) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(BitsFloat(bits)));
    return text;
}

// Each state is decoded according to the type its value holds. States without a special case, such
// as the enables and the alpha reference, print as decimal numbers.
std::string RenderStateValueText(u32 state, u32 value) {
    switch (state) {
    case kRsSrcBlend:
    case kRsDestBlend: return BlendName(value);
    case kRsZFunc:
    case kRsAlphaFunc: return CmpName(value);
    // Cull and fill values start at 1, so 0 and any other unlisted value print as "?".
    case kRsCullMode: return value == kCullNone ? "NONE" : value == kCullCW ? "CW" : value == kCullCCW ? "CCW" : "?";
    case kRsFillMode:
        return value == kFillPoint ? "POINT" : value == kFillWireframe ? "WIREFRAME" : value == kFillSolid ? "SOLID" : "?";
    case kRsSlopeScaleDepthBias:
    case kRsDepthBias: return FloatText(value);
    // The colour write mask prints as hex, so a value of 15 prints as "0xF".
    case kRsColorWriteEnable: {
        char text[16];
        std::snprintf(text, sizeof text, "0x%X", value);
        return text;
    }
    default: return Number(value);
    }
}

const char* SamplerStateName(u32 state) {
    // The table must follow the SamplerState enum order, and the bounds check below guards it.
    static const char* const kNames[kSamplerStateCount] = {"ADDRESSU",      "ADDRESSV",      "MAGFILTER",
                                                           "MINFILTER",     "MIPFILTER",     "MIPMAPLODBIAS",
                                                           "MAXANISOTROPY", "SRGBTEXTURE"};
    return state < kSamplerStateCount ? kNames[state] : "?";
}

// Address modes and filters get names, the LOD bias is decoded from its float bits, and anything
// else, such as max anisotropy or the sRGB flag, prints as a number.
std::string SamplerStateValueText(u32 state, u32 value) {
    switch (state) {
    case kSampAddressU:
    case kSampAddressV:
        return value == kAddressWrap ? "WRAP" : value == kAddressMirror ? "MIRROR" : value == kAddressClamp ? "CLAMP" : "?";
    case kSampMagFilter:
    case kSampMinFilter:
    case kSampMipFilter:
        return value == kFilterNone      ? "NONE"
               : value == kFilterPoint   ? "POINT"
               : value == kFilterLinear  ? "LINEAR"
               : value == kFilterAnisotropic ? "ANISOTROPIC"
                                         : "?";
    case kSampMipMapLodBias: return FloatText(value);
    default: return Number(value);
    }
}

const char* PrimitiveTypeName(u32 type) {
    switch (type) {
    case kPrimPointList: return "POINTLIST";
    case kPrimLineList: return "LINELIST";
    case kPrimLineStrip: return "LINESTRIP";
    case kPrimTriangleList: return "TRIANGLELIST";
    case kPrimTriangleStrip: return "TRIANGLESTRIP";
    case kPrimTriangleFan: return "TRIANGLEFAN";
    default: return "?";
    }
}

// Gives the count of vertices (or indices) that primCount primitives consume. Lists multiply by
// the vertices per primitive, while strips and fans share vertices, so 3 strip triangles need 5
// vertices.
u32 PrimitiveVertexCount(u32 type, u32 primCount) {
    // Without this early return, a strip or fan with no primitives would report 2 vertices and a
    // line strip would report 1.
    if (primCount == 0) return 0;
    switch (type) {
    case kPrimPointList: return primCount;
    case kPrimLineList: return primCount * 2;
    case kPrimLineStrip: return primCount + 1;
    case kPrimTriangleList: return primCount * 3;
    case kPrimTriangleStrip:
    case kPrimTriangleFan: return primCount + 2;
    default: return 0;
    }
}

const char* DeclTypeName(u32 type) {
    switch (type) {
    case kDeclFloat1: return "FLOAT1";
    case kDeclFloat2: return "FLOAT2";
    case kDeclFloat3: return "FLOAT3";
    case kDeclFloat4: return "FLOAT4";
    case kDeclColor: return "D3DCOLOR";
    case kDeclUByte4: return "UBYTE4";
    case kDeclShort2: return "SHORT2";
    case kDeclFloat16x2: return "FLOAT16_2";
    case kDeclFloat16x4: return "FLOAT16_4";
    case kDeclUnused: return "UNUSED";
    default: return "?";
    }
}

const char* DeclUsageName(u32 usage) {
    switch (usage) {
    case kUsagePosition: return "POSITION";
    case kUsageBlendWeight: return "BLENDWEIGHT";
    case kUsageBlendIndices: return "BLENDINDICES";
    case kUsageNormal: return "NORMAL";
    case kUsageTexCoord: return "TEXCOORD";
    case kUsageTangent: return "TANGENT";
    case kUsageBinormal: return "BINORMAL";
    case kUsageColor: return "COLOR";
    default: return "?";
    }
}

// Maps element usages to fixed shader input locations 0 to 9. Position, normal, tangent, binormal,
// blend indices and blend weight accept only usage index 0, while texture coordinates and colours
// accept indices 0 and 1, so TEXCOORD1 maps to 5 and COLOR1 to 7. Any other combination gives -1.
int DeclAttributeLocation(u32 usage, u32 usageIndex) {
    switch (usage) {
    case kUsagePosition: return usageIndex == 0 ? 0 : -1;
    case kUsageNormal: return usageIndex == 0 ? 1 : -1;
    case kUsageTangent: return usageIndex == 0 ? 2 : -1;
    case kUsageBinormal: return usageIndex == 0 ? 3 : -1;
    case kUsageTexCoord: return usageIndex < 2 ? int(4 + usageIndex) : -1;
    case kUsageColor: return usageIndex < 2 ? int(6 + usageIndex) : -1;
    case kUsageBlendIndices: return usageIndex == 0 ? 8 : -1;
    case kUsageBlendWeight: return usageIndex == 0 ? 9 : -1;
    default: return -1;
    }
}

// This is the inverse of DeclAttributeLocation, and its table order must match the locations it
// returns.
const char* AttributeName(int location) {
    static const char* const kNames[10] = {"inPosition",  "inNormal",    "inTangent", "inBinormal",     "inTexCoord0",
                                           "inTexCoord1", "inColor0",    "inColor1",  "inBlendIndices", "inBlendWeights"};
    return location >= 0 && location < 10 ? kNames[location] : nullptr;
}

// ---------------------------------------------------------------------------

Result EffectCompiler::compileProgram(const char* vertexEntry, const char* pixelEntry, Program** program,
                                      std::string* errors) {
    *program = nullptr;
    // Both stage pointers start null, so the releases below skip any stage whose compile step was
    // never reached.
    StageShader* vs = nullptr;
    StageShader* ps = nullptr;
    Result r = compileShader(vertexEntry, kStageVertex, &vs, errors);
    // Each step runs only if the one before it succeeded. A failed vertex compile leaves its log
    // in errors and skips the pixel stage and the link.
    if (!Failed(r)) r = compileShader(pixelEntry, kStagePixel, &ps, errors);
    if (!Failed(r)) r = linkProgram(vs, ps, program, errors);
    // Drops the caller's reference from compileShader on every path, whether linking succeeded or
    // failed.
    if (vs) vs->release();
    if (ps) ps->release();
    return r;
}

// ---------------------------------------------------------------------------

static char sLastError[2048];

// Returns the one shared static buffer, whose text is overwritten by the next SetLastErrorText
// call.
const char* GetLastErrorText() { return sLastError; }

void SetLastErrorText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // vsnprintf truncates long messages to fit the 2048-byte buffer and always ends them with a
    // terminator.
    std::vsnprintf(sLastError, sizeof sLastError, format, args);
    va_end(args);
}

// ---------------------------------------------------------------------------

static DriverFactory sDriverFactory = nullptr;

// An installed factory takes priority, and with none installed the OpenGL driver is created.
Driver* CreateDriver() { return sDriverFactory ? sDriverFactory() : CreateGLDriver(); }

// Passing null clears the factory, which makes CreateDriver fall back to the OpenGL driver again.
void SetDriverFactory(DriverFactory factory) { sDriverFactory = factory; }

// ---------------------------------------------------------------------------

bool WritePNG(const char* path, const void* bgra, u32 width, u32 height) {
    // Rejects a missing path or pixel buffer and any empty image before allocating anything.
    if (!path || !bgra || width == 0 || height == 0) return false;
    const u8* p = static_cast<const u8*>(bgra);
    // The multiply is done in size_t so the pixel count cannot wrap at 32 bits.
    size_t count = size_t(width) * height;
    u8* rgba = static_cast<u8*>(std::malloc(count * 4));
    if (!rgba) return false;
    // Swaps bytes 0 and 2 of each 4-byte pixel, turning B, G, R, A into the R, G, B, A order the
    // PNG writer expects, with alpha copied unchanged.
    for (size_t i = 0; i < count; ++i) {
        rgba[i * 4 + 0] = p[i * 4 + 2];
        rgba[i * 4 + 1] = p[i * 4 + 1];
        rgba[i * 4 + 2] = p[i * 4 + 0];
        rgba[i * 4 + 3] = p[i * 4 + 3];
    }
    // Writes 4 components with a stride of width*4, so the rows are tightly packed top first. The
    // writer returns 0 on failure, which is mapped to false.
    int ok = stbi_write_png(path, int(width), int(height), 4, rgba, int(width * 4));
    std::free(rgba);
    return ok != 0;
}

}  // namespace gpu
