// Animation set files: a set written here loads with every track as written,
// through the resource road and embedded in other data; malformed tables are
// refused before anything is built, and the reader's stops stop the program.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "AnimTestUtil.h"
#include "TestSupport.h"
#include "brisvel/anim/AnimSkeleton.h"
#include "brisvel/kernel/Log.h"
#include "brisvel/resource/ResourceDatabase.h"
#include "brisvel/resource/ResourceTestData.h"

using namespace brisvel;
using namespace animfile;
using namespace animtest;

namespace {

// Fixture for the set tests; it adds nothing to AnimFixture, which starts the kernel before each
// test and ends it after.
class AnimSet : public AnimFixture {};

}  // namespace

// Writes TestSet as a standalone file, keeping its Layout, then checks counts, names, types and
// tracks against what TestSet built, and finally the memory the loaded set reports.
TEST_F(AnimSet, AWrittenSetLoadsAsWritten) {
    Layout l;
    std::vector<u8> bytes = TestSet().file(&l);
    // CheckData must accept the unmodified bytes first, or every later expectation would be about
    // a set that never loaded.
    ASSERT_TRUE(AnimResource::CheckData(bytes.data(), u32(bytes.size()), 0, nullptr));
    AnimResource* set = Load(bytes);
    ASSERT_TRUE(set->isLoaded());
    ASSERT_EQ(set->getNumValues(), 6);
    ASSERT_EQ(set->getNumQuaternions(), 1);
    ASSERT_EQ(set->getNumAnimations(), 7);
    // Curve 2 is the Hermite curve (0, 0, tangent 1) (10, 10, tangent 0), so it keeps its type and
    // both keys.
    EXPECT_EQ(set->getValueAt(2)->getCurveType(), kAnimCurveHermite);
    EXPECT_EQ(set->getValueAt(2)->getNumKeys(), 2);
    EXPECT_EQ(set->getQuaternionAt(0)->getNumKeys(), 2);

    const char* names[] = {"float", "vector", "color", "transform", "set", "skeleton", "raw"};
    // Type words in TestSet's order: the float, vector and colour animations are 1, 2 and 9, then
    // transform, vector set, skeleton and raw are 3 to 6.
    const int types[] = {1, 2, 9, 3, 4, 5, 6};
    for (int i = 0; i < 7; ++i) {
        Animation* a = set->getAnimationAt(i);
        EXPECT_STREQ(a->getName(), names[i]);
        EXPECT_EQ(a->getType(), types[i]);
        EXPECT_EQ(a->getResource(), set);
    }
    Animation* f = set->getAnimationAt(0);
    // The float animation was given curve 0, the loop flag, end 20 and 10 fps, so these checks
    // compare against that spec rather than the AnimSpec defaults.
    EXPECT_EQ(f->getValue(), set->getValueAt(0)) << "a float animation shares the set's curve";
    EXPECT_EQ(f->getFlags(), kAnimFlagLoop);
    EXPECT_EQ(f->getEndFrame(), 20);
    EXPECT_EQ(f->getFPS(), 10.0f);
    EXPECT_EQ(f->getVector(), nullptr) << "a track of another type is not handed out";
    EXPECT_EQ(set->getAnimationAt(1)->getVector()->getNumComponents(), 3);
    EXPECT_EQ(set->getAnimationAt(2)->getVector()->getNumComponents(), 4);
    // The colour track lists curves 1, 3, 4, 3, so component 1 resolves by pointer to the set's
    // own curve 3.
    EXPECT_EQ(set->getAnimationAt(2)->getVector()->getComponent(1), set->getValueAt(3));
    AnimTransform* t = set->getAnimationAt(3)->getTransform();
    EXPECT_TRUE(t->hasPosition());
    EXPECT_TRUE(t->hasRotation());
    EXPECT_TRUE(t->hasScale());
    AnimVectorSet* vs = set->getAnimationAt(4)->getVectorSet();
    ASSERT_EQ(vs->getNumVectors(), 2);
    EXPECT_EQ(vs->getVectorAt(0)->getNumComponents(), 2);
    // The vector set holds {0, 1} and {2}: the first vector has two components, and the second's
    // only component is curve 2.
    EXPECT_EQ(vs->getVectorAt(1)->getComponent(0), set->getValueAt(2));
    AnimSkeleton* sk = set->getAnimationAt(5)->getSkeleton();
    ASSERT_EQ(sk->getNumJoints(), 3);
    // The root was written with kAnimNoParent and reads back as -1; the grandchild's parent 1 and
    // its no-scale-inherit flag come through unchanged.
    EXPECT_EQ(sk->getJoint(0).parent, -1);
    EXPECT_EQ(sk->getJoint(2).parent, 1);
    EXPECT_EQ(sk->getJoint(2).flags, u32(kAnimJointNoScaleInherit));
    EXPECT_TRUE(sk->getFlag());
    // Only the root joint was given a scale curve (curve 3); the child at index 1 has position and
    // rotation curves but no scale, and hasScale(1) is expected false.
    EXPECT_TRUE(sk->hasScale());
    EXPECT_FALSE(sk->hasScale(1));
    AnimRaw* raw = set->getAnimationAt(6)->getRaw();
    EXPECT_EQ(raw->getNumKeys(), 3);
    EXPECT_EQ(raw->getValueSize(), 4);

    // Memory: the object, every curve with its keys and every animation.
    int expected = int(sizeof(AnimResource)) + 7 * Animation::getSize() + 2 * 12;
    // Each curve's own getSize is added, so the expected total follows whatever per-key size each
    // curve type uses.
    for (int i = 0; i < set->getNumValues(); ++i) expected += set->getValueAt(i)->getSize();
    EXPECT_EQ(set->getMemoryUsage(kMemoryRegionMain), expected);
    // Curve 2 is Hermite, whose keys writeKeys stores as frame, value and tangent, three 4-byte
    // fields: two keys give 24 bytes on top of the AnimValue object.
    EXPECT_EQ(set->getValueAt(2)->getSize(), int(sizeof(AnimValue)) + 2 * 12);
    set->release();
}

