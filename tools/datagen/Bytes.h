// Little-endian byte buffer used by every file writer of the generator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace datagen {

// Errors of the generator: a message that names the file or manifest line at fault.
struct Error : std::runtime_error {
    explicit Error(const std::string& what) : std::runtime_error(what) {}
};

class Bytes {
public:
    size_t size() const { return data_.size(); }
    const std::vector<uint8_t>& data() const { return data_; }
    std::vector<uint8_t>& data() { return data_; }

    void u8(uint8_t v) { data_.push_back(v); }
    void i8(int8_t v) { data_.push_back(static_cast<uint8_t>(v)); }
    void u16(uint16_t v) {
        data_.push_back(static_cast<uint8_t>(v));
        data_.push_back(static_cast<uint8_t>(v >> 8));
    }
    void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) data_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void f32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    void raw(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        data_.insert(data_.end(), b, b + n);
    }
    void raw(const std::vector<uint8_t>& v) { data_.insert(data_.end(), v.begin(), v.end()); }
    void zeros(size_t n) { data_.insert(data_.end(), n, 0); }
    void tag(const char (&four)[5]) { raw(four, 4); }

    // A NUL-terminated name in a fixed field of `width` bytes, zero-padded. The name
    // must leave room for its terminator.
    void name(const std::string& s, size_t width) {
        if (s.size() + 1 > width)
            throw Error("name '" + s + "' is longer than " + std::to_string(width - 1) +
                        " characters");
        raw(s.data(), s.size());
        zeros(width - s.size());
    }

    void align(size_t a) {
        while (data_.size() % a) data_.push_back(0);
    }

    // Overwrites a word written earlier (offsets and counts known only later).
    void patchU32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) data_.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
    }

private:
    std::vector<uint8_t> data_;
};

inline uint32_t Offset32(size_t v) {
    if (v > 0xFFFFFFFFu) throw Error("file larger than 4 GiB");
    return static_cast<uint32_t>(v);
}

}  // namespace datagen
