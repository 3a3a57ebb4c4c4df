/*
 * Builds a staff as ten dynamic Box2D bodies laid in a row along `angle` and welded neighbour to
 * neighbour, with a round tip on the last body and, optionally, a hammer body welded past it. Each
 * segment's collision filter comes from `SegmentFilter`, chosen by team and by whether the segment
 * lies before `Assets::HANDLE_START`. `Draw` reads the welded chain's world pose each frame and
 * turns it into a smooth two-edged strip for one textured band. The destructor removes every body
 * the constructor made, and Box2D takes the weld joints with them.
 */
#include "games/Skelvanti/Pole.h"

#include <cmath>

#include "SpriteSheet.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/util/String.h"
#include "games/Skelvanti/Assets.h"
#include "games/Skelvanti/Band.h"

namespace Skelvanti {

// Shared by every segment box and the tip circle; the hammer fixture uses its own friction,
// restitution and density.
const float Pole::_density = 0.2f;
const float Pole::_friction = 0.4f;
const float Pole::_restitution = 0.0f;
const float Pole::_poleWidth = 16.0f;

namespace {
// Player indices 0 to 3 as tag objects: bodies and fixtures point at these.
const int32_t* PlayerTag(int index) {
    static const int32_t* const tags[4] = {&Assets::BODY_PLAYER1, &Assets::BODY_PLAYER2, &Assets::BODY_PLAYER3,
                                           &Assets::BODY_PLAYER4};
    // An index outside 0 to 3, such as -1 or 4, yields `BODY_NONE`'s address rather than reading
    // past the table.
    return (index >= 0 && index < 4) ? tags[index] : &Assets::BODY_NONE;
}
}  // namespace

// Box2D lets two fixtures touch only when each one's category meets the other's mask. Masks 0xFE25
// and 0xFE23 hold neither 0x0008 nor 0x0010, so team 0 and team 1 segments never touch each other
// or their own team. End segments drop 0x0024 (team 0) or 0x0022 (team 1) from the middle mask.
// Any other team gets category 0x0001 and a full mask.
b2Filter Pole::SegmentFilter(int team, bool end) {
    b2Filter f;
    f.groupIndex = 0;
    if (team == 0) {
        f.categoryBits = 0x0008;
        f.maskBits = end ? 0xFE01 : 0xFE25;
    } else if (team == 1) {
        f.categoryBits = 0x0010;
        f.maskBits = end ? 0xFE01 : 0xFE23;
    } else {
        f.categoryBits = 0x0001;
        f.maskBits = 0xFFFF;
    }
    return f;
}

Pole::Pole(float x, float y, b2World* world_, int team_, int ownerIndex_, float angle, SpriteSheet* sheet_,
           bool hammer_, float length_, bool shared_, bool short_)
    : hammer(hammer_), shared(shared_), shortPole(short_), length(length_), sheet(sheet_), team(team_),
      ownerIndex(ownerIndex_), world(world_), ownerTag(ownerIndex_) {
    // `p` is the spacing between segment centres in metres and `h` is half of it; length 1280
    // gives p = 1 and h = 0.5.
    const float p = length / 1280.0f;
    const float h = length / 2560.0f;
    const b2Vec2 dir(std::cos(angle), std::sin(angle));
    // Divides by `Assets::ratio` to turn the pixel position into metres.
    const b2Vec2 start(x / Assets::ratio, y / Assets::ratio);
    const uintptr_t ownerData = reinterpret_cast<uintptr_t>(PlayerTag(ownerIndex));

    for (int i = 0; i < kSegments; ++i) {
        b2BodyDef bd;
        bd.type = b2_dynamicBody;
        // Centres start one spacing behind the given point: i = 0 sits at start - p·dir, i = 1 at
        // start, and i = 9 at start + 8p·dir.
        bd.position = start + (float(i - 1) * p) * dir;
        bd.angle = angle;
        bd.linearDamping = Assets::poleLinearDamping;
        bd.angularDamping = Assets::poleAngularDamping;
        bd.allowSleep = true;
        bd.awake = true;
        // Segments 8 and 9 of a shared pole carry BODY_NONE until the first
        // un-ghosting names the partner: a tag that names no player and no
        // arena part.
        if (i < Assets::HANDLE_START)
            bd.userData.pointer = ownerData;
        else if (shared && i >= 8)
            bd.userData.pointer = Assets::TagData(Assets::BODY_NONE);
        else
            bd.userData.pointer = Assets::TagData(Assets::BODY_POLE);
        segments[i] = world->CreateBody(&bd);

        b2PolygonShape box;
        // A half-length of 1.2h makes each box 2.4h long, against centres only 2h apart, so
        // neighbouring boxes overlap by 0.4h.
        box.SetAsBox(1.2f * h, 0.125f);
        b2FixtureDef fd;
        fd.shape = &box;
        fd.friction = _friction;
        fd.restitution = _restitution;
        fd.density = _density;
        fd.userData.pointer = ownerData;
        // Segments below `HANDLE_START` take the narrower end mask; the rest take the middle mask.
        fd.filter = SegmentFilter(team, i < Assets::HANDLE_START);
        segments[i]->CreateFixture(&fd);
    }
    {
        b2CircleShape tip;
        tip.m_radius = 0.125f;
        tip.m_p.Set(h, 0.0f);
        b2FixtureDef fd;
        fd.shape = &tip;
        fd.friction = _friction;
        fd.restitution = _restitution;
        fd.density = _density;
        fd.userData.pointer = ownerData;
        // The tip always takes the middle-segment filter, even though it sits on segment 9.
        fd.filter = SegmentFilter(team, false);
        segments[kSegments - 1]->CreateFixture(&fd);
    }
    // Runs only after all ten bodies exist. Each weld is anchored at the midpoint of its two
    // centres. `collideConnected` is false so the overlapping neighbours do not push each other
    // apart.
    for (int i = 0; i + 1 < kSegments; ++i) {
        b2WeldJointDef wd;
        b2Vec2 mid = 0.5f * (segments[i]->GetPosition() + segments[i + 1]->GetPosition());
        wd.Initialize(segments[i], segments[i + 1], mid);
        wd.collideConnected = false;
        world->CreateJoint(&wd);
    }
    // The hammer's body is tagged `BODY_HAMMER`, while its fixture carries the owner's tag like
    // the segments. It starts on segment 9's centre and is welded at its own centre.
    if (hammer) {
        b2BodyDef bd;
        bd.type = b2_dynamicBody;
        bd.position = segments[kSegments - 1]->GetPosition();
        bd.angle = angle;
        bd.linearDamping = Assets::poleLinearDamping;
        bd.angularDamping = Assets::poleAngularDamping;
        bd.userData.pointer = Assets::TagData(Assets::BODY_HAMMER);
        hammerBody = world->CreateBody(&bd);
        b2PolygonShape box;
        box.SetAsBox(24.5f / Assets::ratio, 56.0f / Assets::ratio);
        b2FixtureDef fd;
        fd.shape = &box;
        fd.friction = 0.3f;
        fd.restitution = 0.6f;
        fd.density = 0.1f;
        fd.userData.pointer = ownerData;
        fd.filter = SegmentFilter(team, false);
        hammerBody->CreateFixture(&fd);
        b2WeldJointDef wd;
        wd.Initialize(segments[kSegments - 1], hammerBody, hammerBody->GetPosition());
        world->CreateJoint(&wd);
    }
}

Pole::~Pole() {
    // With no world there is nothing to destroy.
    if (!world) return;
    if (hammerBody) world->DestroyBody(hammerBody);
    for (b2Body*& s : segments) {
        if (s) world->DestroyBody(s);
        s = nullptr;
    }
}

b2Body* Pole::Segment(int i) const {
    // Casting to unsigned folds both bounds into one test: -1 becomes a huge value that is at
    // least 10.
    if (unsigned(i) >= unsigned(kSegments)) brisvel::Kernel_Panic("Grabbing invalid pole segment.");
    return segments[i];
}

void Pole::Detach(bool detach) {
    // `false` leaves the filters as they are; no call restores the team filters.
    if (!detach) return;
    b2Filter f;
    // Category 0x0040 with mask 0x0001: a segment then touches only fixtures in category 0x0001
    // whose masks include 0x0040. The hammer fixture keeps its team filter.
    f.categoryBits = 0x0040;
    f.maskBits = 0x0001;
    f.groupIndex = 0;
    for (b2Body* s : segments)
        for (b2Fixture* fx = s->GetFixtureList(); fx; fx = fx->GetNext()) fx->SetFilterData(f);
}

b2Vec2 Pole::_PointOnCurve(b2Vec2 p0, b2Vec2 p1, b2Vec2 p2, b2Vec2 p3) {
    // Catmull-Rom evaluated at t = 0.5, with t² = 0.25 and t³ = 0.125 folded in. For evenly spaced
    // points 0, 1, 2, 3 it gives r = 3, which halves to 1.5.
    b2Vec2 r = 2.0f * p1 + 0.5f * (p2 - p0) + 0.25f * (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) +
               0.125f * (3.0f * p1 - p0 - 3.0f * p2 + p3);
    return 0.5f * r;
}

const char* Pole::FrameName(char* buffer, int size) const {
    const char* fixed = nullptr;
    // The first matching case wins, so a hammer pole keeps "pole4" on every level and holiday.
    // With none matching, owner 2 gives "pole2".
    if (hammer) fixed = "pole4";
    else if (shared) fixed = "pole6";
    else if (shortPole) fixed = "pole11";
    else if (Assets::currentLevel == 5) fixed = "pole5";
    else if (Assets::chineseNewYear) fixed = "pole7";
    else if (Assets::christmas) fixed = "pole8";
    else if (Assets::snake) fixed = "pole10";
    else if (Assets::pencil) fixed = "pole9";
    if (fixed)
        brisvel::String_Copy(buffer, fixed, size);
    else
        brisvel::String_Printf(buffer, size, "pole%d", ownerIndex);
    return buffer;
}

void Pole::Draw(brisvel::Transform transform, brisvel::Color32 tint, TextureDraw::Flip) {
    if (!sheet) return;
    // Sixteen bytes hold every name this function produces.
    char name[16];
    const SpriteFrame* frame = sheet->GetSpriteFrame(FrameName(name, sizeof name));
    // A missing frame, or one without a record, draws nothing.
    if (!frame || !frame->record) return;
    const float p = length / 1280.0f;

    b2Vec2 pts[2][21];
    for (int row = 0; row < 2; ++row) {
        // Each row is one long edge, 0.25 m to either side of the segment axis.
        float across = row == 0 ? -0.25f : 0.25f;
        b2Vec2* r = pts[row];
        r[0] = segments[0]->GetWorldPoint(b2Vec2(-p, across));
        r[20] = segments[9]->GetWorldPoint(b2Vec2(p, across));
        // Odd slots 1 to 19 hold the ten segment centres; slots 0 and 20 sit one spacing beyond
        // the first and last centre.
        for (int k = 0; k < 10; ++k) r[2 * k + 1] = segments[k]->GetWorldPoint(b2Vec2(0.0f, across));
        for (int k = 1; k <= 9; ++k) {
            // At the ends the outer points stand in for missing neighbours: k = 1 uses r[0], r[1],
            // r[3], r[5], and k = 9 uses r[15], r[17], r[19], r[20].
            b2Vec2 a = k == 1 ? r[0] : r[2 * k - 3];
            b2Vec2 d = k == 9 ? r[20] : r[2 * k + 3];
            r[2 * k] = _PointOnCurve(a, r[2 * k - 1], r[2 * k + 1], d);
        }
    }
    brisvel::Vector2 screen[2][21];
    float u[21];
    for (int j = 0; j <= 20; ++j) {
        for (int row = 0; row < 2; ++row) screen[row][j] = Render::ToScreen(transform, pts[row][j].x, pts[row][j].y);
        // Texture u runs 0 at j = 0, then (j+1)/22 (j = 1 gives 2/22, j = 19 gives 20/22), then 1
        // at j = 20.
        u[j] = j == 0 ? 0.0f : j == 20 ? 1.0f : float(j + 1) / 22.0f;
    }
    Render::DrawBand(frame, sheet->GetMaterial(), screen[0], screen[1], u, 21, false, 0.5f, tint);
}

}  // namespace Skelvanti
