// Drossifax's attack records: the `drxattack` directive describes one compiled-in
// attack (its phases, hit values and moves) and draws its sprites (body, hurt mask,
// hitbox mask and swing trail) into the game's sheet; the generator writes the C++
// records and the characters' attack sets for the game to compile in.
#pragma once

#include <string>

#include "Manifest.h"

namespace datagen {

// Parses `drxattack NAME phases=... [sprite=BASE | uses=BASE] ...` (see data-src/README.md),
// checks what one line can check and, with sprite=BASE, adds the sprites BASE, BASEHit,
// BASEBox and BASEFX to "Textures/drossifax/Drossifax.ssht".
void AddDrxAttack(Project& project, const Line& line);

// Checks what needs every manifest: follow-up records exist and belong to the same
// character, every sprite a record names exists with one frame per phase.
void CheckDrxAttacks(const Project& project);

struct DrxAttackSources {
    std::string header, source;
};

// Writes DrxAttacks.h and DrxAttacks.cpp: one `Drossifax::Attacks::AttackInfo` per
// record, the list of all records and the attack set of each character.
DrxAttackSources MakeDrxAttacks(const Project& project);

}  // namespace datagen
