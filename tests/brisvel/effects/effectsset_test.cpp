// Effects set files: a set written here loads through the resource system as
// written, with its material, embedded animation set and records; it counts
// as ready only once its textures are; malformed sets are refused before
// anything is built, and another version stops the program.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "EffectsTestUtil.h"
#include "TestSupport.h"
#include "brisvel/kernel/Log.h"
#include "brisvel/render/Shader.h"

using namespace brisvel;
using namespace effectsfile;
using namespace effectstest;

namespace {

class EffectsSet : public EffectsFixture {};

}  // namespace

TEST_F(EffectsSet, ASetLoadsThroughTheResourceSystemAsWritten) {
    // Naming "dot.tga" gives the material a texture slot, which the load must then resolve.
    std::vector<u8> bytes = TestEffects("texture.qzshader", "dot.tga").file();
    startWith({{"fx/sparks.qzefx", Bytes(bytes)}, {"dot.tga", WhiteTga()}});
    EffectsResource* set = EffectsResource::LoadFromFileAsync("fx/sparks.qzefx");
    ASSERT_NE(set, nullptr);
    Resource_BlockUntilLoaded(set);
    ASSERT_TRUE(set->isLoaded());
    // The texture the material names is still queued: the set is not ready yet.
    EXPECT_FALSE(set->areAllDependenciesLoaded());
    // Sync lets the queued texture finish loading, and only then is the set ready.
    Resource_Sync();
    EXPECT_TRUE(set->areAllDependenciesLoaded());

    // The resource's size equals the bytes written, since the size word covers the whole set.
    EXPECT_EQ(set->getSize(), int(bytes.size()));
    ASSERT_EQ(set->getNumMaterials(), 1);
    Material* m = set->getMaterialAt(0);
    ASSERT_NE(m->getShader(), nullptr);
    EXPECT_STREQ(m->getShader()->getName(), "texture.qzshader");
    EXPECT_STREQ(m->getTextureSlotWithUsage("color")->getTexture()->getResource()->getName(), "dot.tga");
    EXPECT_EQ(m->getBlendMode(), 1);
    ASSERT_NE(set->getAnimResource(), nullptr);
    EXPECT_TRUE(set->getAnimResource()->isLoaded());
    EXPECT_EQ(set->getAnimResource()->getNumAnimations(), 7);
    EXPECT_STREQ(set->getAnimResource()->getName(), "sparks.qzefx") << "named after the effects set";

    ASSERT_EQ(set->getNumParticleSystems(), 2);
    EXPECT_STREQ(set->getParticleSystemAt(1)->name, "smoke");
    EXPECT_EQ(set->getParticleSystemAt(0)->capacity, 100);
    // An index past the two systems gives null.
    EXPECT_EQ(set->getParticleSystemAt(2), nullptr);
    ASSERT_EQ(set->getNumEmitters(), 5);
    EXPECT_EQ(set->getEmitterAt(3)->shape, kEmitterBox);
    ASSERT_EQ(set->getNumWorldEffects(), 4);
    EXPECT_EQ(set->getWorldEffectIndexWithName("fountain"), 0) << "the first of two of that name";
    EXPECT_EQ(set->getWorldEffectIndexWithName("empty"), 3);
    // Lookups match whole names only: a prefix or a longer name gives -1.
    EXPECT_EQ(set->getWorldEffectIndexWithName("fountai"), -1);
    EXPECT_EQ(set->getWorldEffectIndexWithName("fountains"), -1);

    // Instances read their records in place.
    ParticleSystem* sparks = ParticleSystem::CreateFromResource(set, 0);
    ASSERT_NE(sparks, nullptr);
    EXPECT_STREQ(sparks->getName(), "sparks");
    EXPECT_EQ(sparks->getCapacity(), 100);
    // System 0's material index 0 resolves to the same Material object the set holds.
    EXPECT_EQ(sparks->getMaterial(), m);
    EXPECT_EQ(sparks->getNumColorPaths(), 3);
    delete sparks;
    ParticleSystem* smoke = ParticleSystem::CreateFromResource(set, 1);
    EXPECT_EQ(smoke->getMaterial(), gNullMaterial);
    delete smoke;
    // A negative index gives null.
    EXPECT_EQ(ParticleSystem::CreateFromResource(set, -1), nullptr);

    WorldEffect* all = WorldEffect::CreateFromResource(set, 1);
    ASSERT_NE(all, nullptr);
    EXPECT_STREQ(all->getName(), "all");
    EXPECT_EQ(all->getIndex(), 1);
    ASSERT_EQ(all->getNumEmitters(), 5);
    EXPECT_NE(all->getEmitterAt(0)->getParticleSystem(), all->getEmitterAt(1)->getParticleSystem())
        << "each emitter has a system of its own";
    EXPECT_EQ(all->getEmitterAt(4)->getParticleSystem(), nullptr);
    delete all;
    // A missing name gives -1, and creating a world effect from -1 gives null.
    EXPECT_EQ(WorldEffect::CreateFromResource(set, set->getWorldEffectIndexWithName("missing")), nullptr);

    // Memory counted includes at least the resource, its copy of the bytes and one Material.
    EXPECT_GE(set->getMemoryUsage(kMemoryRegionMain), int(sizeof(EffectsResource) + bytes.size() + sizeof(Material)));
    set->release();
}

