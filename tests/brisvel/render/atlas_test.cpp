// Atlases: the module-wide list in creation order, look-ups by file name, the
// list after a destruction, atlases on texture files and the end-of-module check.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "RenderTestUtil.h"
#include "TestSupport.h"
#include "brisvel/render/Atlas.h"
#include "brisvel/render/Shader.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/util/String.h"

using namespace brisvel;

namespace {

// A texture resource whose section table names the files (already sorted).
TextureResource* Sheet(std::vector<const char*> names) {
    TextureResource* r = new TextureResource(0);
    std::vector<AtlasSectionData> sections(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        std::memset(&sections[i], 0, sizeof sections[i]);
        std::strncpy(sections[i].name, names[i], 31);
        // Each name gets a 16 by 16 cell placed side by side along x, so section i starts at x =
        // 16 * i; the third name, for example, starts at x = 32.
        sections[i].x = int(i) * 16;
        sections[i].width = sections[i].height = 16;
    }
    r->setSections(sections.data(), int(sections.size()));
    return r;
}

// An atlas on a new sheet; the atlas holds the only reference to the sheet.
Atlas* MakeAtlas(std::vector<const char*> names) {
    // The atlas takes its own reference to the sheet. Releasing the creation reference here leaves
    // the atlas as the only holder, which the destruction test relies on when it expects a count
    // of 1.
    TextureResource* r = Sheet(names);
    Atlas* a = new Atlas(r);
    r->release();
    return a;
}

// A snapshot of the module-wide list in index order, so tests can compare whole orders at once.
std::vector<Atlas*> List() {
    std::vector<Atlas*> out;
    for (int i = 0; i < Atlas_GetNumAtlases(); ++i) out.push_back(Atlas_GetAtlasAt(i));
    return out;
}

class AtlasTest : public rendertest::RecordingFixture {
protected:
    // The atlas module starts after the recording device and ends before it, so the device is
    // there for the module's whole life.
    void SetUp() override {
        RecordingFixture::SetUp();
        Atlas_Begin();
    }
    void TearDown() override {
        Atlas_End();
        RecordingFixture::TearDown();
    }
};

}  // namespace

TEST_F(AtlasTest, WithNoAtlasNothingIsFoundAndTheIndexIsLeftAlone) {
    // The 42 sentinel shows that a failed lookup leaves the out parameter untouched.
    int index = 42;
    EXPECT_EQ(Atlas_FindFile("a.tga", &index), nullptr);
    EXPECT_EQ(index, 42);
    EXPECT_EQ(Atlas_GetNumAtlases(), 0);
}

TEST_F(AtlasTest, TheFirstCreatedAtlasHoldingANameWins) {
    Atlas* first = MakeAtlas({"a.tga", "shared.tga", "z.tga"});
    Atlas* second = MakeAtlas({"b.tga", "shared.tga"});
    // "shared.tga" is in both sheets, and the first-created atlas answers at index 1 of its sorted
    // table. The lookup ignores case, and a miss leaves the -7 sentinel as it was.
    struct Row {
        const char* name;
        Atlas* atlas;
        int index;
    } rows[] = {{"shared.tga", first, 1}, {"SHARED.TGA", first, 1}, {"b.tga", second, 0},
                {"z.tga", first, 2},      {"missing.tga", nullptr, -7}};
    for (const Row& r : rows) {
        int index = -7;
        EXPECT_EQ(Atlas_FindFile(r.name, &index), r.atlas) << r.name;
        EXPECT_EQ(index, r.index) << r.name;
        if (r.atlas) {
            EXPECT_EQ(r.atlas->findSectionForFile(r.name), r.index);
        }
    }
    // Once first's last reference goes, it leaves the list, and the same name resolves to second
    // at that sheet's index 1.
    first->release();
    int index = -7;
    EXPECT_EQ(Atlas_FindFile("shared.tga", &index), second) << "gone from the list with its last reference";
    EXPECT_EQ(index, 1);
    second->release();
}

TEST_F(AtlasTest, DestroyingTheFirstOfThreeMovesTheLastIntoItsPlace) {
    Atlas* a = MakeAtlas({"a.tga"});
    Atlas* b = MakeAtlas({"b.tga"});
    Atlas* c = MakeAtlas({"c.tga"});
    EXPECT_EQ(List(), (std::vector<Atlas*>{a, b, c}));
    TextureResource* resource = a->getResource();
    // An extra reference keeps the sheet alive, so its count can be read after the atlas is
    // destroyed.
    resource->addReference();
    a->release();
    // Removal moves the last entry into the freed slot rather than shifting: [a, b, c] becomes [c,
    // b].
    EXPECT_EQ(List(), (std::vector<Atlas*>{c, b}));
    EXPECT_EQ(resource->getReferenceCount(), 1) << "the atlas gave its reference back";
    resource->release();
    c->release();
    EXPECT_EQ(List(), (std::vector<Atlas*>{b}));
    b->release();
    EXPECT_TRUE(List().empty());
}