// A writer with nothing added still writes a header with zero counts, and that header alone loads
// as an empty set.
TEST_F(AnimSet, AnEmptySetLoads) {
    std::vector<u8> bytes = SetWriter().file();
    AnimResource* set = Load(bytes);
    EXPECT_TRUE(set->isLoaded());
    EXPECT_EQ(set->getNumAnimations(), 0);
    EXPECT_EQ(set->getNumValues(), 0);
    set->release();
}

// ---------------------------------------------------------------------------
// Malformed sets

namespace {

// One damage case: apply edits a freshly written TestSet blob using the offsets from that same
// write, and name labels any failure through SCOPED_TRACE.
struct Malformation {
    const char* name;
    std::function<void(Blob*, const Layout&)> apply;
};

// Offset of joint j in TestSet's skeleton: animation 5's arrays entry holds the joints table, and
// joints follow each other every sizeof(AnimJointData) bytes.
u32 JointAt(const Layout& l, int j) { return l.arrays[5] + u32(j) * u32(sizeof(AnimJointData)); }

// Each case changes one field so that a single table rule is broken. The size lambda reads the
// blob's current length, and the cases that capture it by copy aim an offset a few bytes short of
// the end, so a table starts inside the file but cannot fit.
std::vector<Malformation> Malformations() {
    auto size = [](Blob* b) { return u32(b->bytes.size()); };
    // Worked cases: linear keys are 8 bytes (frame, value), so keys[0] + 8 is curve 0's second
    // frame, and writing 10 makes it equal the first; Hermite keys are 12 bytes, so keys[2] + 12
    // is curve 2's second frame; a raw value size of 0x1000 at tracks[6] + 20 asks for 3 × 4096
    // bytes of values.
    return {
        {"header past the end", [](Blob* b, const Layout&) { b->bytes.resize(20); }},
        {"huge curve count", [](Blob* b, const Layout&) { b->put<u32>(16, 0x10000000); }},
        {"curves offset wraps", [](Blob* b, const Layout&) { b->put<u32>(12, 0xFFFFFFF0u); }},
        {"rotation curves past the end", [](Blob* b, const Layout&) { b->put<u32>(24, 0x0FFFFFFF); }},
        {"animations past the end", [=](Blob* b, const Layout&) { b->put<u32>(28, size(b) - 10); }},
        {"curve keys past the end", [=](Blob* b, const Layout& l) { b->put<u32>(l.value(0), size(b) - 4); }},
        {"huge key count", [](Blob* b, const Layout& l) { b->put<u32>(l.value(0) + 4, 0x40000000); }},
        {"curve without keys", [](Blob* b, const Layout& l) { b->put<u32>(l.value(2) + 4, 0); }},
        {"equal key frames", [](Blob* b, const Layout& l) { b->put<i32>(l.keys[0] + 8, 10); }},
        {"falling key frames", [](Blob* b, const Layout& l) { b->put<i32>(l.keys[2] + 12, -3); }},
        {"rotation curve without keys", [](Blob* b, const Layout& l) { b->put<u32>(l.quaternion(0) + 4, 0); }},
        {"rotation keys past the end", [=](Blob* b, const Layout& l) { b->put<u32>(l.quaternion(0), size(b) - 12); }},
        {"falling rotation key frames", [](Blob* b, const Layout& l) { b->put<i32>(l.quatKeys[0] + 12, 0); }},
        {"float animation names a missing curve", [](Blob* b, const Layout& l) { b->put<u32>(l.anim(0) + 36, 6); }},
        {"vector names a missing curve", [](Blob* b, const Layout& l) { b->put<i16>(l.tracks[1] + 2, 6); }},
        {"vector track past the end", [=](Blob* b, const Layout& l) { b->put<u32>(l.anim(1) + 36, size(b) - 4); }},
        {"colour track offset wraps", [](Blob* b, const Layout& l) { b->put<u32>(l.anim(2) + 36, 0xFFFFFFFCu); }},
        {"transform position names a missing curve", [](Blob* b, const Layout& l) { b->put<i16>(l.tracks[3], 99); }},
        {"transform scale names a missing curve", [](Blob* b, const Layout& l) { b->put<i16>(l.tracks[3] + 8, 6); }},
        {"rotation-mode transform without a rotation curve", [](Blob* b, const Layout& l) { b->put<i16>(l.tracks[3] + 24, -1); }},
        {"transform names a missing rotation curve", [](Blob* b, const Layout& l) { b->put<i16>(l.tracks[3] + 24, 1); }},
        {"transform track past the end", [=](Blob* b, const Layout& l) { b->put<u32>(l.anim(3) + 36, size(b) - 27); }},
        {"vector set past the end", [](Blob* b, const Layout& l) { b->put<u32>(l.tracks[4] + 4, 0x10000000); }},
        {"vector-set vector names a missing curve", [](Blob* b, const Layout& l) { b->put<i16>(l.arrays[4] + 8, 6); }},
        {"vector-set track past the end", [=](Blob* b, const Layout& l) { b->put<u32>(l.anim(4) + 36, size(b) - 7); }},
        {"skeleton track past the end", [=](Blob* b, const Layout& l) { b->put<u32>(l.anim(5) + 36, size(b) - 6); }},
        {"joints past the end", [](Blob* b, const Layout& l) { b->put<u32>(l.tracks[5] + 4, 0x08000000); }},
        {"joint's parent after it", [](Blob* b, const Layout& l) { b->put<u32>(JointAt(l, 0) + 32, 2); }},
        {"joint its own parent", [](Blob* b, const Layout& l) { b->put<u32>(JointAt(l, 1) + 32, 1); }},
        {"joint's Euler curve missing", [](Blob* b, const Layout& l) { b->put<i16>(JointAt(l, 2) + 20, 6); }},
        {"joint without a rotation curve", [](Blob* b, const Layout& l) { b->put<i16>(JointAt(l, 1) + 24, -5); }},
        {"raw track past the end", [=](Blob* b, const Layout& l) { b->put<u32>(l.anim(6) + 36, size(b) - 20); }},
        {"raw frames past the end", [=](Blob* b, const Layout& l) { b->put<u32>(l.tracks[6], size(b) - 8); }},
        {"raw values past the end", [](Blob* b, const Layout& l) { b->put<u32>(l.tracks[6] + 20, 0x1000); }},
        {"raw value bytes offset wraps", [](Blob* b, const Layout& l) { b->put<u32>(l.tracks[6] + 4, 0xFFFFFFFFu); }},
        {"raw track without keys", [](Blob* b, const Layout& l) { b->put<u32>(l.tracks[6] + 8, 0); }},
        {"raw key frames equal", [](Blob* b, const Layout& l) { b->put<i32>(l.arrays[6] + 4, 0); }},
    };
}

}  // namespace

