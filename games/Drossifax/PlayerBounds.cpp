/*
 * Wraps each fighter in an invisible, unanimated box that takes the owner's collision size as its
 * scale. Each frame the box checks for other such boxes and settles each touching pair by slowing
 * runners or pushing standers apart. Both boxes of a pair see the collision, but only the box
 * whose owner has the lower slot acts, so a pair is settled once a frame. CollideSolid adds a push
 * away from the room's centre line.
 */
#include "games/Drossifax/PlayerBounds.h"

#include <cmath>

#include "DrxSprites.h"
#include "games/Drossifax/Player.h"
#include "games/Drossifax/Room.h"

namespace Drossifax {

namespace {
// A standing fighter's push is set to this, not added to it, so several contacts in one frame do
// not stack.
const float kPush = 100.0f;
// Scales xVel once per contact frame, so a run at 500 drops to 350.
const float kRunSlow = 0.7f;
}  // namespace

PlayerBounds::PlayerBounds(Room* r, float px, float py) : GameObject(r, px, py) {
    kind = kKindPlayerBounds;
    colour = Colors::Yellow;
    visible = 0;
    SetSprite(&Sprites::sBlock1x1);
    imageSpeed = 0;
}

PlayerBounds::~PlayerBounds() {
    // Clears the pointer only while it still names this box, so a newer box the owner holds keeps
    // its pointer.
    if (owner && owner->bounds == this) owner->bounds = nullptr;
}

void PlayerBounds::SetSize(int width, int height) {
    // The scales are the size, which holds while the block sprite is one unit square.
    xscale = static_cast<float>(width);
    yscale = static_cast<float>(height);
}

void PlayerBounds::Process() {
    GameObject::Process();
    for (GameObject* o : GetCollisions(kKindPlayerBounds)) CollidePlayerBounds(static_cast<PlayerBounds*>(o));
}

void PlayerBounds::CollidePlayerBounds(PlayerBounds* other) {
    Player* a = owner;
    Player* b = other ? other->owner : nullptr;
    if (!a || !b || !a->active || !b->active) return;
    // Equal slots are skipped too, so a box never settles a pair with itself.
    if (b->slot <= a->slot) return;
    using namespace Constants;
    if (a->state == RUNNING && b->state == RUNNING) {
        // Runners heading the same way pass without slowing; only a head-on meeting slows both.
        if (a->facing != b->facing) {
            a->xVel *= kRunSlow;
            b->xVel *= kRunSlow;
        }
    } else if (a->state == RUNNING && b->state == STANDING) {
        a->xVel *= kRunSlow;
        b->push = b->x < a->x ? -kPush : kPush;
    } else if (a->state == STANDING && b->state == RUNNING) {
        b->xVel *= kRunSlow;
        a->push = a->x < b->x ? -kPush : kPush;
    } else if (a->state == STANDING && b->state == STANDING) {
        // At equal x, bLeft is false, so b goes right and a goes left.
        const bool bLeft = b->x < a->x;
        b->push = bLeft ? -kPush : kPush;
        a->push = bLeft ? kPush : -kPush;
    }
}

void PlayerBounds::CollideSolid(Solid* solid) {
    if (!owner || !solid || !room) return;
    // The horizontal part points from the box to the room's centre and the vertical part to the
    // solid. With width 800, x 100 and dy 0, the push drops by exactly 1.
    const float dx = room->width / 2.0f - x, dy = solid->y - y;
    const float len = std::sqrt(dx * dx + dy * dy);
    // The push adds at most 1 a call; a zero length is skipped rather than divided by.
    if (len > 0) owner->push += -dx / len;
}

}  // namespace Drossifax
