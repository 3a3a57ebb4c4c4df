/*
 * Converts painting done on a floating-point canvas into an 8-bit BGRA image, and writes such
 * images as 32-bit TGA data, uncompressed or run-length encoded. Canvas::blend accumulates
 * straight-alpha colour. ToImage first spreads colour outward from painted pixels into the
 * transparent ones around them, then quantises every pixel. Image::paste places one image inside
 * another, and both encoders share one 18-byte header writer.
 */
#include "Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Bytes.h"

namespace datagen {

Canvas::Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h) {}

// Pixels outside the canvas are ignored. Source alpha is scaled by coverage, so with an opaque
// destination and an opaque colour at coverage 0.5, sa = 0.5, da = 0.5 and oa = 1, and each
// channel lands halfway between the old and new values.
void Canvas::blend(int x, int y, const Rgba& c, float coverage) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    float sa = c.a * std::clamp(coverage, 0.0f, 1.0f);
    // Returning here also keeps oa above zero for the divisions below.
    if (sa <= 0.0f) return;
    Rgba& d = at(x, y);
    float da = d.a * (1.0f - sa);
    float oa = sa + da;
    d.r = (c.r * sa + d.r * da) / oa;
    d.g = (c.g * sa + d.g * da) / oa;
    d.b = (c.b * sa + d.b * da) / oa;
    d.a = oa;
}

Image::Image(int w, int h) : w_(w), h_(h), bgra_(static_cast<size_t>(w) * h * 4, 0) {
    // Only the blue, green and red bytes become 255; alpha stays 0.
    for (size_t i = 0; i < bgra_.size(); i += 4) bgra_[i] = bgra_[i + 1] = bgra_[i + 2] = 255;
}

// Rows and columns outside the source are clamped to its nearest edge pixel, so with extrude 1,
// source row -1 copies row 0. Destination pixels off this image are skipped, so a paste near an
// edge is clipped.
void Image::paste(const Image& src, int x, int y, int extrude) {
    for (int sy = -extrude; sy < src.h_ + extrude; ++sy) {
        int dy = y + sy;
        if (dy < 0 || dy >= h_) continue;
        int cy = std::clamp(sy, 0, src.h_ - 1);
        for (int sx = -extrude; sx < src.w_ + extrude; ++sx) {
            int dx = x + sx;
            if (dx < 0 || dx >= w_) continue;
            int cx = std::clamp(sx, 0, src.w_ - 1);
            std::memcpy(pixel(dx, dy), src.pixel(cx, cy), 4);
        }
    }
}

