// The module's shared state that its parts reach: the two sprite sheets.
#pragma once

class SpriteSheet;

namespace Drossifax {
extern SpriteSheet* DRXSpriteSheet;
extern SpriteSheet* DRXSpriteSheet2;
}  // namespace Drossifax
