// Sprite sheets: the frame map, reading ".ssht" files (well-formed, short and
// lying ones), sheets from the generated data folder used before and after
// they load, and the loading screen built on them.
#include <cmath>
#include <cstring>

#include "Loading.h"
#include "SpriteTestUtil.h"
#include "TestSupport.h"
#include "brisvel/file/Data.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Render.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/kernel/Log.h"
#include "brisvel/resource/ResourceTestData.h"
#include "brisvel/util/String.h"

using namespace brisvel;
using namespace spritetest;

// A map made for 4 frames has 8 slots; the one-byte name "a" (byte 97) hashes to 97 * 37 = 3589,
// and 3589 % 8 = 5, while the empty name lands in slot 0.
TEST(SpriteHashMap, ProbesPastCollisionsAndFindsEveryName) {
    SpriteRecord records[4] = {Record("a", 0, 0, 1, 1), Record("g", 1, 0, 1, 1), Record("b", 2, 0, 1, 1),
                               Record("\xE9t\xE9\xFF", 3, 0, 1, 1)};
    SpriteHashMap map(4);
    ASSERT_EQ(map.GetSlotCount(), 8);
    EXPECT_EQ(map.HashName("a"), (97 * 37) % 8);
    EXPECT_EQ(map.HashName(""), 0);
    for (SpriteRecord& r : records) {
        int h = map.HashName(r.name);
        EXPECT_GE(h, 0) << "bytes above 0x7F still give a slot of the map";
        EXPECT_LT(h, 8);
        // Each record becomes one frame, and the lookups below expect that frame to point back at
        // this very record and to carry its name.
        map.AddFrame(new SpriteFrame(&r, nullptr));
    }
    for (SpriteRecord& r : records) {
        SpriteFrame* f = map.GetFrame(r.name);
        ASSERT_NE(f, nullptr) << r.name;
        EXPECT_EQ(f->record, &r);
        EXPECT_STREQ(f->name, r.name);
    }
    // A name never added and a null name both give null.
    EXPECT_EQ(map.GetFrame("absent"), nullptr);
    EXPECT_EQ(map.GetFrame(nullptr), nullptr);

    // Two names of one hash sit in consecutive slots.
    SpriteRecord pair[2] = {Record("a", 0, 0, 1, 1), Record("g", 0, 0, 1, 1)};
    // A map for 3 frames has 6 slots: "a" gives 3589 % 6 = 1 and "g" (byte 103) gives 3811 % 6 =
    // 1, so the second frame added must move on to the next slot.
    SpriteHashMap three(3);
    ASSERT_EQ(three.HashName("a"), three.HashName("g"));
    int h = three.HashName("a");
    three.AddFrame(new SpriteFrame(&pair[0], nullptr));
    three.AddFrame(new SpriteFrame(&pair[1], nullptr));
    EXPECT_EQ(three.GetSlot(h)->record, &pair[0]);
    // The modulo by 6 keeps the expected slot inside the table if the shared hash were the last
    // slot.
    EXPECT_EQ(three.GetSlot((h + 1) % 6)->record, &pair[1]);
    // Finding "g" means passing the slot "a" holds and comparing names, not stopping at the hash.
    EXPECT_EQ(three.GetFrame("g")->record, &pair[1]);

    // With no slots, a lookup still returns null.
    SpriteHashMap empty(0);
    EXPECT_EQ(empty.GetSlotCount(), 0);
    EXPECT_EQ(empty.GetFrame("a"), nullptr);
}

