// Small readers of the generated data files, written from the file layouts alone
// (independent of the generator's writers and of the engine's readers), so that the
// tests check each layout byte by byte.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace datacheck {

// Reads little-endian values from raw bytes. Every accessor goes through std::string::at, so
// reading past the end throws std::out_of_range instead of returning garbage.
struct Blob {
    std::string bytes;

    size_t size() const { return bytes.size(); }
    // Compares against size - at only after checking at <= size, so at + n can never overflow:
    // with size 10, at 8 and n 3, 3 > 2 gives false.
    bool has(size_t at, size_t n) const { return at <= bytes.size() && n <= bytes.size() - at; }
    uint8_t u8(size_t at) const { return static_cast<uint8_t>(bytes.at(at)); }
    // The bytes 0x34 0x12 give 0x1234.
    uint16_t u16(size_t at) const { return static_cast<uint16_t>(u8(at) | (u8(at + 1) << 8)); }
    // Reinterprets the bit pattern, so 0xFFFF reads as -1.
    int16_t i16(size_t at) const { return static_cast<int16_t>(u16(at)); }
    uint32_t u32(size_t at) const {
        return static_cast<uint32_t>(u8(at)) | (static_cast<uint32_t>(u8(at + 1)) << 8) |
               (static_cast<uint32_t>(u8(at + 2)) << 16) | (static_cast<uint32_t>(u8(at + 3)) << 24);
    }
    int32_t i32(size_t at) const { return static_cast<int32_t>(u32(at)); }
    float f32(size_t at) const {
        uint32_t v = u32(at);
        float f;
        // memcpy reinterprets the bits without breaking aliasing rules: 0x3F800000 becomes 1.0f.
        std::memcpy(&f, &v, 4);
        return f;
    }
    // A NUL-terminated name in a field of `width` bytes; empty when unterminated
    // (and `terminated` false).
    std::string name(size_t at, size_t width, bool* terminated = nullptr) const {
        std::string s;
        for (size_t i = 0; i < width; ++i) {
            char c = bytes.at(at + i);
            if (!c) {
                if (terminated) *terminated = true;
                return s;
            }
            s += c;
        }
        if (terminated) *terminated = false;
        return std::string();
    }
    // substr shortens n to what remains and throws when at is past the end.
    Blob slice(size_t at, size_t n) const { return Blob{bytes.substr(at, n)}; }
};

// A missing file gives an empty blob.
inline Blob Load(const std::string& path) { return Blob{testsupport::ReadFile(path)}; }

// The compressed form: u32 size, then a zlib stream. Empty result with ok false on error.
inline Blob Inflate(const Blob& b, bool* ok) {
    *ok = false;
    if (b.size() < 4) return {};
    // The size word is the exact length expected, so output that stops short (outLen != n) fails
    // just as output that does not fit in the buffer does.
    uint32_t n = b.u32(0);
    std::string out(n, '\0');
    uLongf outLen = n;
    int rc = uncompress(reinterpret_cast<Bytef*>(&out[0]), &outLen,
                        reinterpret_cast<const Bytef*>(b.bytes.data() + 4), static_cast<uLong>(b.size() - 4));
    if (rc != Z_OK || outLen != n) return {};
    *ok = true;
    return Blob{out};
}

struct Tga {
    int width = 0, height = 0, type = 0, depth = 0, descriptor = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, top row first
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // A TGA pixel is stored as B, G, R, A, so reading it as a little-endian u32 puts alpha in the
    // top byte.
    int alpha(int x, int y) const { return static_cast<int>(at(x, y) >> 24); }
};

// 32-bit true-colour TGA, uncompressed (type 2) or run-length (type 10); false on
// anything else or on data that runs short or long.
inline bool DecodeTga(const Blob& b, Tga* t) {
    // 18 bytes is the fixed TGA header.
    if (b.size() < 18) return false;
    t->type = b.u8(2);
    t->width = b.u16(12);
    t->height = b.u16(14);
    t->depth = b.u8(16);
    t->descriptor = b.u8(17);
    // Byte 1 is the colour-map type; a colour map is rejected.
    if (b.u8(1) != 0 || t->depth != 32 || (t->type != 2 && t->type != 10)) return false;
    // Byte 0 is the length of the image ID field, which is skipped.
    size_t at = 18 + b.u8(0);
    size_t n = static_cast<size_t>(t->width) * t->height;
    t->pixels.clear();
    auto pixel = [&](size_t p) { return b.u32(p); };
    if (t->type == 2) {
        // Uncompressed data must be exactly 4 bytes per pixel with nothing after it.
        if (!b.has(at, n * 4) || b.size() != at + n * 4) return false;
        for (size_t i = 0; i < n; ++i) t->pixels.push_back(pixel(at + 4 * i));
    } else {
        while (t->pixels.size() < n) {
            if (!b.has(at, 1)) return false;
            uint8_t h = b.u8(at++);
            // The low 7 bits hold count - 1: header 0x83 is a run of 4 copies of one pixel, and
            // 0x02 is 3 literal pixels.
            size_t count = (h & 127) + 1;
            // A packet that would go past width * height pixels is rejected.
            if (t->pixels.size() + count > n) return false;
            if (h & 128) {
                if (!b.has(at, 4)) return false;
                t->pixels.insert(t->pixels.end(), count, pixel(at));
                at += 4;
            } else {
                if (!b.has(at, 4 * count)) return false;
                for (size_t i = 0; i < count; ++i) t->pixels.push_back(pixel(at + 4 * i));
                at += 4 * count;
            }
        }
        // Trailing bytes after the last packet are rejected.
        if (at != b.size()) return false;
    }
    // Rows are stored top first: descriptor bit 5 set, y origin 0.
    if ((t->descriptor & 0x20) == 0 || b.u16(10) != 0 || (t->descriptor & 0x0F) != 8) return false;
    return true;
}

