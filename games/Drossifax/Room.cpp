/*
 * Implements the arena container. AddObject queues objects that join at the start of the next
 * Process, and they are stepped after the particle systems. RemoveObject queues objects that are
 * deleted at the end of that same Process. Draw paints the background gradient and picture, then
 * draws particles and objects together, sorted by depth. Collision queries walk only joined
 * objects, so one still waiting in toAdd is never found. Init reads width, height, the water
 * offsets and backgroundData, so they must be set first.
 */
#include "games/Drossifax/Room.h"

#include <algorithm>

#include "games/Drossifax/Drossifax.h"
#include "games/Drossifax/DrawManager.h"
#include "games/Drossifax/MatchState.h"
#include "games/Drossifax/Particles.h"
#include "games/Drossifax/Props.h"
#include "games/Drossifax/Settings.h"
#include "common/SpriteSheet.h"
#include "common/TextureDraw.h"

namespace Drossifax {

// A strict comparison leaves equal depths unordered, so the stable sort in Draw keeps ties in
// insertion order: particles before objects, and objects in join order.
bool DrawItemSort(const Drawable* a, const Drawable* b) { return a->depth > b->depth; }

Room::Room() = default;

Room::~Room() {
    // Deleting an object may ask for further removals; those objects are deleted here too.
    while (!objects.empty()) {
        GameObject* o = objects.back();
        // Popped before deletion, so no deleted pointer stays in the vector while its destructor
        // runs.
        objects.pop_back();
        delete o;
    }
    while (!toAdd.empty()) {
        GameObject* o = toAdd.back();
        toAdd.pop_back();
        delete o;
    }
}

void Room::AddObject(GameObject* obj) {
    // Null is ignored and duplicates are not checked; the object is invisible to Process, Draw and
    // queries until the next Process begins.
    if (obj) toAdd.push_back(obj);
}

void Room::RemoveObject(GameObject* obj) {
    if (obj) toRemove.push_back(obj);
}

// No duplicate check: a system added twice is processed and drawn twice, and RemoveParticles takes
// out only the first copy.
void Room::AddParticles(Particles::ParticleSystem* p) { particles.push_back(p); }

void Room::RemoveParticles(Particles::ParticleSystem* p) {
    auto it = std::find(particles.begin(), particles.end(), p);
    if (it != particles.end()) particles.erase(it);
}

void Room::Init() {
    MakeWater();
    backgroundFrame = nullptr;
    if (backgroundData && backgroundData->frame && DRXSpriteSheet)
        backgroundFrame = DRXSpriteSheet->GetSpriteFrame(backgroundData->frame);
}

void Room::MakeWater() {
    // For example, height 1080 and waterOffsetY -200 put the row at y 880.
    const float y = static_cast<float>(height + waterOffsetY);
    // Built before the fighters, so two against two is read from the match settings.
    const bool twoOnTwo = TwoAgainstTwo();
    // Each half shows the colour of the team that scores there; two against two
    // alternates the colour's shades, starting with the second.
    int tile = 0;
    // With width 1920 the left row runs from x 976 down to -496 (24 tiles), and the right row from
    // 1040 up to 2384 (22 tiles). Both start at the middle, so tile 0 of each is the central pair.
    for (int x = width / 2 + 16; x >= -511; x -= 64, ++tile) {
        Water* w = new Water(this, static_cast<float>(waterOffsetX + x), y);
        // The left half scores for slot 1's team. In two against two the shade goes 1, 0, 1, ...
        // outward from the middle.
        w->SetOwnColour(SlotBlend(1, twoOnTwo ? (tile % 2 == 0 ? 1 : 0) : 0));
    }
    tile = 0;
    for (int x = width / 2 + 80; x <= width + 511; x += 64, ++tile) {
        Water* w = new Water(this, static_cast<float>(waterOffsetX + x), y);
        w->SetOwnColour(SlotBlend(0, twoOnTwo ? (tile % 2 == 0 ? 1 : 0) : 0));
    }
    // The fill copies waterOffsetX now, so later changes to the room's offset do not reach it.
    waterFill = new WaterFill(this, -16, y + 7.5f - 4);
    waterFill->waterOffsetX = waterOffsetX;
}

void Room::UpdateAlarms() {
    for (size_t i = 0; i < objects.size(); ++i) objects[i]->UpdateAlarms();
}

void Room::Process() {
    // Joining first means objects created during this step's passes are not stepped until the next
    // Process.
    objects.insert(objects.end(), toAdd.begin(), toAdd.end());
    toAdd.clear();
    // Particle systems step before any object.
    for (size_t i = 0; i < particles.size(); ++i) particles[i]->Process();
    for (size_t i = 0; i < objects.size(); ++i) objects[i]->Process();
    // Removal pass. An object created and removed within the same step is still
    // waiting to join: it is deleted from there. Removals that destructors ask for
    // during the pass are carried out in the same pass; a second removal of an
    // object already deleted finds nothing and deletes nothing.
    while (!toRemove.empty()) {
        std::vector<GameObject*> batch;
        // Swapping empties toRemove, so removals requested by destructors during this batch form
        // the next batch, and the loop runs until none remain.
        batch.swap(toRemove);
        for (GameObject* o : batch) {
            auto it = std::find(objects.begin(), objects.end(), o);
            if (it != objects.end()) {
                objects.erase(it);
                delete o;
                continue;
            }
            auto pending = std::find(toAdd.begin(), toAdd.end(), o);
            if (pending != toAdd.end()) {
                toAdd.erase(pending);
                delete o;
            }
        }
    }
}

void Room::UpdateAnimations() {
    // Only animations stop while paused; Process and UpdateAlarms are not gated here.
    if (IsPaused()) return;
    for (size_t i = 0; i < objects.size(); ++i) objects[i]->UpdateAnimations();
}

void Room::Draw() {
    if (backgroundData) {
        const BGData& bg = *backgroundData;
        DrawManager::DrawBackdrop(-100, kGradientTop, width + 100.0f, static_cast<float>(bg.gradientBottom), bg.top,
                                  bg.bottom);
        if (backgroundFrame && backgroundFrame->record && backgroundFrame->record->width > 0 &&
            backgroundFrame->record->height > 0) {
            const SpriteRecord* r = backgroundFrame->record;
            float sx = bg.width / r->width, sy = bg.height / r->height;
            // Without stretching, both axes take the larger scale so the picture fills its box.
            // For example, a 960x720 frame in a 1920x1080 box gives sx 2 and sy 1.5, so both
            // become 2.
            if (!stretchBackground) sx = sy = sx > sy ? sx : sy;
            float bx = bg.x + r->offsetX * sx, by = bg.y + r->offsetY * sy;
            // A camera 60 pixels right of the room's centre shifts the picture 10 pixels left.
            if (bg.parallaxX) bx += (width / 2.0f - cameraX) / 6;
            if (bg.parallaxY) by += (height / 2.0f - cameraY) / 6;
            TextureDraw::Rectangle dest = {bx, by, r->width * sx, r->height * sy};
            TextureDraw::Draw(backgroundFrame, &dest, 0.0f, nullptr, 1.0f, TextureDraw::kFlipNone);
        }
    }
    std::vector<Drawable*> items;
    items.reserve(particles.size() + objects.size());
    items.insert(items.end(), particles.begin(), particles.end());
    items.insert(items.end(), objects.begin(), objects.end());
    std::stable_sort(items.begin(), items.end(), DrawItemSort);
    for (Drawable* d : items) d->Draw();
}

GameObject* Room::CollisionTest(const GameObject* obj, int kindMask) {
    for (GameObject* o : objects)
        if (Matches(o, kindMask, obj) && obj->CollisionTest(o)) return o;
    return nullptr;
}

std::vector<GameObject*> Room::CollisionTestList(const GameObject* obj, int kindMask) {
    std::vector<GameObject*> out;
    for (GameObject* o : objects)
        if (Matches(o, kindMask, obj) && obj->CollisionTest(o)) out.push_back(o);
    return out;
}

GameObject* Room::CollisionRectangle(float x1, float y1, float x2, float y2, int kindMask, const GameObject* exclude) {
    for (GameObject* o : objects)
        if (Matches(o, kindMask, exclude) && o->IntersectsRect(x1, y1, x2, y2)) return o;
    return nullptr;
}

GameObject* Room::CollisionHLine(float x1, float x2, float y, int kindMask, const GameObject* exclude) {
    for (GameObject* o : objects)
        if (Matches(o, kindMask, exclude) && o->IntersectsHLine(x1, x2, y)) return o;
    return nullptr;
}

GameObject* Room::CollisionVLine(float y1, float y2, float x, int kindMask, const GameObject* exclude) {
    for (GameObject* o : objects)
        if (Matches(o, kindMask, exclude) && o->IntersectsVLine(y1, y2, x)) return o;
    return nullptr;
}

// The bool argument is ignored.
GameObject* Room::CollisionLine(float x1, float y1, float x2, float y2, int kindMask, bool,
                                const GameObject* exclude) {
    for (GameObject* o : objects)
        if (Matches(o, kindMask, exclude) && o->IntersectsLine(x1, y1, x2, y2)) return o;
    return nullptr;
}

}  // namespace Drossifax