TEST_F(AtlasTest, TexturesOfFilesAnAtlasHoldsAreDrawnFromTheAtlas) {
    Atlas* atlas = MakeAtlas({"icon.tga", "logo.tga"});
    // The mixed-case name matches the section "logo.tga", so the texture shares the atlas's
    // resource instead of loading a file.
    Texture* t = Texture::LoadFromFile("LOGO.tga");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getResource(), atlas->getResource()) << "no file is opened: there is no resource system";
    t->release();
    atlas->release();
}

TEST_F(AtlasTest, AtlasesOnTextureFilesAreFoundByTheirResourceName) {
    ResourceConfig config;
    String_Copy(config.baseDirectory, testsupport::DataDir().c_str(), int(sizeof config.baseDirectory));
    // Texture and shader types are registered so CreateFromFile can resolve both extensions. The
    // shader type is there so a non-texture file can be loaded and rejected.
    Resource_Begin(config);
    const char* textureExtensions[] = {"tga", "png", "jpg", "qztex"};
    Resource_RegisterType(kResourceTypeTexture, TextureResource::CreateEmpty, textureExtensions, 4);
    const char* shaderExtensions[] = {"qzshader"};
    Resource_RegisterType(kResourceTypeShader, ShaderResource::CreateEmpty, shaderExtensions, 1);

    Atlas* plain = Atlas::CreateFromFile("Textures/null.qztex");
    Atlas* sheet = Atlas::CreateFromFile("Textures/zonq/numbers.qztex");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->getResource(), nullptr);
    // Before Resource_Sync, the pending load still holds a second reference; after the sync the
    // atlas is left alone.
    EXPECT_EQ(sheet->getResource()->getReferenceCount(), 2) << "the atlas and the load in flight";
    Resource_Sync();
    EXPECT_EQ(sheet->getResource()->getReferenceCount(), 1) << "the atlas holds the only reference";
    EXPECT_STREQ(plain->getResource()->getName(), "null.qztex");

    struct Row {
        const char* name;
        Atlas* atlas;
        int index;
    } rows[] = {{"NULL.qztex", plain, 0},     // without sections: its own file only
                {"numbers_003", sheet, 3},    // with sections: those only
                {"numbers.qztex", nullptr, -1},
                {"sprites.qztex", nullptr, -1}};
    // An atlas without sections answers only for its own file name. One with sections answers only
    // for its section names, so "numbers.qztex" is not found.
    for (const Row& r : rows) {
        int index = -1;
        EXPECT_EQ(Atlas_FindFile(r.name, &index), r.atlas) << r.name;
        EXPECT_EQ(index, r.index) << r.name;
    }

    // Asked for by its name, the living atlas comes back with one more reference.
    Atlas* again = Atlas::LoadFromFile("numbers.QZTEX");
    // Asking for a loaded atlas by name returns the same object with one more reference, not a
    // second atlas.
    EXPECT_EQ(again, sheet);
    EXPECT_EQ(sheet->getReferenceCount(), 2);
    again->release();

    // A file that is not a texture makes no atlas.
    EXPECT_EQ(Atlas::CreateFromFile("Shaders/flat.qzshader"), nullptr);
    // The rejected shader file added no entry, so the count stays at the two texture atlases.
    EXPECT_EQ(Atlas_GetNumAtlases(), 2);
    Resource_Sync();

    plain->release();
    sheet->release();
    Resource_UnregisterType(kResourceTypeShader);
    Resource_UnregisterType(kResourceTypeTexture);
    Resource_End();
}

TEST_F(AtlasTest, EndingTheModuleWithAtlasesAliveStopsTheProgram) {
    Atlas* atlas = MakeAtlas({"a.tga"});
    std::string message;
    // Ending the module while an atlas is alive panics with this message instead of returning.
    EXPECT_TRUE(testsupport::CatchPanic([] { Atlas_End(); }, &message));
    EXPECT_EQ(message, "atlas: atlases still loaded");
    atlas->release();
    // With the last atlas released, the same call returns without panicking.
    EXPECT_FALSE(testsupport::CatchPanic([] { Atlas_End(); }));
}
