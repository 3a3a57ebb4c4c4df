// The manifests under data-src: one text file per module that lists the data files
// of that module and how to make each. See data-src/README.md for the format.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace datagen {

struct Token {
    std::string text;
    bool quoted = false;  // written in double quotes: never an option
};

// One manifest line split into tokens, with where it came from for messages.
struct Line {
    std::string file;
    int number = 0;
    std::vector<Token> tokens;

    std::string where() const { return file + ":" + std::to_string(number); }
    [[noreturn]] void fail(const std::string& msg) const;

    // Positional tokens (those that are not name=value options), the directive included.
    std::vector<std::string> positional() const;
    // Options name=value; an option not in `allowed` is an error.
    std::map<std::string, std::string> options(const std::set<std::string>& allowed) const;
    int toInt(const std::string& s, const char* what) const;
    float toFloat(const std::string& s, const char* what) const;
};

// Where a picture's operations land: `scale` pixels a unit, unit (0, 0) on pixel (x, y).
struct Place {
    float x = 0, y = 0, scale = 1;
};

// A picture: its size and the painting operations that make it.
struct PictureSpec {
    int width = 0, height = 0;  // in pixels
    // The operations' coordinates are in units of `place.scale` pixels, with their (0, 0)
    // on the picture's pixel (place.x, place.y): a picture painted finer than it is written,
    // or another picture's shapes placed in it. Only shapes (rect, outline, disc, ring, line,
    // poly, star, ngon) and whole-picture fills can be painted at a scale other than 1 or
    // moved.
    Place place;
    std::vector<Line> ops;
};

struct TextureSpec {
    Line at;
    std::string path;  // in the data folder
    int filter = 1, wrap = 0;
    PictureSpec picture;
};

struct FrameSpec {
    Line at;
    std::string name;
    int offsetX = 0, offsetY = 0;
    PictureSpec picture;
};

struct SheetSpec {
    Line at;
    std::string path;     // the .ssht file
    std::string texture;  // its texture, relative to "Textures/"
    int filter = 1, wrap = 0;
    bool tile = false;    // one frame that is the whole texture, drawn repeating
    std::vector<FrameSpec> frames;
    std::set<std::string> frameNames;
};

struct FontSpec {
    Line at;
    std::string path, name, face;
    std::set<int> sizes;
};

enum class TableKind { Text, Names, StringTable };

struct TableSpec {
    Line at;
    TableKind kind = TableKind::Text;
    std::string path;
    std::vector<std::pair<std::string, std::string>> entries;  // key (empty for names), text
};

struct VariantSpec {
    Line at;
    std::string name, vertexEntry, pixelEntry;
    int texCoords = 0, colors = 0, blendIndices = 0, flag = 0;
    int pointLights = 0, spotLights = 0, dirLights = 0;
};

struct SamplerSpec {
    Line at;
    std::string name, usage;
    int texMatrix = -1;
};

struct ShaderSpec {
    Line at;
    std::string path;
    std::string sourceFile;  // resolved path of the GLSL text
    std::vector<VariantSpec> variants;
    std::vector<SamplerSpec> samplers;
};

struct SoundSpec {
    Line at;
    std::string path;
    std::string kind;
    std::map<std::string, std::string> params;
    // A loop's two voices as rows (`melody` and `bass` lines under the sound
    // line); each line's tokens after its directive.
    std::vector<Line> melody, bass;
};

// A sprite of the Drossifax sprite tables (see DrxSprites.h): frames NAME_0.. packed
// into one of the game's two sheets.
struct DrxSpriteSpec {
    Line at;
    std::string name;
    size_t sheet = 0;       // index into Project::sheets
    size_t firstFrame = 0;  // index of frame NAME_0 in that sheet
    int width = 0, height = 0, frames = 0, originX = 0, originY = 0;  // in pixels
    int scale = 1;      // pixels per unit of the size and origin as written
    bool precise = false, emptyMask = false;
    bool copied = false;  // painted by another sprite's operations (like=)
    bool moved = false;   // ... placed or resampled (like= with place= or at=)
    std::vector<Line> ops;  // its painting operations as written, before expansion
};

// A Drossifax attack record (see DrxAttacks.h): its words as the game reads them and the
// names of the sprites it shows.
struct DrxAttackSpec {
    Line at;
    std::string name, move, character;
    int step = 0;
    int phaseCount = 0;  // phases before the -1
    double word[64] = {};
    std::string body, hurt, box, fx;  // sprite names; empty: none
    bool drawn = false;               // its sprites were drawn by this line
    std::string next;                 // follow-up record, or empty
};

// Everything all manifests ask for, merged.
struct Project {
    std::vector<TextureSpec> textures;
    std::vector<SheetSpec> sheets;
    std::vector<FontSpec> fonts;
    std::vector<TableSpec> tables;
    std::vector<ShaderSpec> shaders;
    std::vector<SoundSpec> sounds;
    std::vector<DrxSpriteSpec> drxSprites;
    std::vector<DrxAttackSpec> drxAttacks;

    // Reads one manifest and merges it into the project.
    void addManifest(const std::string& path);
};

// Splits a manifest line into tokens (double quotes group, \" and \\ escape).
std::vector<Token> Tokenize(const std::string& text, const std::string& where);

}  // namespace datagen
