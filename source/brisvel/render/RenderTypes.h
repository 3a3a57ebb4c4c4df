// Value types of the renderer: render-state enumerations, formats, primitive and
// mesh kinds, buffer flags and the vertex component codes.
#pragma once

#include "brisvel/kernel/Types.h"

namespace brisvel {

// Blending of a fragment with the target: 0 none, 1 alpha, 2 additive, 3
// premultiplied alpha, 4 and 5 multiply, 6 screen.
typedef i32 FragmentBlendMode;
// 0 none, 1 cull one winding, 2 the other (mirrored by the projection).
typedef i32 FaceCullingMode;
// 0 or 1; 1 keeps the culling modes as they are under a mirrored projection.
typedef i32 FaceWindingDirection;
// 0 solid, otherwise wireframe.
typedef i32 FaceFillMode;
// 0 always, 1 less, 2 less-equal, 3 equal, 4 greater, 5 greater-equal, 6 not-equal.
typedef i32 DepthTestMode;
// 0 automatic, 2 on, any other off.
typedef i32 DepthWriteMode;
// Bit 0 red, 1 green, 2 blue, 3 alpha.
typedef u32 ColorWriteMask;
// 0 off, 1 less, 2 less-equal, 3 equal, 4 greater, 5 greater-equal, 6 not-equal.
typedef i32 AlphaTestMode;
// 0 off.
typedef i32 FogType;
// Bit 0 colour, bit 1 depth.
typedef u32 RenderLayerMask;
enum { kRenderLayerColor = 1, kRenderLayerDepth = 2 };

// Bit 7 (128) marks sRGB storage; the low seven bits are the format. 124 the
// 32-bit back-buffer format without alpha, 125 with alpha, 25 the 24-bit depth
// format, 126 asks to take the format from the image.
typedef i32 TextureFormat;
enum {
    kTextureFormatSrgb = 128,
    kTextureFormatDisplay = 124,
    kTextureFormatDisplayAlpha = 125,
    kTextureFormatDepth24 = 25,
    kTextureFormatFromImage = 126,
};
// 0 none, 1 to 4 for 2, 4, 8 and 16 samples.
typedef i32 AntiAliasMode;
// 0 point, 1 linear without mip interpolation, 2 trilinear, 3 anisotropic.
typedef i32 TextureFilterMode;
// 1 wrap, otherwise clamp.
typedef i32 TextureWrapMode;

// 1 vertex triples, 2 index triples, 3 line strip, 4 line list, 5 fan, 6 strip,
// 7 indexed triangle list of no primitives.
typedef i32 RenderPrimitiveType;
enum {
    kPrimitiveTriangles = 1,
    kPrimitiveIndexedTriangles = 2,
    kPrimitiveLineStrip = 3,
    kPrimitiveLines = 4,
    kPrimitiveTriangleFan = 5,
    kPrimitiveTriangleStrip = 6,
    kPrimitiveIndexedNone = 7,
};
// 1 flat, 2 texture, 3 normal, 4 custom.
typedef i32 RenderMeshType;
enum { kRenderMeshFlat = 1, kRenderMeshTexture = 2, kRenderMeshNormal = 3, kRenderMeshCustom = 4 };

// 0 submission order, 1 shader then front to back, 2 front to back then shader,
// 3 back to front then shader.
typedef i32 RenderSortMode;
// 0 opaque, 1 alpha-tested, 2 blended.
typedef i32 DrawListIndex;

// Bit 2: written after creation; bit 1 (with 2): rewritten often; bit 4: system memory.
typedef u32 BufferObjectFlags;
enum { kBufferRewritten = 1, kBufferWritable = 2, kBufferSystemMemory = 4 };
// Bit 1 read, bit 2 write.
typedef u32 AccessFlags;
enum { kAccessRead = 1, kAccessWrite = 2 };

// Component data types: 2 unsigned bytes, 3 signed 16-bit, 4 16-bit index,
// 6 32-bit index, 7 32-bit float, 9 16-bit float (1, 5 other sizes).
typedef i32 DataType;
enum { kDataTypeUByte = 2, kDataTypeShort = 3, kDataTypeIndex16 = 4, kDataTypeIndex32 = 6, kDataTypeFloat = 7, kDataTypeHalf = 9 };

// Vertex component slots.
typedef i32 VertexComponentIndex;
enum {
    kVertexPosition = 0,
    kVertexNormal = 1,
    kVertexTangent = 2,
    kVertexBinormal = 3,
    kVertexTexCoord0 = 4,
    kVertexTexCoord1 = 5,
    kVertexColor0 = 6,
    kVertexColor1 = 7,
    kVertexBlendIndices = 8,
    kVertexBlendWeights = 9,
    kVertexComponentCount = 10,
};
// 2 textured (flat colour + uv), 3 normal, 4 any other layout.
typedef i32 VertexType;
enum { kVertexTypeTexture = 2, kVertexTypeNormal = 3, kVertexTypeOther = 4 };

// Shader light kinds.
typedef i32 RenderLightType;
enum { kLightPoint = 1, kLightSpot = 2, kLightDirectional = 3 };

}  // namespace brisvel