namespace {

// A sheet file: 4 unread bytes, the texture name, the count, 100-byte records.
std::string SheetFile(const char* texture, const std::vector<SpriteRecord>& records, int statedCount = -1) {
    // The header is 72 bytes: 4 that the reader skips, 64 for the zero-padded texture name from
    // offset 4, and the 32-bit count at offset 68, in host byte order.
    std::string bytes(72, '\0');
    std::memcpy(&bytes[4], texture, std::strlen(texture));
    // A negative statedCount uses the real number of records; any other value lets a file claim
    // more or fewer records than it holds.
    uint32_t count = statedCount >= 0 ? uint32_t(statedCount) : uint32_t(records.size());
    std::memcpy(&bytes[68], &count, 4);
    // Each record is appended as the raw bytes of the in-memory SpriteRecord, so the file's layout
    // is that struct's layout.
    for (const SpriteRecord& r : records) bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
    return bytes;
}

// The resource system on a data folder, with textures that load without a
// device and the sheet type.
void StartSheetResources(const std::string& base) {
    ResourceConfig config;
    String_Copy(config.baseDirectory, base.c_str(), sizeof config.baseDirectory);
    Resource_Begin(config);
    const char* textures[] = {"qztex"};
    // Files ending in qztex load through PlainTexture::Create, so sheets can resolve their
    // textures with no drawing device.
    Resource_RegisterType(kResourceTypeTexture, PlainTexture::Create, textures, 1);
    const char* sheets[] = {"ssht"};
    Resource_RegisterType(kResourceTypeSpriteSheet, SpriteSheetResource::CreateEmpty, sheets, 1);
}

Data* Wrap(const std::string& bytes) {
    Data* data = Data::CreateEmpty(unsigned(bytes.size()));
    // The copy is skipped for an empty string, which leaves a zero-size Data for the "empty" case.
    if (!bytes.empty()) std::memcpy(data->bytes, bytes.data(), bytes.size());
    data->size = unsigned(bytes.size());
    return data;
}

}  // namespace

TEST(SpriteSheetResource, ReadsOnlyWhatTheFileHolds) {
    Kernel_Begin(KernelConfig());
    SpriteRecord unterminated = Record("", 1, 2, 3, 4);
    // Every byte of the name field is 'x' and there is no terminator, so the reader has to bound
    // the name itself.
    std::memset(unterminated.name, 'x', sizeof unterminated.name);
    std::vector<SpriteRecord> two = {Record("one", 0, 0, 8, 8), unterminated};
    struct Case {
        const char* what;
        std::string bytes;
        // The number of whole records the reader should keep, whatever count the header states.
        int frames;
    } cases[] = {
        {"empty", std::string(), 0},
        {"header cut short", SheetFile("", {}).substr(0, 40), 0},
        {"count without records", SheetFile("", {}, 5), 0},
        {"count above the records", SheetFile("", two, 3), 2},
        {"huge count", SheetFile("", two, 0x7FFFFFFF), 2},
        {"record cut short", SheetFile("", two).substr(0, 72 + 150), 1},
    };
    for (const Case& c : cases) {
        SpriteSheetResource sheet(0);
        Data* data = Wrap(c.bytes);
        sheet.loadFromData(data);
        // The Data is released before any lookup, so the checks below pass only if the sheet keeps
        // what it read rather than pointing into these bytes.
        data->release();
        // Damaged or short input still ends loaded, just with fewer frames.
        EXPECT_TRUE(sheet.isLoaded()) << c.what;
        EXPECT_EQ(sheet.GetFrameCount(), c.frames) << c.what;
        EXPECT_EQ(sheet.GetTexture(), nullptr) << c.what << ": no texture named";
        // Every case names an empty texture, so no dependency is ever complete.
        EXPECT_FALSE(sheet.areAllDependenciesLoaded()) << c.what;
        if (c.frames >= 1) {
            EXPECT_NE(sheet.GetSpriteFrame("one"), nullptr) << c.what;
        }
        if (c.frames == 2) {
            std::string name(63, 'x');
            const SpriteFrame* f = sheet.GetSpriteFrame(name.c_str());
            ASSERT_NE(f, nullptr) << "a name filling its field is cut to 63 characters";
            // The fourth number given to Record is the height, so the 4 here shows that the
            // unterminated record itself was found.
            EXPECT_EQ(f->record->height, 4);
        }
    }
    SpriteSheetResource unread(0);
    EXPECT_EQ(unread.GetSpriteFrame("one"), nullptr) << "a sheet not yet read has no frames";
    Kernel_End();
}