// Every case must be refused by InspectData with a reason; loaded anyway, it must leave an
// unloaded set with no curves, rotations or animations and log that same reason.
TEST_F(AnimSet, MalformedTablesAreRefused) {
    for (const Malformation& bad : Malformations()) {
        SCOPED_TRACE(bad.name);
        Blob blob;
        Layout l = TestSet().write(&blob);
        bad.apply(&blob, l);
        const char* reason = nullptr;
        EXPECT_EQ(AnimResource::InspectData(blob.bytes.data(), u32(blob.bytes.size()), 0, &reason),
                  AnimResource::kCheckInvalid);
        ASSERT_NE(reason, nullptr);
        // Load passes 0 to CreateEmpty, and the expected log line names the set (unnamed).
        AnimResource* set = Load(blob.bytes);
        EXPECT_FALSE(set->isLoaded());
        EXPECT_EQ(set->getNumValues(), 0);
        EXPECT_EQ(set->getNumQuaternions(), 0);
        EXPECT_EQ(set->getNumAnimations(), 0);
        // The reason InspectData returned must appear verbatim after the fixed prefix, so the
        // check and the loader report the same cause.
        EXPECT_NE(std::string(gLogManager->getLastLog()).find(std::string("AnimResource: invalid animation set (unnamed): ") + reason),
                  std::string::npos)
            << gLogManager->getLastLog();
        set->release();
    }
}

