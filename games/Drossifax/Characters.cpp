/*
 * Holds the compiled-in character tables, with rows indexed by Constants::Character in the order
 * MONK, SARI, POPO, BALL. Each physics record holds 41 float words that fighter code reads by word
 * number. The ball's record is zero except words 3, 13, 14, 23, 24 and 29. The box parameter table
 * also has four rows. The sprite table and the sound table have only the three fighter rows, so
 * index 3 is out of range for both. Each sprite row fills all 38 slots, and a character reuses one
 * of its own sprites where it has no dedicated one, as MONK does with sMonkStand in the slot where
 * POPO has sPopoStandHolding.
 */
#include "games/Drossifax/Characters.h"

#include "DrxSprites.h"

namespace Drossifax {

// clang-format off
const CharacterData CharacterDataEntries[Constants::kCharacterCount] = {
    {{  // MONK
        0.015f, 4.0f, 33.0f, 42.0f, 20.0f, 3.0f, 5.0f, 11.0f,
        -7.0f, -6.0f, 0.0f, 0.8f, 20.0f, 79.0f, 99.25f, 77.0f,
        70.0f, 82.0f, 93.5f, 0.2f, 3000.0f, 1100.0f, 1200.0f, 875.0f,
        1450.0f, 1700.0f, 800.0f, 1200.0f, 1500.0f, 250.0f, -900.0f, 0.5f,
        35.0f, 35.0f, 90.0f, 90.0f, 12.0f, 0.02f, 0.6f, 1.0f,
        9.0f}},
    {{  // SARI
        0.015f, 2.0f, 13.0f, 30.0f, 12.0f, 3.0f, 4.0f, 6.0f,
        -5.0f, -6.0f, 12.0f, 0.8f, 24.0f, 92.0f, 99.25f, 97.0f,
        57.0f, 90.0f, 96.0f, 0.2f, 2250.0f, 1200.0f, 1200.0f, 950.0f,
        1450.0f, 1600.0f, 820.0f, 900.0f, 1600.0f, 280.0f, -900.0f, 0.3f,
        48.0f, 45.0f, 90.0f, 90.0f, 7.0f, 0.03f, 1.1f, 1.0f,
        8.0f}},
    {{  // POPO
        0.015f, 6.0f, 33.0f, 35.0f, 16.0f, 8.0f, 9.0f, 17.0f,
        -7.0f, -7.0f, 3.0f, 0.8f, 24.0f, 79.0f, 94.0f, 77.0f,
        72.0f, 88.0f, 97.0f, 0.2f, 2200.0f, 1300.0f, 1200.0f, 1000.0f,
        1400.0f, 1700.0f, 800.0f, 875.0f, 1600.0f, 248.0f, -1000.0f, 0.9f,
        20.0f, 24.0f, 90.0f, 90.0f, 16.0f, 0.01f, 0.3f, 2.0f,
        11.0f}},
    {{  // BALL
        0.0f, 0.0f, 0.0f, 15.0f, 0.0f, 0.0f, 0.0f, 0.0f,
        0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 85.0f, 99.25f, 0.0f,
        0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1260.0f,
        680.0f, 0.0f, 0.0f, 0.0f, 0.0f, 205.0f, 0.0f, 0.0f,
        0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
        0.0f}},
};

// Each row reads in field order: getting-up image speed, two unused ints, ring size, ring x and y
// offsets, then the standing, ducking and throw boxes as left, top, right and bottom. MONK's
// standing box spans x from -16 to 16 and y from 64 to 128, which is 32 wide and 64 tall. Its
// ducking box starts at 88, so it is 40 tall. POPO's standing and ducking boxes are the same. The
// ball's throw box runs from -10 to 64 in y, so it reaches above the origin.
const CharacterParams CharacterParamsEntries[Constants::kCharacterCount] = {
    {0.4f, 24, 8, 48.0f, -4, 47, {-16, 64, 16, 128}, {-16, 88, 16, 128}, {-48, 40, 48, 128}},  // MONK
    {0.4f, 8, 0, 52.0f, -4, 39, {-16, 64, 16, 128}, {-16, 88, 16, 128}, {-40, 32, 40, 128}},   // SARI
    {0.4f, 32, 16, 64.0f, -4, 39, {-24, 64, 28, 128}, {-24, 64, 28, 128}, {-60, 40, 60, 128}}, // POPO
    {0.0f, 0, 0, 0.0f, 0, 0, {-20, 2, 20, 48}, {-4, 22, 4, 48}, {-32, -10, 32, 64}},           // BALL
};
// clang-format on

const SpriteInfo* const CharacterSpriteDataEntries[3][kSpriteSlots] = {
    {  // MONK
        &Sprites::sMonkStand, &Sprites::sMonkStandHit, &Sprites::sMonkStandHit, &Sprites::sMonkStand,
        &Sprites::sMonkCrouch, &Sprites::sMonkCrouch, &Sprites::sMonkCrouchHit, &Sprites::sMonkCrouchHit,
        &Sprites::sMonkRun, &Sprites::sMonkStandHit, &Sprites::sMonkRun, &Sprites::sMonkDash,
        &Sprites::sMonkCrouch, &Sprites::sMonkJump, &Sprites::sMonkJump, &Sprites::sMonkFall,
        &Sprites::sMonkJumpHit, &Sprites::sMonkFastfallStartup, &Sprites::sMonkFastfall, &Sprites::sMonkHurt,
        &Sprites::sMonkStandHit, &Sprites::sMonkHurt, &Sprites::sMonkStandHit, &Sprites::sMonkTumble,
        &Sprites::sMonkTumbleCancel, &Sprites::sMonkTumbleBounced, &Sprites::sMonkCrouch, &Sprites::sMonkKnockdown,
        &Sprites::sMonkGettingUp, &Sprites::sMonkRoll, &Sprites::sMonkRollBack, &Sprites::sMonkStandHit,
        &Sprites::sMonkStandHit, &Sprites::sMonkHelpless, &Sprites::sMonkHelplessHit, &Sprites::sMonkTaunt2,
        &Sprites::sMonkWin, &Sprites::sMonkLose},
    {  // SARI
        &Sprites::sSariStand, &Sprites::sSariStandHit, &Sprites::sSariStandHit, &Sprites::sSariStand,
        &Sprites::sSariCrouch, &Sprites::sSariCrouch, &Sprites::sSariCrouchHit, &Sprites::sSariCrouchHit,
        &Sprites::sSariRun, &Sprites::sSariStandHit, &Sprites::sSariRun, &Sprites::sSariDash,
        &Sprites::sSariCrouch, &Sprites::sSariJump, &Sprites::sSariJumpAir, &Sprites::sSariFall,
        &Sprites::sSariStandHit, &Sprites::sSariFastfallStartup, &Sprites::sSariFastfall, &Sprites::sSariHurt,
        &Sprites::sSariStandHit, &Sprites::sSariHurt, &Sprites::sSariStand, &Sprites::sSariTumble,
        &Sprites::sSariTumbleCancel, &Sprites::sSariTumbleBounced, &Sprites::sSariTech, &Sprites::sSariLying,
        &Sprites::sSariGettingUp, &Sprites::sSariRoll, &Sprites::sSariRollBack, &Sprites::sSariStandHit,
        &Sprites::sSariStandHit, &Sprites::sSariHelpless, &Sprites::sSariStandHit, &Sprites::sSariTaunt,
        &Sprites::sSariWin, &Sprites::sSariLose},
    {  // POPO
        &Sprites::sPopoStand, &Sprites::sPopoStandHit, &Sprites::sPopoStandHit, &Sprites::sPopoStandHolding,
        &Sprites::sPopoCrouch, &Sprites::sPopoCrouch, &Sprites::sPopoCrouchHit, &Sprites::sPopoCrouchHit,
        &Sprites::sPopoRun, &Sprites::sPopoStandHit, &Sprites::sPopoRunHolding, &Sprites::sPopoDash,
        &Sprites::sPopoCrouch, &Sprites::sPopoJump, &Sprites::sPopoJumpAir, &Sprites::sPopoFall,
        &Sprites::sPopoStandHit, &Sprites::sPopoFastfallStartup, &Sprites::sPopoFastfall, &Sprites::sPopoHurt,
        &Sprites::sPopoStandHit, &Sprites::sPopoHurt, &Sprites::sPopoStand, &Sprites::sPopoTumble,
        &Sprites::sPopoTumbleCancel, &Sprites::sPopoTumbleBounced, &Sprites::sPopoTech, &Sprites::sPopoLying,
        &Sprites::sPopoGettingUp, &Sprites::sPopoRoll, &Sprites::sPopoRollBack, &Sprites::sPopoStandHit,
        &Sprites::sPopoStandHit, &Sprites::sPopoHelpless, &Sprites::sPopoStandHit, &Sprites::sPopoTaunt,
        &Sprites::sPopoWin, &Sprites::sPopoLose},
};

// Each row holds four charge-loop sound ids chosen by player slot, so the same character sounds
// different in different slots. Then come three hit sounds, one taunt, one lost-ball sound and two
// running-step sounds, all as SoundManager ids.
const CharacterSounds CharacterSoundEntries[3] = {
    {{67, 68, 69, 70}, {64, 65, 66}, 103, 126, {120, 121}},  // MONK
    {{75, 76, 77, 78}, {97, 98, 99}, 104, 128, {124, 125}},  // SARI
    {{71, 72, 73, 74}, {94, 95, 96}, 105, 127, {122, 123}},  // POPO
};

}  // namespace Drossifax
