#include "games/Skelvanti/Pole.h"

#include <cmath>
#include <vector>

#include "SpriteSheet.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/render/Texture.h"
#include "brisvel/util/String.h"
#include "games/Skelvanti/Assets.h"

namespace Skelvanti {

const float Pole::_density = 0.2f;
const float Pole::_friction = 0.4f;
const float Pole::_restitution = 0.0f;
const float Pole::_poleWidth = 16.0f;

namespace {
// Player indices 0 to 3 as tag objects: bodies and fixtures point at these.
const int32_t* PlayerTag(int index) {
    static const int32_t* const tags[4] = {&Assets::BODY_PLAYER1, &Assets::BODY_PLAYER2, &Assets::BODY_PLAYER3,
                                           &Assets::BODY_PLAYER4};
    return (index >= 0 && index < 4) ? tags[index] : &Assets::BODY_NONE;
}
}  // namespace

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
    const float p = length / 1280.0f;
    const float h = length / 2560.0f;
    const b2Vec2 dir(std::cos(angle), std::sin(angle));
    const b2Vec2 start(x / Assets::ratio, y / Assets::ratio);
    const uintptr_t ownerData = reinterpret_cast<uintptr_t>(PlayerTag(ownerIndex));

    for (int i = 0; i < kSegments; ++i) {
        b2BodyDef bd;
        bd.type = b2_dynamicBody;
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
        box.SetAsBox(1.2f * h, 0.125f);
        b2FixtureDef fd;
        fd.shape = &box;
        fd.friction = _friction;
        fd.restitution = _restitution;
        fd.density = _density;
        fd.userData.pointer = ownerData;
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
        fd.filter = SegmentFilter(team, false);
        segments[kSegments - 1]->CreateFixture(&fd);
    }
    for (int i = 0; i + 1 < kSegments; ++i) {
        b2WeldJointDef wd;
        b2Vec2 mid = 0.5f * (segments[i]->GetPosition() + segments[i + 1]->GetPosition());
        wd.Initialize(segments[i], segments[i + 1], mid);
        wd.collideConnected = false;
        world->CreateJoint(&wd);
    }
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
    if (!world) return;
    if (hammerBody) world->DestroyBody(hammerBody);
    for (b2Body*& s : segments) {
        if (s) world->DestroyBody(s);
        s = nullptr;
    }
}

b2Body* Pole::Segment(int i) const {
    if (unsigned(i) >= unsigned(kSegments)) brisvel::Kernel_Panic("Grabbing invalid pole segment.");
    return segments[i];
}

void Pole::Detach(bool detach) {
    if (!detach) return;
    b2Filter f;
    f.categoryBits = 0x0040;
    f.maskBits = 0x0001;
    f.groupIndex = 0;
    for (b2Body* s : segments)
        for (b2Fixture* fx = s->GetFixtureList(); fx; fx = fx->GetNext()) fx->SetFilterData(f);
}

b2Vec2 Pole::_PointOnCurve(b2Vec2 p0, b2Vec2 p1, b2Vec2 p2, b2Vec2 p3) {
    b2Vec2 r = 2.0f * p1 + 0.5f * (p2 - p0) + 0.25f * (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) +
               0.125f * (3.0f * p1 - p0 - 3.0f * p2 + p3);
    return 0.5f * r;
}

const char* Pole::FrameName(char* buffer, int size) const {
    const char* fixed = nullptr;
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
    char name[16];
    const SpriteFrame* frame = sheet->GetSpriteFrame(FrameName(name, sizeof name));
    brisvel::RenderScene* scene = brisvel::gRenderScene;
    if (!frame || !frame->record || !frame->texture || !scene) return;
    brisvel::Material* material = frame->material ? frame->material : sheet->GetMaterial();
    if (!material) return;
    brisvel::Vector2 size = TextureDraw::TextureSize(frame);
    float tw = size.x, th = size.y;
    if (tw <= 0.0f || th <= 0.0f) return;
    float uLeft = float(frame->record->x) / tw, vTop = float(frame->record->y) / th;
    float uWidth = float(frame->record->width) / tw, vHeight = float(frame->record->height) / th;
    const float p = length / 1280.0f;

    std::vector<b2Vec2> pts(42);
    for (int row = 0; row < 2; ++row) {
        float across = row == 0 ? -0.25f : 0.25f;
        b2Vec2* r = &pts[size_t(row) * 21];
        r[0] = segments[0]->GetWorldPoint(b2Vec2(-p, across));
        r[20] = segments[9]->GetWorldPoint(b2Vec2(p, across));
        for (int k = 0; k < 10; ++k) r[2 * k + 1] = segments[k]->GetWorldPoint(b2Vec2(0.0f, across));
        for (int k = 1; k <= 9; ++k) {
            b2Vec2 a = k == 1 ? r[0] : r[2 * k - 3];
            b2Vec2 d = k == 9 ? r[20] : r[2 * k + 3];
            r[2 * k] = _PointOnCurve(a, r[2 * k - 1], r[2 * k + 1], d);
        }
    }
    brisvel::TextureRenderMesh* mesh =
        scene->getTextureMesh(material, 42, 120, brisvel::kPrimitiveIndexedTriangles);
    if (!mesh) return;
    brisvel::TextureVertex* v = mesh->getVertices();
    for (int row = 0; row < 2; ++row) {
        for (int j = 0; j <= 20; ++j) {
            brisvel::Vector3 out;
            const b2Vec2& q = pts[size_t(row) * 21 + size_t(j)];
            transform.transform(&out, brisvel::Vector3(q.x, q.y, 0.0f));
            float u = j == 0 ? uLeft : j == 20 ? uLeft + uWidth : uLeft + uWidth * float(j + 1) / 22.0f;
            v[row * 21 + j] = brisvel::TextureVertex{out.x, out.y, 0.5f, tint, u, row == 0 ? vTop : vTop + vHeight};
        }
    }
    mesh->numVertices = 42;
    // Triangles are wound as the 2D quads are (clockwise on the screen, y
    // down), or culling drops them; a mirrored placement reverses the rows.
    float ex = v[1].x - v[0].x, ey = v[1].y - v[0].y;
    float fx = v[21].x - v[0].x, fy = v[21].y - v[0].y;
    bool swap = ex * fy - ey * fx < 0.0f;
    brisvel::u16 idx[120];
    for (int j = 0; j < 20; ++j) {
        brisvel::u16 a = brisvel::u16(j), b = brisvel::u16(j + 1), c = brisvel::u16(21 + j), d = brisvel::u16(22 + j);
        brisvel::u16* o = idx + 6 * j;
        if (swap) {
            o[0] = a; o[1] = c; o[2] = b;
            o[3] = b; o[4] = c; o[5] = d;
        } else {
            o[0] = a; o[1] = b; o[2] = c;
            o[3] = b; o[4] = d; o[5] = c;
        }
    }
    mesh->addIndices(idx, 120);
    scene->releaseMesh(mesh);
}

}  // namespace Skelvanti
