// The player and character set-up screen's shared pieces.
#pragma once

namespace Menu {
namespace Players {

// The characters of the chosen game: Skelvanti 8, Tamblo 3, Drossifax 4; any
// other game is fatal ("Invalid game").
int NumCharacters();

}  // namespace Players
}  // namespace Menu