TEST_F(AnimSet, EveryTruncationIsRefused) {
    // The raw value bytes end the file: every shorter copy misses something.
    std::vector<u8> bytes = TestSet().file();
    // Every length from 0 up to one byte short is tried; the first accepted length is printed, and
    // ASSERT stops there.
    for (size_t size = 0; size < bytes.size(); ++size)
        ASSERT_FALSE(AnimResource::CheckData(bytes.data(), u32(size), 0, nullptr)) << size;
}

// Each of 2000 rounds damages one to three bytes of a fresh TestSet file. Sets the check refuses
// are skipped; each accepted one must load and survive sampling of every track at ordinary,
// out-of-range, huge and NaN frames.
TEST_F(AnimSet, ScrambledSetsLoadAndSampleSafelyOrAreRefused) {
    std::vector<u8> original = TestSet().file();
    u32 state = 777;
    // A fixed linear congruential generator seeded with 777 makes every run damage the same bytes;
    // the shift drops the low bits, whose periods are short.
    auto next = [&state] { return (state = state * 1103515245u + 12345u) >> 8; };
    int accepted = 0;
    for (int round = 0; round < 2000; ++round) {
        std::vector<u8> bytes = original;
        for (int c = 1 + int(next() % 3); c > 0; --c) {
            size_t at = next() % bytes.size();
            // Half the time the byte is replaced by a random one; otherwise one random bit of it
            // is flipped.
            bytes[at] = next() % 2 ? u8(next()) : u8(bytes[at] ^ (1u << (next() % 8)));
        }
        if (!AnimResource::CheckData(bytes.data(), u32(bytes.size()), 0, nullptr)) continue;
        ++accepted;
        AnimResource* set = Load(bytes);
        ASSERT_TRUE(set->isLoaded());
        FlexArray<TransformMatrix> matrices;
        for (int i = 0; i < set->getNumAnimations(); ++i) {
            Animation* a = set->getAnimationAt(i);
            // Frames before the start, inside, past the end, far beyond any range, NaN, and a huge
            // negative value.
            for (f32 frame : {-5.0f, 0.0f, 3.5f, 10.5f, 1e9f, std::numeric_limits<f32>::quiet_NaN(), -1e30f}) {
                Transform t;
                unsigned char value[64];
                if (a->getValue()) a->getValue()->getValueAtFrame(frame);
                if (a->getVector()) a->getVector()->getVectorAtFrame(frame);
                if (a->getTransform()) a->getTransform()->getTransformAtFrame(&t, frame);
                if (a->getSkeleton()) a->getSkeleton()->getJointMatricesAtFrame(&matrices, frame, gIdentityMatrix);
                // A raw track is read through getFrameForPosition into a 64-byte buffer whose size
                // is passed along.
                if (a->getRaw()) a->getRaw()->getValueAtFrame(value, int(sizeof value), a->getRaw()->getFrameForPosition(frame));
            }
        }
        set->release();
    }
    // The threshold shows the check is not refusing everything: many damaged bytes fall in fields
    // it leaves unbounded.
    EXPECT_GT(accepted, 200) << "changes to values the check does not bound still load";
}