struct Section {
    std::string name;
    int x, y, w, h;
};

struct TextureData {
    int version = 0, format = 0, width = 0, height = 0, filter = 0, wrap = 0, mips = 0;
    float bias = 0;
    std::vector<Section> sections;
    Tga image;
};

// A texture data block whose offsets count from the start of `b`.
inline std::string ReadTextureData(const Blob& b, size_t at, TextureData* t) {
    // The texture header is 48 bytes long.
    if (!b.has(at, 48)) return "header out of range";
    t->version = b.i32(at + 4);
    t->format = b.i16(at + 12);
    t->width = b.i16(at + 16);
    t->height = b.i16(at + 18);
    t->filter = b.i16(at + 20);
    t->wrap = b.i16(at + 22);
    t->bias = b.f32(at + 24);
    t->mips = b.i32(at + 32);
    uint32_t secAt = b.u32(at + 36);
    int32_t secCount = b.i32(at + 40);
    uint32_t loc = b.u32(at + 44);
    // Each section record is 48 bytes: a 32-byte name and then x, y, w, h as i32.
    if (secCount < 0 || (secCount > 0 && !b.has(secAt, 48 * static_cast<size_t>(secCount)))) return "sections out of range";
    for (int i = 0; i < secCount; ++i) {
        size_t s = secAt + 48 * static_cast<size_t>(i);
        bool term = false;
        Section sec{b.name(s, 32, &term), b.i32(s + 32), b.i32(s + 36), b.i32(s + 40), b.i32(s + 44)};
        if (!term) return "unterminated section name";
        t->sections.push_back(sec);
    }
    if (!b.has(loc, 8)) return "locator out of range";
    // The locator is 8 bytes, the offset and size of the embedded TGA, both counted from the start
    // of b.
    uint32_t imgAt = b.u32(loc), imgSize = b.u32(loc + 4);
    if (!b.has(imgAt, imgSize)) return "image out of range";
    if (!DecodeTga(b.slice(imgAt, imgSize), &t->image)) return "image is not a valid 32-bit TGA";
    // An empty string means success; otherwise the result describes the first problem found.
    return "";
}

// A .qztex file: its inflated texture data block (test failures on a bad file).
inline TextureData LoadQzTexFile(const std::string& path) {
    TextureData t;
    bool ok = false;
    Blob raw = Inflate(Load(path), &ok);
    EXPECT_TRUE(ok) << path << ": not a size word and a zlib stream of that size";
    // On failure the texture is returned with all fields zero.
    if (!ok) return t;
    std::string err = ReadTextureData(raw, 0, &t);
    EXPECT_EQ(err, "") << path;
    return t;
}

struct Frame {
    std::string name;
    int x, y, w, h, ox, oy;
};

struct Sheet {
    std::string texture;
    std::vector<Frame> frames;
    TextureData tex;
    const Frame* find(const std::string& n) const {
        for (const Frame& f : frames)
            if (f.name == n) return &f;
        return nullptr;
    }
    // Counts the pixels inside the frame rectangle whose alpha is above zero: a 2x2 frame with one
    // transparent pixel gives 3.
    int inkPixels(const Frame& f) const {
        int n = 0;
        for (int y = f.y; y < f.y + f.h; ++y)
            for (int x = f.x; x < f.x + f.w; ++x) n += tex.image.alpha(x, y) > 0;
        return n;
    }
};

// A .ssht file of the data folder `dataDir` with its texture.
inline Sheet LoadSheetFile(const std::string& dataDir, const std::string& rel) {
    Sheet s;
    Blob b = Load(dataDir + "/" + rel);
    // The header is 72 bytes: 4 unread bytes, a 64-byte texture name, and the u32 frame count at
    // offset 68.
    EXPECT_GE(b.size(), 72u) << rel;
    if (b.size() < 72) return s;
    bool term = false;
    s.texture = b.name(4, 64, &term);
    EXPECT_TRUE(term) << rel;
    uint32_t n = b.u32(68);
    // Frame records are 100 bytes each, so 3 frames need 372 bytes; 100ull keeps the product from
    // overflowing 32 bits.
    EXPECT_EQ(b.size(), 72 + 100ull * n) << rel;
    // The loop stops at the first record that does not fit, so a short file gives fewer frames
    // instead of throwing.
    for (uint32_t i = 0; i < n && b.has(72 + 100 * i, 100); ++i) {
        size_t at = 72 + 100 * i;
        // A 64-byte name followed by x, y, w, h, ox and oy; bytes 88 to 99 of the record are not
        // read.
        s.frames.push_back({b.name(at, 64, &term), b.i32(at + 64), b.i32(at + 68), b.i32(at + 72),
                            b.i32(at + 76), b.i32(at + 80), b.i32(at + 84)});
        EXPECT_TRUE(term) << rel << " frame " << i;
    }
    // The texture is looked up by its stored name under the data folder's Textures subfolder.
    s.tex = LoadQzTexFile(dataDir + "/Textures/" + s.texture);
    return s;
}

}  // namespace datacheck
