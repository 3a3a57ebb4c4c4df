// Pictures of the generator: a floating-point canvas to paint on and the 8-bit
// image (bytes blue, green, red, alpha; top row first) that goes into TGA files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace datagen {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;  // straight (not premultiplied) alpha, 0..1
};

class Canvas {
public:
    Canvas(int w, int h);
    int width() const { return w_; }
    int height() const { return h_; }
    Rgba& at(int x, int y) { return px_[static_cast<size_t>(y) * w_ + x]; }
    const Rgba& at(int x, int y) const { return px_[static_cast<size_t>(y) * w_ + x]; }
    // Source-over blend of `c` at the given coverage (0..1) into pixel (x, y).
    void blend(int x, int y, const Rgba& c, float coverage);

private:
    int w_, h_;
    std::vector<Rgba> px_;
};

class Image {
public:
    Image() = default;
    Image(int w, int h);  // transparent white
    int width() const { return w_; }
    int height() const { return h_; }
    uint8_t* pixel(int x, int y) { return &bgra_[(static_cast<size_t>(y) * w_ + x) * 4]; }
    const uint8_t* pixel(int x, int y) const { return &bgra_[(static_cast<size_t>(y) * w_ + x) * 4]; }
    const std::vector<uint8_t>& bgra() const { return bgra_; }

    // Copies `src` with its top-left corner at (x, y); `extrude` more pixels of the
    // source's outermost rows and columns are repeated around it, so that filtering
    // at the edge of a packed frame never reaches a neighbour.
    void paste(const Image& src, int x, int y, int extrude = 0);

private:
    int w_ = 0, h_ = 0;
    std::vector<uint8_t> bgra_;
};

// Quantises a canvas. Fully transparent pixels take the colour of their painted
// neighbours (a few pixels deep), so that bilinear filtering at shape edges does
// not darken them.
Image ToImage(const Canvas& c);

// Uncompressed 32-bit true-colour TGA (image type 2, top-left origin, 8 alpha bits).
std::vector<uint8_t> EncodeTga(const Image& img);
// Run-length encoded 32-bit TGA (image type 10, top-left origin, 8 alpha bits).
std::vector<uint8_t> EncodeTgaRle(const Image& img);

}  // namespace datagen