// ---------------------------------------------------------------------------
// The reader's stops

TEST_F(AnimSet, TheReadersStopsStopTheProgram) {
    // A case the table check cannot refuse but the reader panics on. message is text expected in
    // the panic, and atLoad says whether initFromData panics or only later sampling does.
    struct Stop {
        const char* name;
        std::function<void(Blob*, const Layout&)> apply;
        const char* message;
        bool atLoad;  // else when the track is sampled
    };
    // Version 15 goes into the header's version word at offset 4; types 7 and 8 overwrite the type
    // word at +32 of animations 2 and 6; filling all 32 name bytes with 'n' leaves no terminator;
    // curve type 6 and rotation order 3 pass load and stop only when curve 0 or the skeleton is
    // sampled.
    const std::vector<Stop> stops = {
        {"another version", [](Blob* b, const Layout&) { b->put<u32>(4, 15); }, "AnimResource: version mismatch (15 != 16)", true},
        {"animation type 7", [](Blob* b, const Layout& l) { b->put<i16>(l.anim(2) + 32, 7); }, "animation: invalid anim type 7", true},
        {"animation type 8", [](Blob* b, const Layout& l) { b->put<i16>(l.anim(6) + 32, 8); }, "animation: invalid anim type 8", true},
        {"a name without its end", [](Blob* b, const Layout& l) { std::memset(&b->bytes[l.anim(1)], 'n', 32); },
         "string: failed to copy string", true},
        {"curve type 6", [](Blob* b, const Layout& l) { b->bytes[l.value(0) + 16] = 6; }, "anim: invalid curve type 6", false},
        {"rotation order 3", [](Blob* b, const Layout& l) { b->bytes[JointAt(l, 2) + 27] = 3; },
         "animation: invalid rotation order 3", false},
    };
    for (const Stop& stop : stops) {
        SCOPED_TRACE(stop.name);
        Blob blob;
        Layout l = TestSet().write(&blob);
        stop.apply(&blob, l);
        const char* reason = nullptr;
        // These cases must report kCheckStops rather than kCheckInvalid, and still give a reason.
        EXPECT_EQ(AnimResource::InspectData(blob.bytes.data(), u32(blob.bytes.size()), 0, &reason), AnimResource::kCheckStops);
        EXPECT_NE(reason, nullptr);
        AnimResource* set = static_cast<AnimResource*>(AnimResource::CreateEmpty(0));
        std::string message;
        // The returned flag is compared with atLoad, and the captured message is later searched
        // for the expected text.
        bool stopped = testsupport::CatchPanic(
            [&] { set->initFromData(reinterpret_cast<const AnimSetData*>(blob.bytes.data()), blob.bytes.data(), u32(blob.bytes.size())); },
            &message);
        EXPECT_EQ(stopped, stop.atLoad);
        // A sample-time stop leaves the set loaded. One lambda samples curve 0 and then the
        // skeleton: with curve type 6 the first call stops; with rotation order 3, curve 0 samples
        // normally and the grandchild's Euler rotation stops the second call.
        if (!stop.atLoad) {
            ASSERT_TRUE(set->isLoaded());
            // Sampling the track stops before it reads a key.
            stopped = testsupport::CatchPanic(
                [&] {
                    FlexArray<TransformMatrix> m;
                    set->getValueAt(0)->getValueAtFrame(3.0f);
                    set->getAnimationAt(5)->getSkeleton()->getJointMatricesAtFrame(&m, 3.0f, gIdentityMatrix);
                },
                &message);
            EXPECT_TRUE(stopped);
        }
        EXPECT_NE(message.find(stop.message), std::string::npos) << message;
        set->release();
    }
}

// ---------------------------------------------------------------------------
// Through the resource system