TEST_F(EffectsSet, ASetWithoutWorldEffectsOrAnimation) {
    SetWriter writer = TestEffects();
    // With no world effects and no animation, the header's counts and animSetOffset come out 0.
    writer.worldEffects.clear();
    writer.embedAnim = false;
    startWith({});
    EffectsResource* set = Load(writer.file());
    ASSERT_TRUE(set->isLoaded());
    EXPECT_EQ(set->getAnimResource(), nullptr);
    EXPECT_EQ(set->getWorldEffectIndexWithName("fountain"), -1);
    // Even an empty name finds nothing when there are no world effects.
    EXPECT_EQ(set->getWorldEffectIndexWithName(""), -1);
    set->release();
}

TEST_F(EffectsSet, AnEmbeddedSetIsCopiedWithinItsSizeWord) {
    startWith({});
    std::vector<u8> bytes = TestEffects().file();
    const u32 size = u32(bytes.size());
    // 64 trailing bytes stand for what follows the set in its enclosing file. The set must keep
    // only the bytes its size word covers.
    bytes.resize(bytes.size() + 64, 0xAB);  // what follows the set in its enclosing file
    AutoResourceID owner("scene", ResourceType(63), AutoResourceID::kDynamic);
    const EffectsSetData* header = reinterpret_cast<const EffectsSetData*>(bytes.data());
    EffectsResource* set = EffectsResource::CreateFromData(header, bytes.data(), u32(bytes.size()));
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->isLoaded());
    EXPECT_EQ(set->getSize(), int(size));
    EXPECT_STREQ(set->getName(), "auto");
    set->release();
    // A size word beyond the bytes that follow is refused before anything is copied.
    EXPECT_EQ(EffectsResource::CreateFromData(header, bytes.data(), size - 1), nullptr);
}

// ---------------------------------------------------------------------------
// Malformed sets