// A damaged sheet may name as its texture a file of another kind (another
// sheet, even itself): the sheet is read without a texture, never using the
// other resource as one.
TEST(SpriteSheetResource, TextureNameOfAnotherKindIsRefused) {
    Kernel_Begin(KernelConfig());
    resourcetest::TocDir root{"", {{"Textures", {}, {"a.ssht", "b.ssht", "self.ssht"}}}, {}};
    std::string folder = resourcetest::MakeDataFolder("sheettex", root);
    // b.ssht exists and is a readable sheet, so the texture name in a.ssht points at a real file
    // of the wrong kind, not at a missing one.
    testsupport::WriteFile(folder + "/Textures/a.ssht", SheetFile("b.ssht", {Record("one", 0, 0, 8, 8)}));
    testsupport::WriteFile(folder + "/Textures/b.ssht", SheetFile("", {Record("two", 0, 0, 8, 8)}));
    testsupport::WriteFile(folder + "/Textures/self.ssht", SheetFile("self.ssht", {Record("three", 0, 0, 8, 8)}));
    StartSheetResources(folder);
    const struct {
        const char* path;
        const char* frame;
    } cases[] = {{"Textures/a.ssht", "one"}, {"Textures/self.ssht", "three"}};
    for (const auto& c : cases) {
        {
            SpriteSheet sheet(c.path);
            // Resource_Sync carries all pending loads through to the end, including the attempt to
            // resolve the texture.
            Resource_Sync();
            ASSERT_NE(sheet.GetResource(), nullptr) << c.path;
            EXPECT_TRUE(sheet.GetResource()->isLoaded()) << c.path;
            EXPECT_NE(sheet.GetResource()->GetSpriteFrame(c.frame), nullptr) << c.path << ": the frames are still read";
            EXPECT_EQ(sheet.GetResource()->GetTextureResource(), nullptr) << c.path;
            EXPECT_EQ(sheet.GetResource()->GetTexture(), nullptr) << c.path;
            EXPECT_EQ(sheet.GetMaterial(), nullptr) << c.path << ": nothing to draw with";
            // The refusal is reported through the log, and only the last entry is checked.
            const std::string log = gLogManager->getLastLog();
            EXPECT_NE(log.find("is not a texture"), std::string::npos) << log;
        }
        // Once the only handle is gone the resource no longer exists; for self.ssht this also
        // shows that naming itself left nothing holding the sheet.
        EXPECT_EQ(Resource_GetExisting(Resource_GetFileID(c.path)), nullptr) << c.path << ": the sheet is freed";
    }
    Resource_End();
    Kernel_End();
}

namespace {

// The resource system on the generated data folder, with textures that load
// without a device and the sheet type.
class DataSheets : public ::testing::Test {
protected:
    void SetUp() override {
        std::string data = testsupport::DataDir();
        // With no generated data the test is skipped before anything starts.
        if (testsupport::ReadFile(data + "/package.toc").empty()) GTEST_SKIP() << "no generated data at " << data;
        Kernel_Begin(KernelConfig());
        StartSheetResources(data);
        // started is set only after every start-up step, so TearDown ends nothing in a skipped
        // test.
        started = true;
    }
    void TearDown() override {
        if (!started) return;
        // The loading screen is deleted before Resource_End, because the screen is built on sheets
        // held by the resource system.
        Common::Loading::DeleteScreen();
        Resource_End();
        Kernel_End();
    }
    void LoadAll() {
        Resource_Sync();
        // After a sync nothing may still be loading; tests rely on every sheet being complete from
        // here on.
        ASSERT_FALSE(Resource_IsLoading());
    }
    bool started = false;
};

}  // namespace