static uint8_t Quantise(float v) {
    // Values are clamped to 0..1 and rounded, so 0.5 becomes lround(127.5) = 128.
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

Image ToImage(const Canvas& c) {
    const int w = c.width(), h = c.height();
    Image img(w, h);
    // Colour of each pixel; transparent ones are filled from their neighbours below.
    std::vector<Rgba> col(static_cast<size_t>(w) * h);
    std::vector<uint8_t> known(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t i = static_cast<size_t>(y) * w + x;
            col[i] = c.at(x, y);
            // A pixel counts as painted only if its alpha survives quantisation, that is, rounds
            // to at least 1 of 255.
            known[i] = Quantise(col[i].a) > 0;
        }
    // Four passes, each giving every transparent pixel next to a known one the mean
    // colour of its known neighbours (as they were before the pass). Only pixels on
    // the border of the known area are visited.
    auto neighbours = [&](size_t i, auto&& visit) {
        int x = static_cast<int>(i % static_cast<size_t>(w)), y = static_cast<int>(i / static_cast<size_t>(w));
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                visit(static_cast<size_t>(ny) * w + nx);
            }
    };
    std::vector<size_t> frontier;  // unknown pixels next to a known one
    // queued marks pixels already put in a frontier, so none is added twice.
    std::vector<uint8_t> queued(known.size(), 0);
    for (size_t i = 0; i < known.size(); ++i) {
        if (known[i]) continue;
        bool near = false;
        neighbours(i, [&](size_t j) { near = near || known[j]; });
        if (near) {
            frontier.push_back(i);
            queued[i] = 1;
        }
    }
    for (int pass = 0; pass < 4 && !frontier.empty(); ++pass) {
        std::vector<std::pair<size_t, Rgba>> found;
        for (size_t i : frontier) {
            float r = 0, g = 0, b = 0;
            int n = 0;
            neighbours(i, [&](size_t j) {
                if (!known[j]) return;
                r += col[j].r, g += col[j].g, b += col[j].b, ++n;
            });
            // Results are collected here and written only below, so pixels filled in this pass do
            // not feed each other.
            if (n) found.push_back({i, Rgba{r / n, g / n, b / n, col[i].a}});
        }
        std::vector<size_t> next;
        for (const auto& f : found) {
            col[f.first].r = f.second.r, col[f.first].g = f.second.g, col[f.first].b = f.second.b;
            known[f.first] = 1;
        }
        // The next frontier is the unfilled, unqueued neighbours of the pixels just filled.
        for (const auto& f : found)
            neighbours(f.first, [&](size_t j) {
                if (!known[j] && !queued[j]) {
                    queued[j] = 1;
                    next.push_back(j);
                }
            });
        frontier.swap(next);
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t i = static_cast<size_t>(y) * w + x;
            uint8_t* p = img.pixel(x, y);
            // Pixels never reached are written as white; their alpha still comes from the canvas.
            const Rgba& s = known[i] ? col[i] : Rgba{1, 1, 1, 0};
            p[0] = Quantise(s.b);
            p[1] = Quantise(s.g);
            p[2] = Quantise(s.r);
            p[3] = Quantise(c.at(x, y).a);
        }
    return img;
}

static void TgaHeader(Bytes& out, int type, const Image& img) {
    // Width and height must fit the header's 16-bit fields.
    if (img.width() < 1 || img.height() < 1 || img.width() > 65535 || img.height() > 65535)
        throw Error("image size out of TGA range");
    out.u8(0);     // no image id
    out.u8(0);     // no colour map
    out.u8(static_cast<uint8_t>(type));
    out.zeros(5);  // colour map fields (no colour map)
    out.u16(0);    // x origin
    out.u16(0);    // y origin
    out.u16(static_cast<uint16_t>(img.width()));
    out.u16(static_cast<uint16_t>(img.height()));
    out.u8(32);    // bits per pixel
    out.u8(0x28);  // top-left origin, 8 alpha bits
}

std::vector<uint8_t> EncodeTga(const Image& img) {
    Bytes out;
    TgaHeader(out, 2, img);
    out.raw(img.bgra());
    return out.data();
}

std::vector<uint8_t> EncodeTgaRle(const Image& img) {
    Bytes out;
    TgaHeader(out, 10, img);
    const int w = img.width();
    // Packets never cross a row end, as the format's writers customarily do.
    for (int y = 0; y < img.height(); ++y) {
        int x = 0;
        while (x < w) {
            // A run packet's header holds 0x80 plus the count minus one, so counts go 1..128; any
            // run of two or more equal pixels is always taken.
            int run = 1;
            while (x + run < w && run < 128 &&
                   std::memcmp(img.pixel(x, y), img.pixel(x + run, y), 4) == 0)
                ++run;
            if (run >= 2) {
                out.u8(static_cast<uint8_t>(0x80 | (run - 1)));
                out.raw(img.pixel(x, y), 4);
                x += run;
                continue;
            }
            // A raw packet up to the next pair of equal pixels.
            int n = 1;
            while (x + n < w && n < 128 &&
                   !(x + n + 1 < w && std::memcmp(img.pixel(x + n, y), img.pixel(x + n + 1, y), 4) == 0))
                ++n;
            out.u8(static_cast<uint8_t>(n - 1));
            for (int i = 0; i < n; ++i) out.raw(img.pixel(x + i, y), 4);
            x += n;
        }
    }
    return out.data();
}

}  // namespace datagen
