// Effects sets (".qzefx", resource type 8): render materials, particle systems,
// emitters and world effects (named groups of emitters), plus an optional
// embedded animation set. The loaded bytes are kept; particle-system, emitter
// and world-effect records are read in place whenever an instance is made from
// them. Only the materials and the embedded animation set are built at load.
//
// Before anything is built the whole set is checked (CheckData): the size word
// must fit the data, every table must lie 4-aligned inside the set, every
// material record must pass the material loader's check and name a shader
// file, names must be terminated, capacities non-negative, particle systems
// must carry colour paths, and every material, system and emitter index must
// name a record. A set that fails is logged and refused: nothing is built and
// the resource stays unloaded; so is a set whose material cannot be made. A
// version other than 33 stops the program, and an emitter of an unknown shape
// stops it when it emits.
#pragma once

#include "brisvel/effects/EffectsData.h"
#include "brisvel/kernel/FlexArray.h"
#include "brisvel/resource/Resource.h"

namespace brisvel {

class AnimResource;
class Data;
class Material;

class EffectsResource : public Resource {
public:
    enum { kVersion = 33 };

    enum CheckResult { kCheckValid = 0, kCheckStops = 1, kCheckInvalid = 2 };

    // The factory of resource type 8: an empty resource.
    static Resource* CreateEmpty(unsigned id);
    static EffectsResource* LoadFromFileAsync(const char* path);
    // A set embedded in other data: `available` bytes lie at `bytes`, of which
    // the set takes its size word. The resource is named "auto" and tied to the
    // resource being loaded. Null when the set is refused.
    static EffectsResource* CreateFromData(const EffectsSetData* header, const unsigned char* bytes, u32 available);

    // The check of a set at `base` with `available` bytes of data. `reason`,
    // when given, receives a text for the log on a result other than valid.
    static CheckResult InspectData(const unsigned char* base, u32 available, const char** reason);
    static bool CheckData(const unsigned char* base, u32 available, const char** reason);

    ~EffectsResource() override;

    void loadFromData(Data* data) override;
    bool areAllDependenciesLoaded() override;
    // Reads the set held by the data: false (logged, nothing kept) when refused.
    bool initWithData(Data* data);

    int getNumParticleSystems() const { return int(header.numSystems); }
    const ParticleSystemData* getParticleSystemAt(int i) const;
    int getNumEmitters() const { return int(header.numEmitters); }
    const EmitterData* getEmitterAt(int i) const;
    int getNumWorldEffects() const { return int(header.numWorldEffects); }
    const WorldEffectData* getWorldEffectAt(int i) const;
    // The index of the first world effect of that name, or -1.
    int getWorldEffectIndexWithName(const char* name) const;
    // The set's bytes and the length of the data that holds them.
    const unsigned char* getBytes() const { return bytes; }
    int getSize() const;

    int getNumMaterials() const { return materials.count; }
    Material* getMaterialAt(int i) const { return materials[i]; }
    AnimResource* getAnimResource() const { return anim; }

protected:
    explicit EffectsResource(unsigned id);

private:
    void clearContents();

    Data* data = nullptr;  // one reference
    const unsigned char* bytes = nullptr;
    EffectsSetData header = {};
    AnimResource* anim = nullptr;  // one reference
    FlexArray<Material*> materials;  // one reference each
};

// Register and unregister resource type 8 for "qzefx" files; Effects_Begin
// returns the type's manager.
ResourceTypeManager* Effects_Begin();
void Effects_End();

}  // namespace brisvel
