// Drossifax's sprite tables: the `drxsprite` directive adds a sprite's frames NAME_0..
// to one of the game's sheets, and the generator writes the C++ tables of every such
// sprite (origin, size, box, frame names and 1-bit collision masks) for the game to
// compile in.
#pragma once

#include <string>
#include <vector>

#include "Manifest.h"

namespace datagen {

class Faces;

// Parses `drxsprite NAME WxH frames=N origin=X,Y [sheet=2] [precise] [mask=empty]
// [scale=S] [like=OTHER]` and adds its frames to "Textures/drossifax/Drossifax.ssht" (or
// Drossifax2.ssht), which the manifest must have declared before. `scale` paints it S
// times finer than written; `like` copies an earlier sprite's operations.
void AddDrxSprite(Project& project, const Line& line);

// What one sprite's frames give: a box tight around the solid pixels (alpha >= 128)
// of a precise sprite, else around every pixel with alpha > 0; and the masks.
struct DrxSpriteData {
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive; right < left: empty
    std::vector<std::vector<unsigned char>> masks;   // one per frame of a precise sprite
};

// `alpha` holds each frame's width * height alpha bytes, top row first.
DrxSpriteData AnalyseDrxSprite(const DrxSpriteSpec& s, const std::vector<std::vector<unsigned char>>& alpha);

struct DrxSources {
    std::string header, source, listing;
};

// Paints every drxsprite of the project and writes DrxSprites.h, DrxSprites.cpp and
// a listing. The text depends only on the manifests.
DrxSources MakeDrxSprites(const Project& project, Faces& faces);

// Reads every manifest under `sourceDir` and writes the three files into `outDir`.
void WriteDrxSprites(const std::string& sourceDir, const std::string& outDir, const std::vector<std::string>& fontDirs);

}  // namespace datagen