namespace {

// Fixture with a data folder "anims" holding walk.qzanim, the whole TestSet file, and
// broken.qzanim, the same bytes less the last one, which EveryTruncationIsRefused shows the check
// refuses. The resource system is started on that folder first, then the animation module.
class AnimRoad : public AnimFixture {
protected:
    void SetUp() override {
        AnimFixture::SetUp();
        resourcetest::TocDir root;
        root.files = {"walk.qzanim", "broken.qzanim"};
        folder = resourcetest::MakeDataFolder("anims", root);
        std::vector<u8> bytes = TestSet().file();
        testsupport::WriteFile(folder + "/walk.qzanim", std::string(bytes.begin(), bytes.end()));
        bytes.resize(bytes.size() - 1);
        testsupport::WriteFile(folder + "/broken.qzanim", std::string(bytes.begin(), bytes.end()));
        ResourceConfig config;
        std::strcpy(config.baseDirectory, folder.c_str());
        Resource_Begin(config);
        Anim_Begin();
    }
    // Pending work is synced first, then the modules end in the reverse of SetUp's order.
    void TearDown() override {
        Resource_Sync();
        Anim_End();
        Resource_End();
        AnimFixture::TearDown();
    }
    std::string folder;
};

}  // namespace

// LoadFromFileAsync returns the resource at once, typed as an animation set;
// Resource_BlockUntilLoaded waits for the read before its contents are checked.
TEST_F(AnimRoad, ASetFileLoadsThroughTheResourceSystem) {
    AnimResource* set = AnimResource::LoadFromFileAsync("walk.qzanim");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->getType(), kResourceTypeAnim);
    Resource_BlockUntilLoaded(set);
    ASSERT_TRUE(set->isLoaded());
    EXPECT_EQ(set->getNumAnimations(), 7);
    EXPECT_STREQ(set->getAnimationAt(5)->getName(), "skeleton");
    set->release();

    // The one-byte-short file still yields a resource object, left unloaded, and the loader must
    // not stay busy on it.
    Resource* broken = Resource_LoadFromFile("broken.qzanim");
    ASSERT_NE(broken, nullptr);
    EXPECT_FALSE(broken->isLoaded());
    EXPECT_FALSE(Resource_IsLoading()) << "a refused file does not keep the loader waiting";
    broken->release();
}

TEST_F(AnimRoad, AnEmbeddedSetIsSharedByName) {
    // A set embedded after 12 bytes of its owner's data: its offsets count from the owner's start.
    Blob blob;
    // Twelve bytes of owner data come first, so the header lands past offset 0, and every offset
    // the set holds counts from the blob's start rather than from the header.
    blob.alloc(12);
    Layout l = TestSet().write(&blob);
    const AnimSetData* header = reinterpret_cast<const AnimSetData*>(blob.bytes.data() + l.header);
    AutoResourceID owner("scene", ResourceType(61), AutoResourceID::kDynamic);
    // Resets the cursor of the owner's database entry to 0 before each further CreateFromData
    // call.
    auto parseAgain = [&owner] { Resource_GetDatabase()->getEntryForID(owner)->cursor = 0; };
    AnimResource* first = AnimResource::CreateFromData("scene", header, blob.bytes.data(), u32(blob.bytes.size()));
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->isLoaded());
    EXPECT_EQ(first->getNumAnimations(), 7);
    // Curve 0 is linear from (10, 0) to (12, 4): frame 10.5 is a quarter of the way, so 0 + 4 ×
    // 0.25 = 1.
    EXPECT_EQ(first->getValueAt(0)->getValueAtFrame(10.5f), 1.0f);
    parseAgain();
    // A second creation under the same name returns the already loaded object and raises its
    // reference count to 2.
    AnimResource* second = AnimResource::CreateFromData("scene", header, blob.bytes.data(), u32(blob.bytes.size()));
    EXPECT_EQ(second, first) << "the loaded set of that name gains a reference";
    EXPECT_EQ(first->getReferenceCount(), 2);
    // Embedded data that ends before its tables is refused.
    parseAgain();
    // With the data length cut to 40 bytes past the header start, creation must return nullptr.
    EXPECT_EQ(AnimResource::CreateFromData("other", header, blob.bytes.data(), l.header + 40), nullptr);
    // Each handle drops one of the two references.
    second->release();
    first->release();
}
