// Basic fixed-size types shared by the whole engine.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brisvel {

typedef std::int8_t i8;
typedef std::uint8_t u8;
typedef std::int16_t i16;
typedef std::uint16_t u16;
typedef std::int32_t i32;
typedef std::uint32_t u32;
typedef std::int64_t i64;
typedef std::uint64_t u64;
typedef float f32;
typedef double f64;

// A colour of four 8-bit channels: alpha in bits 24-31, red 16-23, green 8-15,
// blue 0-7 (0xFF00FF00 is opaque green). In memory (little endian) the bytes are
// B, G, R, A, which is the vertex colour order of the renderer.
typedef u32 Color32;

inline Color32 Color32_Make(u8 r, u8 g, u8 b, u8 a) {
    return (Color32(a) << 24) | (Color32(r) << 16) | (Color32(g) << 8) | Color32(b);
}

// A colour of four floats.
struct RealColor {
    f32 r, g, b, a;
};

}  // namespace brisvel
