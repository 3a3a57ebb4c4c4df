#include "games/Drossifax/Room.h"

#include <algorithm>

#include "games/Drossifax/Drossifax.h"
#include "games/Drossifax/Particles.h"

namespace Drossifax {

bool DrawItemSort(const Drawable* a, const Drawable* b) { return a->depth > b->depth; }

Room::Room() = default;

Room::~Room() {
    // Deleting an object may ask for further removals; those objects are deleted here too.
    while (!objects.empty()) {
        GameObject* o = objects.back();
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
    if (obj) toAdd.push_back(obj);
}

void Room::RemoveObject(GameObject* obj) {
    if (obj) toRemove.push_back(obj);
}

void Room::AddParticles(Particles::ParticleSystem* p) { particles.push_back(p); }

void Room::RemoveParticles(Particles::ParticleSystem* p) {
    auto it = std::find(particles.begin(), particles.end(), p);
    if (it != particles.end()) particles.erase(it);
}

void Room::Init() {}

void Room::UpdateAlarms() {
    for (size_t i = 0; i < objects.size(); ++i) objects[i]->UpdateAlarms();
}

void Room::Process() {
    objects.insert(objects.end(), toAdd.begin(), toAdd.end());
    toAdd.clear();
    for (size_t i = 0; i < particles.size(); ++i) particles[i]->Process();
    for (size_t i = 0; i < objects.size(); ++i) objects[i]->Process();
    // Removal pass. An object created and removed within the same step is still
    // waiting to join: it is deleted from there. Removals that destructors ask for
    // during the pass are carried out in the same pass; a second removal of an
    // object already deleted finds nothing and deletes nothing.
    while (!toRemove.empty()) {
        std::vector<GameObject*> batch;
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
    if (IsPaused()) return;
    for (size_t i = 0; i < objects.size(); ++i) objects[i]->UpdateAnimations();
}

void Room::Draw() {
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

GameObject* Room::CollisionLine(float x1, float y1, float x2, float y2, int kindMask, bool,
                                const GameObject* exclude) {
    for (GameObject* o : objects)
        if (Matches(o, kindMask, exclude) && o->IntersectsLine(x1, y1, x2, y2)) return o;
    return nullptr;
}

}  // namespace Drossifax