namespace {

// One edit to a valid set. The name labels the failure through SCOPED_TRACE, and apply changes the
// bytes using the Layout of that same write.
struct Malformation {
    const char* name;
    std::function<void(std::vector<u8>*, const Layout&)> apply;
};

template <class T>
void Put(std::vector<u8>* b, size_t at, T value) {
    std::memcpy(&(*b)[at], &value, sizeof value);
}

// Every entry starts from the standard set and changes one field, located either in the header or
// through the Layout.
std::vector<Malformation> Malformations() {
    auto size = [](std::vector<u8>* b) { return u32(b->size()); };
    // Header words as the entry names place them: 4 version, 8 size, 12 materials offset, 16
    // material count, 20 systems offset, 28 and 32 emitters, 36 world effects, 44 embedded set. As
    // examples, "records past the size word" sets the size to where the world-effect records
    // begin, so all four fall outside it; "colour-path offset wraps" uses 0xFFFFFFFC, which
    // overflows a u32 once the path length is added.
    return {
        {"data shorter than the header", [](std::vector<u8>* b, const Layout&) { b->resize(40); }},
        {"size word below the header", [](std::vector<u8>* b, const Layout&) { Put<u32>(b, 8, 47); }},
        {"size word past the data", [=](std::vector<u8>* b, const Layout&) { Put<u32>(b, 8, size(b) + 1); }},
        {"records past the size word", [](std::vector<u8>* b, const Layout& l) { Put<u32>(b, 8, l.worldEffects); }},
        {"huge material count", [](std::vector<u8>* b, const Layout&) { Put<u32>(b, 16, 0x02000000); }},
        {"materials not 4-aligned", [](std::vector<u8>* b, const Layout& l) { Put<u32>(b, 12, l.materials + 2); }},
        {"material of an unknown blend mode", [](std::vector<u8>* b, const Layout& l) { (*b)[l.material(0) + 92] = 7; }},
        {"material naming no shader file",
         [](std::vector<u8>* b, const Layout& l) { std::memcpy(&(*b)[l.material(0) + 12], "dot.tga\0", 8); }},
        {"material naming an absolute shader",
         [](std::vector<u8>* b, const Layout& l) { std::memcpy(&(*b)[l.material(0) + 12], "/t.qzshader\0", 12); }},
        {"material slots past the set", [](std::vector<u8>* b, const Layout& l) { Put<i32>(b, l.material(0) + 112, 0x00FFFFFF); }},
        {"particle systems past the set", [=](std::vector<u8>* b, const Layout&) { Put<u32>(b, 20, size(b) - 100); }},
        {"particle-system name unterminated", [](std::vector<u8>* b, const Layout& l) { std::memset(&(*b)[l.system(0)], 's', 32); }},
        {"negative capacity", [](std::vector<u8>* b, const Layout& l) { Put<i16>(b, l.system(0) + 32, -2); }},
        {"material index past the materials", [](std::vector<u8>* b, const Layout& l) { (*b)[l.system(1) + 34] = 1; }},
        {"no colour paths", [](std::vector<u8>* b, const Layout& l) { Put<u32>(b, l.system(0) + 104, 0); }},
        {"colour paths past the set", [=](std::vector<u8>* b, const Layout& l) { Put<u32>(b, l.system(0) + 100, size(b) - 16); }},
        {"colour-path offset wraps", [](std::vector<u8>* b, const Layout& l) { Put<u32>(b, l.system(1) + 100, 0xFFFFFFFCu); }},
        {"emitters past the set", [](std::vector<u8>* b, const Layout&) { Put<u32>(b, 32, 0x01000000); }},
        {"emitters not 4-aligned", [](std::vector<u8>* b, const Layout& l) { Put<u32>(b, 28, l.emitters + 1); }},
        {"emitter names a missing system", [](std::vector<u8>* b, const Layout& l) { (*b)[l.emitter(2) + 73] = 2; }},
        {"world effects past the set", [=](std::vector<u8>* b, const Layout&) { Put<u32>(b, 36, size(b) - 39); }},
        {"world-effect name unterminated", [](std::vector<u8>* b, const Layout& l) { std::memset(&(*b)[l.worldEffect(1)], 'w', 32); }},
        {"emitter list past the set", [](std::vector<u8>* b, const Layout& l) { Put<u32>(b, l.worldEffect(1) + 36, 0x40000000); }},
        {"emitter index past the emitters", [](std::vector<u8>* b, const Layout& l) { Put<u32>(b, l.emitterLists[0] + 4, 5); }},
        {"emitter index of -1", [](std::vector<u8>* b, const Layout& l) { Put<u32>(b, l.emitterLists[2], 0xFFFFFFFFu); }},
        {"embedded set past the set", [=](std::vector<u8>* b, const Layout&) { Put<u32>(b, 44, size(b) - 8); }},
        {"embedded set with curves past the set", [](std::vector<u8>* b, const Layout& l) { Put<u32>(b, l.anim.header + 16, 0x01000000); }},
        {"embedded joint whose parent follows it",
         [](std::vector<u8>* b, const Layout& l) { Put<u32>(b, l.anim.arrays[5] + 32, 1); }},
    };
}

}  // namespace

// Each malformation must be refused twice: by InspectData with a reason, and by a load that builds
// nothing. The reason must also appear in the last log line.
TEST_F(EffectsSet, MalformedSetsAreRefused) {
    startWith({});
    for (const Malformation& bad : Malformations()) {
        SCOPED_TRACE(bad.name);
        Layout l;
        // Fresh bytes each pass, so the edits never pile up.
        std::vector<u8> bytes = TestEffects().file(&l);
        bad.apply(&bytes, l);
        const char* reason = nullptr;
        EXPECT_EQ(EffectsResource::InspectData(bytes.data(), u32(bytes.size()), &reason), EffectsResource::kCheckInvalid);
        ASSERT_NE(reason, nullptr);
        EffectsResource* set = Load(bytes);
        EXPECT_FALSE(set->isLoaded());
        EXPECT_EQ(set->getNumMaterials(), 0);
        EXPECT_EQ(set->getAnimResource(), nullptr);
        EXPECT_EQ(set->getNumEmitters(), 0);
        EXPECT_EQ(set->getParticleSystemAt(0), nullptr);
        EXPECT_NE(std::string(gLogManager->getLastLog()).find(reason), std::string::npos) << gLogManager->getLastLog();
        set->release();
    }
}