TEST_F(DataSheets, SheetIsSafeBeforeItLoadsAndCompleteAfter) {
    SpriteSheet sheet("Textures/menu/loading.ssht");
    // The filter is chosen before the sheet loads; the checks at the end show it reaches the
    // texture.
    sheet.SetTextureFilter(0);
    // Before loading, lookups give null and there is no material, rather than failing.
    EXPECT_EQ(sheet.GetSpriteFrame("loading"), nullptr) << "not read yet";
    EXPECT_EQ(sheet.GetMaterial(), nullptr);
    LoadAll();

    const SpriteFrame* loading = sheet.GetSpriteFrame("loading");
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->record->width, 300);
    EXPECT_EQ(loading->record->height, 150);
    // The four frames anim0 to anim3 share one width and one offset, and each carries the sheet's
    // own material and texture.
    for (int i = 0; i < 4; ++i) {
        std::string name = "anim" + std::to_string(i);
        const SpriteFrame* f = sheet.GetSpriteFrame(name.c_str());
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(f->record->width, 110);
        EXPECT_EQ(f->record->offsetX, 305);
        EXPECT_EQ(f->record->offsetY, 20);
        EXPECT_EQ(f->material, sheet.GetMaterial());
        EXPECT_EQ(f->texture, sheet.GetResource()->GetTexture());
    }
    // There are exactly four anim frames.
    EXPECT_EQ(sheet.GetSpriteFrame("anim4"), nullptr);
    ASSERT_NE(sheet.GetMaterial(), nullptr);
    // With no blend mode set, the material uses mode 1.
    EXPECT_EQ(sheet.GetMaterial()->getBlendMode(), 1);
    EXPECT_TRUE(sheet.GetResource()->areAllDependenciesLoaded());
    TextureResource* texture = sheet.GetResource()->GetTextureResource();
    EXPECT_EQ(texture->getFilter(), 0) << "the filter chosen before first use";
    sheet.SetTextureFilter(3);
    // A lookup counts as use, and even so the new filter never reaches the texture.
    sheet.GetSpriteFrame("loading");
    EXPECT_EQ(texture->getFilter(), 0) << "a filter chosen after first use changes nothing";
}

TEST_F(DataSheets, FramesStayDrawableWhenAnotherHandleOnTheSheetGoes) {
    // Heap-allocated, so it can be deleted after the second handle has gone.
    SpriteSheet* first = new SpriteSheet("Textures/menu/loadingbg.ssht");
    // Blend mode 2 is set before loading and shows in the frames' material once they are read.
    first->SetBlendMode(2);
    LoadAll();
    const SpriteFrame* logo = first->GetSpriteFrame("velmorack");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->material->getBlendMode(), 2);
    {
        SpriteSheet second("Textures/menu/loadingbg.ssht");
        // Both handles share one resource because they name the same file.
        EXPECT_EQ(second.GetResource(), first->GetResource()) << "one resource for one file";
        // This lookup, through a handle with the default blend mode, sets the second handle's
        // material on the shared frames.
        ASSERT_NE(second.GetSpriteFrame("velmorack"), nullptr);
    }
    // The frames now carry the second handle's material, which they keep alive.
    ASSERT_NE(logo->material, nullptr);
    // Mode 1 shows the material is still the one from the second handle.
    EXPECT_EQ(logo->material->getBlendMode(), 1);
    EXPECT_GE(logo->material->getReferenceCount(), 1);
    delete first;
}

