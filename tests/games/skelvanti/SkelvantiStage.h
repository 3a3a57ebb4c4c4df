// Staging a Skelvanti scene by hand: a player moved whole, pole and all.
#pragma once

#include <box2d/box2d.h>

#include "games/Skelvanti/Player.h"
#include "games/Skelvanti/Pole.h"

namespace skelvantitest {

// Puts a player's body at (x, y) metres, its pole moved alike.
inline void MovePlayer(Skelvanti::Player* p, float x, float y) {
    const b2Vec2 d = b2Vec2(x, y) - p->Body()->GetPosition();
    auto move = [&](b2Body* b) {
        if (b) b->SetTransform(b->GetPosition() + d, b->GetAngle());
    };
    move(p->Body());
    if (Skelvanti::Pole* pole = p->GetPole()) {
        for (int i = 0; i < Skelvanti::Pole::kSegments; ++i) move(pole->Segment(i));
        move(pole->Hammer());
    }
}

}  // namespace skelvantitest
