/*
 * Gives each fighter state id a printable name for debugging. The ids are sparse, so the lookup
 * walks a table of rows. Any id outside 0..kStateNameCount-1, or inside that range but without a
 * row, yields "INVALID".
 */
#include "games/Drossifax/PlayerState.h"

namespace Drossifax {
namespace Constants {

namespace {
struct StateNameRow {
    int id;
    const char* name;
};
// The rows follow the enum's values; the lookup does not depend on their order.
const StateNameRow kStateNames[] = {
    {NONE, "NONE"},
    {HIT, "HIT"},
    {DEALDAMAGE, "DEALDAMAGE"},
    {LANDED, "LANDED"},
    {DASHING, "DASHING"},
    {AIRDASHING, "AIRDASHING"},
    {LEAPING, "LEAPING"},
    {JUMPING, "JUMPING"},
    {AIRJUMPING, "AIRJUMPING"},
    {HELPLESS, "HELPLESS"},
    {HITPAUSE, "HITPAUSE"},
    {TUMBLING, "TUMBLING"},
    {HITSTUNNED, "HITSTUNNED"},
    {BLOCKING, "BLOCKING"},
    {FALLING, "FALLING"},
    {FASTFALLING, "FASTFALLING"},
    {PREDASHING, "PREDASHING"},
    {DUCKING, "DUCKING"},
    {PREJUMPING, "PREJUMPING"},
    {LEDGEHANGING, "LEDGEHANGING"},
    {STANDING, "STANDING"},
    {HITLAGGED, "HITLAGGED"},
    {LANDEDHARD, "LANDEDHARD"},
    {FALLINGHELPLESS, "FALLINGHELPLESS"},
    {WALLHUG, "WALLHUG"},
    {RUNNING, "RUNNING"},
    {GETTINGUP, "GETTINGUP"},
    {ROLLING, "ROLLING"},
    {KNOCKED_DOWN, "KNOCKED_DOWN"},
    {CLASH, "CLASH"},
    {HITPAUSED, "HITPAUSED"},
    {BLOCKSTUNNED, "BLOCKSTUNNED"},
    {ATTACK, "ATTACK"},
    {GRAB, "GRAB"},
    {HELD, "HELD"},
    {RELEASED, "RELEASED"},
    {THROW, "THROW"},
    {GRABBED, "GRABBED"},
    {HOLDING, "HOLDING"},
};
}  // namespace

const char* StateName(int state) {
    // The range test answers quickly for ids far outside the table. An in-range id with no row,
    // such as 50, still falls through to the final "INVALID".
    if (state < 0 || state >= kStateNameCount) return "INVALID";
    for (const StateNameRow& row : kStateNames)
        if (row.id == state) return row.name;
    return "INVALID";
}

}  // namespace Constants
}  // namespace Drossifax
