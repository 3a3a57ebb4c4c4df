// Typefaces through FreeType: glyph bitmaps for font files and text painted into
// pictures.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace datagen {

struct GlyphBitmap {
    bool present = false;      // the face has a glyph for the code
    int width = 0, rows = 0;   // bitmap size in pixels
    int left = 0, top = 0;     // bitmap origin: pixels right of the pen, above the baseline
    float advance = 0;         // pen advance in pixels
    std::vector<uint8_t> coverage;  // rows * width bytes, top row first
};

struct FaceMetrics {
    float ascent = 0, descent = 0, lineHeight = 0, maxAdvance = 0;
};

class Faces {
public:
    explicit Faces(std::vector<std::string> searchDirs);
    ~Faces();
    Faces(const Faces&) = delete;
    Faces& operator=(const Faces&) = delete;

    // A face by file name ("Quicksand-Bold.ttf") or stem ("Quicksand-Bold"),
    // searched in the directories in order.
    FT_Face face(const std::string& name);
    FaceMetrics metrics(FT_Face f, int pixelSize);
    GlyphBitmap glyph(FT_Face f, int pixelSize, uint32_t code);
    // The font files opened so far.
    const std::vector<std::string>& files() const { return files_; }

private:
    std::vector<std::string> files_;
    FT_Library lib_ = nullptr;
    std::vector<std::string> dirs_;
    std::map<std::string, FT_Face> faces_;
};

// Code points of a UTF-8 text (malformed bytes become '?').
std::vector<uint32_t> DecodeUtf8(const std::string& s);

}  // namespace datagen