TEST_F(DataSheets, LoadingScreenFadesAnimatesAndDraws) {
    Common::Loading::CreateScreen();
    Common::Loading::LoadScreen* screen = Common::Loading::GetScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_FLOAT_EQ(screen->GetValue(), 1.0f);
    EXPECT_TRUE(screen->Visible());

    const float closing[] = {1.3f, 1.6f, 1.9f, 2.0f};
    for (float expected : closing) {
        // While closing, each 0.1 s step adds 0.3, and the value stops at 2: from 1.9 it would
        // reach 2.2 but is held at 2.0; leaving is allowed only above 1.5.
        screen->Update(0.1f, true);
        EXPECT_NEAR(screen->GetValue(), expected, 1e-5);
        EXPECT_EQ(screen->CanExitNow(), expected > 1.5f) << expected;
    }
    // Once the screen is fully closed at 2, the first opening step drops the value straight back
    // to 1.
    screen->Update(0.1f, false);
    EXPECT_FLOAT_EQ(screen->GetValue(), 1.0f) << "a closed curtain opens from 1 at once";
    screen->SetValue(0.1f);
    // One 0.1 s opening step from 0.1 ends at 0, not below, and at 0 the screen is hidden.
    screen->Update(0.1f, false);
    EXPECT_FLOAT_EQ(screen->GetValue(), 0.0f);
    EXPECT_FALSE(screen->Visible());

    const float phases[] = {0.25f, 0.5f, 0.75f, 0.0f};
    for (float expected : phases) {
        // Each 0.5 s adds 0.25 to the phase, a full cycle every 2 s, and the phase wraps from 1
        // back to 0.
        screen->Animate(0.5f);
        EXPECT_FLOAT_EQ(screen->GetPhase(), expected);
    }
    // A large step, a negative step and an infinite one all leave the phase in [0, 1); the
    // infinite one resets it to 0.
    screen->Animate(7.3f);
    EXPECT_GE(screen->GetPhase(), 0.0f);
    EXPECT_LT(screen->GetPhase(), 1.0f);
    screen->Animate(-0.6f);
    EXPECT_GE(screen->GetPhase(), 0.0f);
    screen->Animate(INFINITY);
    EXPECT_FLOAT_EQ(screen->GetPhase(), 0.0f) << "no endless wrap";
    screen->Animate(1.0f);  // phase 0.5: spinner frame 2

    // A global material with no shader and blend mode 1 is set up for the draws below and released
    // at the end of the test.
    gNullMaterial = new Material(static_cast<ShaderResource*>(nullptr));
    gNullMaterial->setBlendMode(1);
    RenderScene scene;
    scene.beginScene(gIdentityMatrix);
    screen->Draw();
    // Draw with no argument, after the value has reached 0, adds nothing.
    EXPECT_EQ(EntryCount(scene), 0) << "an open curtain draws nothing";
    screen->Draw(1.0f);
    EXPECT_EQ(EntryCount(scene), 1) << "sheets not read yet: only the curtain";
    LoadAll();
    scene.beginScene(gIdentityMatrix);
    screen->Draw(1.0f);
    DrawList* list = scene.getDrawList(2);
    ASSERT_EQ(list->getNumEntries(), 4) << "curtain, logo, word, spinner";
    FlatRenderMesh* curtain = static_cast<FlatRenderMesh*>(list->getEntryAt(0).mesh);
    // At 1.0 the curtain's alpha byte is full; at 0.5 further down it is 255 * 0.5 = 127.5, cut to
    // 0x7F.
    EXPECT_EQ(curtain->getVertices()[0].color, 0xFF000000u);
    TextureRenderMesh* logo = static_cast<TextureRenderMesh*>(list->getEntryAt(1).mesh);
    EXPECT_EQ(logo->getVertices()[0].color, 0x40FFFFFFu);
    // The logo keeps the blend mode 2 that its sheet is given when the screen is built.
    EXPECT_EQ(list->getEntryAt(1).material->getBlendMode(), 2) << "the logo is added";
    TextureRenderMesh* word = static_cast<TextureRenderMesh*>(list->getEntryAt(2).mesh);
    EXPECT_FLOAT_EQ(word->getVertices()[0].x, 1429.5f);
    EXPECT_FLOAT_EQ(word->getVertices()[0].y, 888.5f);
    TextureRenderMesh* spinner = static_cast<TextureRenderMesh*>(list->getEntryAt(3).mesh);
    // The spinner is placed at the word's corner plus the anim frames' offsets of 305 and 20.
    EXPECT_FLOAT_EQ(spinner->getVertices()[0].x, 1429.5f + 305);
    EXPECT_FLOAT_EQ(spinner->getVertices()[0].y, 888.5f + 20);

    // Half open: lighter curtain, the word slid right.
    scene.beginScene(gIdentityMatrix);
    screen->Draw(0.5f);
    ASSERT_EQ(list->getNumEntries(), 4);
    EXPECT_EQ(static_cast<FlatRenderMesh*>(list->getEntryAt(0).mesh)->getVertices()[0].color, 0x7F000000u);
    // Half open, the word sits at 1554.5, which is 125 to the right of its place when fully
    // closed.
    EXPECT_FLOAT_EQ(static_cast<TextureRenderMesh*>(list->getEntryAt(2).mesh)->getVertices()[0].x, 1554.5f);
    scene.beginScene(gIdentityMatrix);
    // An empty scene is begun and ended so that the global material is released with nothing
    // queued.
    scene.endScene();
    SafeRelease(gNullMaterial);
}