TEST_F(EffectsSet, EveryTruncationIsRefused) {
    startWith({});
    std::vector<u8> bytes = TestEffects().file();
    // Every length short of the full set, from 0 up, must fail CheckData.
    for (u32 size = 0; size < bytes.size(); ++size)
        ASSERT_FALSE(EffectsResource::CheckData(bytes.data(), size, nullptr)) << size;
}

TEST_F(EffectsSet, StopsOfTheReader) {
    startWith({});
    Layout l;
    std::vector<u8> bytes = TestEffects().file(&l);
    // Another version.
    std::vector<u8> old = bytes;
    // Byte 4 is the version word; 32 is not the 33 the writer uses.
    Put<u32>(&old, 4, 32);
    EXPECT_EQ(EffectsResource::InspectData(old.data(), u32(old.size()), nullptr), EffectsResource::kCheckStops);
    std::string message;
    EffectsResource* refused = static_cast<EffectsResource*>(EffectsResource::CreateEmpty(0));
    Data* data = Data::CreateWithCopy(old.data(), unsigned(old.size()));
    // CatchPanic returns true when the call stops the program, and it hands back the message.
    EXPECT_TRUE(testsupport::CatchPanic([&] { refused->loadFromData(data); }, &message));
    EXPECT_NE(message.find("EffectsResource: version mismatch (32 != 33)"), std::string::npos) << message;
    data->release();
    refused->release();
    // An embedded animation of type 8 stops the program as a set file does; the check tells.
    std::vector<u8> typed = bytes;
    // Sets the type field, at offset 32 of embedded animation 1, to 8.
    Put<i16>(&typed, l.anim.anim(1) + 32, 8);
    EXPECT_EQ(EffectsResource::InspectData(typed.data(), u32(typed.size()), nullptr), EffectsResource::kCheckStops);
    // Shape 5 loads, and stops the program when it emits.
    std::vector<u8> shaped = bytes;
    // Byte 72 of an emitter record is its shape; byte 73, used in the malformations, is its
    // system.
    shaped[l.emitter(1) + 72] = 5;
    // InspectData reports the later stop, yet Load still succeeds, because the shape is only
    // checked when the emitter emits.
    EXPECT_EQ(EffectsResource::InspectData(shaped.data(), u32(shaped.size()), nullptr), EffectsResource::kCheckStops);
    EffectsResource* set = Load(shaped);
    ASSERT_TRUE(set->isLoaded());
    EffectsEmitter* emitter = EffectsEmitter::CreateFromResource(set, 1);
    EXPECT_TRUE(testsupport::CatchPanic([&] { emitter->emit(Transform()); }, &message));
    EXPECT_NE(message.find("EffectsEmitter: invalid shape 5"), std::string::npos) << message;
    delete emitter;
    set->release();
}

namespace {

// A resource type that claims shader files before the shader type does: a
// material's shader then is no shader.
class NotAShader : public Resource {
public:
    explicit NotAShader(unsigned id) : Resource(id) {}
    static Resource* Create(unsigned id) { return new NotAShader(id); }
    // It loads nothing and reports done at once, so the material finds a resource that is not a
    // shader.
    void loadFromData(Data*) override { doneLoading(); }
};

}  // namespace

TEST_F(EffectsSet, ASetWhoseMaterialCannotBeMadeIsRefused) {
    std::vector<u8> bytes = TestEffects("odd.qzshader").file();
    startWith({{"odd.qzshader", "not a shader"}});
    const char* extensions[] = {"qzshader"};
    // Type 2 claims the qzshader extension, so "odd.qzshader" loads as NotAShader.
    Resource_RegisterType(ResourceType(2), NotAShader::Create, extensions, 1);
    EffectsResource* set = Load(bytes);
    // Taken right after the load, before unregistering, so the check below sees the load's own
    // message.
    const std::string logged = gLogManager->getLastLog();
    Resource_UnregisterType(ResourceType(2));
    EXPECT_FALSE(set->isLoaded());
    EXPECT_EQ(set->getNumMaterials(), 0);
    EXPECT_EQ(set->getAnimResource(), nullptr) << "what was built is let go";
    EXPECT_NE(logged.find("material 0 cannot be made"), std::string::npos) << logged;
    set->release();
}
