// Shader files over the recording gpu device: variant and sampler records, the
// program-wide shader keys, sampler locations of the compiled bindings, the
// generated data's shaders through the resource system, and malformed files.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "RenderTestUtil.h"
#include "TestSupport.h"
#include "brisvel/file/Data.h"
#include "brisvel/render/Shader.h"
#include "brisvel/render/dx9/ShaderDX9.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/util/String.h"
#include "shader_file.h"

using namespace brisvel;

namespace {

const char* kSource = R"(
VARYING vec4 vColor;
uniform mat4 sLocalToProjMatrix;
uniform sampler2D sColorMap;
uniform sampler2D sSceneMap;
uniform sampler2D sShadowMap;
#ifdef VERTEX_SHADER
vec4 vsA() { vColor = inColor0; return sLocalToProjMatrix * inPosition; }
vec4 vsB() { vColor = vec4(1.0); return inPosition; }
vec4 vsWithAVeryLongEntryName_31chr() { vColor = vec4(0.0); return inPosition; }
#endif
#ifdef PIXEL_SHADER
vec4 psA() { return texture(sColorMap, vec2(0.0)) * texture(sSceneMap, vec2(0.0)) * vColor; }
#endif
)";

// Each record lists name, vertex entry and pixel entry, then seven numbers that the first test
// reads back as texture coordinates, colours, indices, flag, and point, spot and directional light
// maxima; the -1, -3 and 127 probe signed reading, and the flag of 7 must read as true.
std::vector<shaderfile::Variant> ThreeVariants() {
    shaderfile::Variant a{"textured", "vsA", "psA", 1, 1, 0, 1, 4, 2, 1};
    shaderfile::Variant b{"white", "vsB", "psA", 1, 0, -1, 0, -3, 0, 0};
    shaderfile::Variant c{"long", "vsWithAVeryLongEntryName_31chr", "psA", 0, 2, 3, 7, 0, 0, 127};
    return {a, b, c};
}

// Resource ids of this test program's own (never given by the database).
unsigned TestID(unsigned n) { return ResourceID_Make(kResourceTypeShader, 0x400000 + n, false); }
// Every Load(file) call increments this, so each such load gets a fresh id and with it a new entry
// in the program-wide key table instead of reusing an earlier one.
unsigned sNextID = 1;

// An exactly sized heap copy, so that AddressSanitizer sees any read past the end.
std::unique_ptr<u8[]> Exact(const std::vector<uint8_t>& bytes) {
    // new u8[0] is valid for an empty vector, and memcpy is skipped then because data() of an
    // empty vector may be null.
    std::unique_ptr<u8[]> p(new u8[bytes.size()]);
    if (!bytes.empty()) std::memcpy(p.get(), bytes.data(), bytes.size());
    return p;
}

class ShaderFileTest : public rendertest::RecordingFixture {
protected:
    // A new resource under the id, read from the bytes.
    ShaderResource* Load(const std::vector<uint8_t>& bytes, unsigned id) {
        // The copy is freed when Load returns, yet later checks read names and entry strings from
        // the shader, so under AddressSanitizer those reads would fail if the resource kept
        // pointers into these bytes.
        std::unique_ptr<u8[]> copy = Exact(bytes);
        // Every test that loads a shader ends with release() on it.
        ShaderResource* shader = new ShaderResource(id);
        shader->initFromData(copy.get(), u32(bytes.size()));
        return shader;
    }
    // Draws the next test id from sNextID.
    ShaderResource* Load(const shaderfile::File& f) { return Load(f.bytes, TestID(sNextID++)); }
};

// Assumes the recording device's variants are ShaderVariantDX9, since only that type exposes the
// entry names checked below.
ShaderVariantDX9* DX9(ShaderVariant* v) { return static_cast<ShaderVariantDX9*>(v); }

}  // namespace

TEST_F(ShaderFileTest, ReadsEveryVariantRecordAndCompilesEachVariantOnce) {
    shaderfile::File f = shaderfile::Write(kSource, ThreeVariants(), {{"sColorMap", "color", -1}});
    ShaderResource* shader = Load(f);
    ASSERT_TRUE(shader->isLoaded());
    ASSERT_EQ(shader->getNumVariants(), 3);

    struct Row {
        const char* name;
        const char* vertexEntry;
        int texCoords, colors, indices;
        bool flag;
        int point, spot, dir;
    } rows[] = {{"textured", "vsA", 1, 1, 0, true, 4, 2, 1},
                {"white", "vsB", 1, 0, -1, false, -3, 0, 0},
                {"long", "vsWithAVeryLongEntryName_31chr", 0, 2, 3, true, 0, 0, 127}};
    for (int i = 0; i < 3; ++i) {
        ShaderVariant* v = shader->getVariantAt(i);
        const Row& r = rows[i];
        EXPECT_STREQ(v->getName(), r.name);
        EXPECT_EQ(v->getShader(), shader);
        // Keys run consecutively from the shader's first key in record order: variant 2 gets
        // getFirstKey() + 2.
        EXPECT_EQ(v->getKey(), shader->getFirstKey() + u32(i));
        EXPECT_STREQ(DX9(v)->getVertexEntry(), r.vertexEntry);
        EXPECT_STREQ(DX9(v)->getPixelEntry(), "psA");
        EXPECT_EQ(v->numTexCoords, r.texCoords) << r.name;
        EXPECT_EQ(v->numColors, r.colors) << r.name;
        // The record value -1 comes back as -1, not 255, so this count is read as a signed byte.
        EXPECT_EQ(v->numIndices, r.indices) << r.name << ": signed bytes";
        // The third record's flag byte of 7 reads as true: any non-zero value sets the flag.
        EXPECT_EQ(v->flag, r.flag) << r.name;
        EXPECT_EQ(v->maxPointLights, r.point) << r.name;
        EXPECT_EQ(v->maxSpotLights, r.spot) << r.name;
        EXPECT_EQ(v->maxDirectionalLights, r.dir) << r.name;
        // One binding per variant, made at load, whatever the declaration.
        ShaderBinding* b = v->getBinding(nullptr, nullptr);
        ASSERT_NE(b, nullptr);
        // A null format, the textured format and preBind with the flat format all return the same
        // binding object.
        EXPECT_EQ(v->getBinding(gTextureVertexFormat, nullptr), b);
        EXPECT_EQ(v->preBind(gFlatVertexFormat, nullptr), b);
        EXPECT_EQ(b->getVariant(), v);
        // Each variant reports 156 + 320 = 476 main-memory bytes and none in video memory.
        EXPECT_EQ(v->getMemoryUsage(kMemoryRegionMain), 156u + 320u);
        EXPECT_EQ(v->getMemoryUsage(kMemoryRegionVideo), 0u);
    }
    // Counted after the getBinding and preBind calls above, so those calls must reuse the
    // load-time compilation rather than compile again.
    EXPECT_EQ(calls("CompileShader").size(), 6u) << "two stages per variant, compiled once";
    // The shader's total is 76 per sampler (one here) plus 476 per variant: 76 + 3 × 476 = 1504.
    EXPECT_EQ(shader->getMemoryUsage(kMemoryRegionMain), 76 + 3 * (156 + 320));
    EXPECT_EQ(shader->getMemoryUsage(kMemoryRegionVideo), 0);
    shader->release();
}

TEST_F(ShaderFileTest, SamplersTakeSceneAndShadowIndicesFromTheirUsage) {
    // Each sampler triple is name, usage and texture-coordinate matrix index; of these names only
    // sColorMap, sSceneMap and sShadowMap are declared in kSource.
    shaderfile::File f = shaderfile::Write(kSource, ThreeVariants(),
                                           {{"sColorMap", "color", -1},
                                            {"sSceneMap", "scene2", 0},
                                            {"sFar", "scene12", 1},
                                            {"sShadowMap", "shadow", -1},
                                            {"sShadow3", "shadow3", -1},
                                            {"sScenery", "scenery", -1},
                                            {"sOther", "color", 0xFF}});
    ShaderResource* shader = Load(f);
    // Expected values: scene2 gives scene index 2 and scene12 gives 12, plain shadow gives shadow
    // index 0 and shadow3 gives 3, scenery gives scene index 0, and the matrix index 0xFF reads
    // back as -1.
    struct Row {
        const char* usage;
        int texMatrix, scene, shadow;
        int location;  // in the recording compiler samplers take units in declaration order
    } rows[] = {{"color", -1, -1, -1, 0},  {"scene2", 0, 2, -1, 1},   {"scene12", 1, 12, -1, -1},
                {"shadow", -1, -1, 0, 2},  {"shadow3", -1, -1, 3, -1}, {"scenery", -1, 0, -1, -1},
                {"color", -1, -1, -1, -1}};
    ASSERT_EQ(shader->getNumSamplers(), 7);
    ShaderBinding* binding = shader->getVariantAt(0)->getBinding(nullptr, nullptr);
    // There is one location per sampler record, seven, even though only three of the names occur
    // in the source; the undeclared names get -1.
    ASSERT_EQ(binding->getNumLocations(), 7);
    for (int i = 0; i < 7; ++i) {
        const ShaderSampler* s = shader->getSamplerAt(i);
        EXPECT_STREQ(s->usage, rows[i].usage);
        EXPECT_EQ(s->texCoordMatrixIndex, rows[i].texMatrix) << i;
        EXPECT_EQ(s->sceneTextureIndex, rows[i].scene) << i;
        EXPECT_EQ(s->shadowIndex, rows[i].shadow) << i;
        EXPECT_EQ(binding->getSamplerLocation(i), rows[i].location) << s->name;
    }
    // Indices outside 0..6 answer -1.
    EXPECT_EQ(binding->getSamplerLocation(7), -1);
    EXPECT_EQ(binding->getSamplerLocation(-1), -1);
    // Index 6 also has usage color, but the lookup returns index 0.
    EXPECT_EQ(shader->getSamplerForUsage("color"), shader->getSamplerAt(0)) << "the first of equal usages";
    EXPECT_EQ(shader->getSamplerForUsage("scene2"), shader->getSamplerAt(1));
    EXPECT_EQ(shader->getSamplerForUsage("Color"), nullptr) << "usages compare with case";
    // The lookup compares whole strings: "scene" does not match "scene2".
    EXPECT_EQ(shader->getSamplerForUsage("scene"), nullptr);
    // A null usage gives -1.
    EXPECT_EQ(shader->getSamplerIndexForUsage(nullptr), -1);
    EXPECT_EQ(shader->getSamplerAt(7), nullptr);
    // 7 × 76 + 3 × 476 = 532 + 1428 = 1960.
    EXPECT_EQ(shader->getMemoryUsage(kMemoryRegionMain), 7 * 76 + 3 * (156 + 320));
    shader->release();
}

TEST_F(ShaderFileTest, AFileWithoutSamplersHasNoSamplerArrayAndBindingsWithoutLocations) {
    shaderfile::File f = shaderfile::Write(kSource, ThreeVariants(), {});
    EXPECT_EQ(f.u32At(20), 0u) << "the generator writes no sampler offset";
    ShaderResource* shader = Load(f);
    EXPECT_EQ(shader->getNumSamplers(), 0);
    // With no samplers, no sampler array is allocated, and the binding's location array is null as
    // well.
    EXPECT_EQ(shader->samplers, nullptr);
    EXPECT_EQ(shader->getSamplerForUsage("color"), nullptr);
    ShaderBinding* binding = shader->getVariantAt(0)->getBinding(nullptr, nullptr);
    EXPECT_EQ(binding->getNumLocations(), 0);
    EXPECT_EQ(binding->locations, nullptr);
    EXPECT_EQ(binding->getSamplerLocation(0), -1);
    shader->release();
}

TEST_F(ShaderFileTest, RecordsAtAnOddOffsetAreRead) {
    // Variant records 3 bytes after the header: nothing is read through a
    // misaligned pointer (UndefinedBehaviorSanitizer watches).
    shaderfile::File f = shaderfile::Write(kSource, ThreeVariants(), {{"sColorMap", "color", -1}}, 3);
    ShaderResource* shader = Load(f);
    EXPECT_EQ(shader->getNumVariants(), 3);
    // The last variant record and the sampler name both read correctly despite the 3-byte shift.
    EXPECT_STREQ(shader->getVariantAt(2)->getName(), "long");
    EXPECT_STREQ(shader->getSamplerAt(0)->name, "sColorMap");
    shader->release();
}

TEST_F(ShaderFileTest, KeysAreSharedByIdAndNeverOverlap) {
    // The key counter and the key table are program-wide and other tests may already have taken
    // keys, so every expected key is relative to the values read here.
    const u32 base = Shader_GetNextKey();
    const int entries = Shader_GetNumKeyEntries();
    // Builds a file of n variants by repeating the first record as needed, with no samplers.
    auto file = [](size_t n) {
        std::vector<shaderfile::Variant> v = ThreeVariants();
        while (v.size() < n) v.push_back(v[0]);
        v.resize(n);
        return shaderfile::Write(kSource, v, {}).bytes;
    };
    const unsigned a = TestID(1000), b = TestID(1001);
    ShaderResource* first = Load(file(3), a);
    EXPECT_EQ(first->getFirstKey(), base);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(first->getVariantAt(i)->getKey(), base + u32(i));
    // Id b has two variants, so it takes base+3 and base+4 and the counter moves to base+5.
    ShaderResource* second = Load(file(2), b);
    EXPECT_EQ(second->getFirstKey(), base + 3) << "the second shader starts after the first";
    EXPECT_EQ(Shader_GetNextKey(), base + 5);

    struct Row {
        const char* what;
        size_t variants;
        u32 firstKey;
        u32 nextKey;
    } rows[] = {
        {"the same file again", 3, base, base + 5},
        {"fewer variants fit the old range", 1, base, base + 5},
        {"more variants than the range holds get a fresh one", 4, base + 5, base + 9},
        {"and keep it", 4, base + 5, base + 9},
    };
    for (const Row& r : rows) {
        ShaderResource* again = Load(file(r.variants), a);
        EXPECT_EQ(again->getFirstKey(), r.firstKey) << r.what;
        EXPECT_EQ(Shader_GetNextKey(), r.nextKey) << r.what;
        again->release();
    }
    // Only ids a and b made entries; every reload of a reused its entry.
    EXPECT_EQ(Shader_GetNumKeyEntries(), entries + 2);

    // Far more shaders than a 16-entry table held: each its own entry and keys.
    std::set<u32> keys;
    // Seeds the set with a's current range and b's keys, so every key the forty new shaders take
    // must differ from these and from each other.
    for (int i = 0; i < 3; ++i) keys.insert(base + 5 + u32(i));
    keys.insert(base + 3);
    keys.insert(base + 4);
    for (unsigned n = 0; n < 40; ++n) {
        ShaderResource* s = Load(file(2), TestID(2000 + n));
        for (int i = 0; i < 2; ++i) EXPECT_TRUE(keys.insert(s->getVariantAt(i)->getKey()).second) << n;
        s->release();
    }
    // Forty new ids add forty entries in load order, so the last entry belongs to TestID(2039).
    EXPECT_EQ(Shader_GetNumKeyEntries(), entries + 42);
    const ShaderKeyEntry* last = Shader_GetKeyEntryAt(Shader_GetNumKeyEntries() - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->resourceId, TestID(2039));
    EXPECT_EQ(last->numVariants, 2u);
    // Asking at index equal to the entry count returns null.
    EXPECT_EQ(Shader_GetKeyEntryAt(Shader_GetNumKeyEntries()), nullptr);

    // Shaders outside the resource system (id 0) share nothing: a fresh range
    // each, and no entry.
    const u32 next = Shader_GetNextKey();
    ShaderResource* loose1 = Load(file(2), 0);
    ShaderResource* loose2 = Load(file(2), 0);
    EXPECT_EQ(loose1->getFirstKey(), next);
    // Each id-0 shader takes its own two fresh keys: next, then next + 2.
    EXPECT_EQ(loose2->getFirstKey(), next + 2);
    EXPECT_EQ(Shader_GetNumKeyEntries(), entries + 42);
    loose1->release();
    loose2->release();
    first->release();
    second->release();
}

TEST_F(ShaderFileTest, SamplerArraysOfAnySizeInTheSourceKeepUnitsInRange) {
    // Arrays too large for any unit count are read without overflowing the
    // running unit number; the sampler after them takes the next free unit.
    std::string source = std::string(kSource) +
                         "uniform sampler2D sBig[2147483648];\nuniform sampler2D sBigger[2147483648];\n"
                         "uniform sampler2D sAfter;\n";
    shaderfile::File f = shaderfile::Write(source, ThreeVariants(), {{"sAfter", "color", -1}, {"sBig", "big", -1}});
    ShaderResource* shader = Load(f);
    ShaderBinding* b = shader->getVariantAt(0)->getBinding(nullptr, nullptr);
    // sColorMap, sSceneMap and sShadowMap take units 0 to 2, so sAfter takes unit 3 after the two
    // arrays.
    EXPECT_EQ(b->getSamplerLocation(0), 3);
    // sBig, though declared, gets no location, since its 2^31 units cannot fit.
    EXPECT_EQ(b->getSamplerLocation(1), -1);
    shader->release();
}

TEST_F(ShaderFileTest, ReadingAgainReplacesTheEarlierContents) {
    ShaderResource* shader = Load(shaderfile::Write(kSource, ThreeVariants(), {{"sColorMap", "color", -1}}));
    std::vector<shaderfile::Variant> one = {ThreeVariants()[1]};
    shaderfile::File f = shaderfile::Write(kSource, one, {{"sSceneMap", "scene1", -1}, {"sColorMap", "color", -1}});
    std::unique_ptr<u8[]> copy = Exact(f.bytes);
    // Reloads the same object in place, now from a file with one variant and two samplers.
    shader->initFromData(copy.get(), u32(f.bytes.size()));
    EXPECT_EQ(shader->getNumVariants(), 1);
    EXPECT_EQ(shader->getNumSamplers(), 2);
    // Sampler 0 is now sSceneMap with usage scene1, so its scene index is 1.
    EXPECT_EQ(shader->getSamplerAt(0)->sceneTextureIndex, 1);
    // 2 × 76 + 476 = 628: only the second file's samplers and variant are counted.
    EXPECT_EQ(shader->getMemoryUsage(kMemoryRegionMain), 2 * 76 + 156 + 320) << "the first load's share is gone";
    shader->release();
}

TEST_F(ShaderFileTest, MalformedFilesAreRefusedBeforeAnythingIsRead) {
    using Bend = std::function<void(shaderfile::File&)>;
    struct Case {
        const char* what;
        Bend bend;
        const char* reason;  // null: a version mismatch
    } cases[] = {
        {"a file shorter than its header", [](shaderfile::File& f) { f.bytes.resize(27); },
         "the file is shorter than its header"},
        {"an empty file", [](shaderfile::File& f) { f.bytes.clear(); }, "the file is shorter than its header"},
        {"version 8", [](shaderfile::File& f) { f.putU32(4, 8); }, nullptr},
        {"a negative variant count", [](shaderfile::File& f) { f.putU32(16, 0xFFFFFFFFu); },
         "the variant count is negative"},
        {"no variants", [](shaderfile::File& f) { f.putU32(16, 0); }, "the file has no variants"},
        {"a negative sampler count", [](shaderfile::File& f) { f.putU32(24, 0x80000000u); },
         "the sampler count is negative"},
        {"variant records past the end", [](shaderfile::File& f) { f.putU32(16, 1000); },
         "the variant records lie outside the file"},
        {"a variant offset near 4 GiB", [](shaderfile::File& f) { f.putU32(12, 0xFFFFFFF0u); },
         "the variant records lie outside the file"},
        {"a huge variant count", [](shaderfile::File& f) { f.putU32(16, 0x7FFFFFFFu); },
         "the variant records lie outside the file"},
        {"sampler records past the end", [](shaderfile::File& f) { f.putU32(20, u32(f.bytes.size()) - 64); },
         "the sampler records lie outside the file"},
        {"a huge sampler count", [](shaderfile::File& f) { f.putU32(24, 0x7FFFFFFFu); },
         "the sampler records lie outside the file"},
        {"a source offset past the end",
         [](shaderfile::File& f) { f.putU32(f.variantAt + 120 + 32, u32(f.bytes.size()) + 1); },
         "a variant's source text lies outside the file"},
        {"a source length past the end",
         [](shaderfile::File& f) { f.putU32(f.variantAt + 36, u32(f.bytes.size())); },
         "a variant's source text lies outside the file"},
        {"offset and length wrapping round 32 bits",
         [](shaderfile::File& f) {
             // 0xFFFFFFFF plus 2 sums to 1 in 32 bits, which lies inside the file; the reader must
             // still refuse this record.
             f.putU32(f.variantAt + 32, 0xFFFFFFFFu);
             f.putU32(f.variantAt + 36, 2);
         },
         "a variant's source text lies outside the file"},
        {"an empty source text", [](shaderfile::File& f) { f.putU32(f.variantAt + 240 + 36, 0); },
         "a variant has no source text"},
        {"a vertex entry of 32 characters",
         [](shaderfile::File& f) { std::memset(f.variant(1) + 40, 'v', 32); },
         "a vertex entry name is longer than 31 characters"},
        {"a pixel entry without its end",
         [](shaderfile::File& f) { std::memset(f.variant(0) + 80, 'p', 32); },
         "a pixel entry name is longer than 31 characters"},
        {"a sampler name without its end", [](shaderfile::File& f) { std::memset(f.sampler(1), 'n', 32); },
         "a sampler name is not terminated"},
        {"a sampler usage without its end", [](shaderfile::File& f) { std::memset(f.sampler(0) + 32, 'u', 32); },
         "a sampler usage is not terminated"},
    };
    for (const Case& c : cases) {
        shaderfile::File f =
            shaderfile::Write(kSource, ThreeVariants(), {{"sColorMap", "color", -1}, {"sSceneMap", "scene0", -1}});
        c.bend(f);
        std::unique_ptr<u8[]> copy = Exact(f.bytes);
        const char* reason = nullptr;
        // CheckData must refuse every case and name the rule that failed; for the version case the
        // reason text is not compared.
        EXPECT_FALSE(ShaderResource::CheckData(copy.get(), u32(f.bytes.size()), &reason)) << c.what;
        if (c.reason) {
            EXPECT_STREQ(reason, c.reason) << c.what;
        }

        // With id 0, the expected message calls the file "(unnamed)".
        ShaderResource shader(0);
        const u32 nextKey = Shader_GetNextKey();
        std::string message;
        // data wraps copy without copying it, so it is released here, before copy is freed at the
        // end of the iteration.
        Data* data = Data::CreateFromMemoryWithoutCopying(copy.get(), unsigned(f.bytes.size()));
        // loadFromData must panic with CheckData's reason behind a fixed prefix; the version case
        // instead expects a file version of 8 against 9.
        EXPECT_TRUE(testsupport::CatchPanic([&] { shader.loadFromData(data); }, &message)) << c.what;
        data->release();
        std::string expected = c.reason ? std::string("ShaderResource: invalid shader file (unnamed): ") + c.reason
                                        : std::string("ShaderResource: version mismatch (8 != 9)");
        EXPECT_EQ(message, expected) << c.what;
        EXPECT_FALSE(shader.isLoaded()) << c.what;
        EXPECT_EQ(shader.getNumVariants(), 0) << c.what;
        EXPECT_EQ(shader.getNumSamplers(), 0) << c.what;
        // A refused file takes no keys from the program-wide counter.
        EXPECT_EQ(Shader_GetNextKey(), nextKey) << c.what << ": no keys taken";
    }
    // No case got as far as compiling.
    EXPECT_TRUE(calls("CompileShader").empty()) << "nothing was compiled";
}

TEST_F(ShaderFileTest, EveryTruncationOfAFileIsRefused) {
    shaderfile::File f = shaderfile::Write(kSource, ThreeVariants(), {{"sColorMap", "color", -1}});
    // The file must hold every byte up to sourceAt + sourceLength.
    const size_t needed = f.sourceAt + f.sourceLength;
    // Every shorter prefix, the empty one included, must be refused.
    for (size_t n = 0; n < needed; ++n) {
        std::vector<uint8_t> cut(f.bytes.begin(), f.bytes.begin() + long(n));
        std::unique_ptr<u8[]> copy = Exact(cut);
        EXPECT_FALSE(ShaderResource::CheckData(copy.get(), u32(n), nullptr)) << n;
    }
    std::vector<uint8_t> exact(f.bytes.begin(), f.bytes.begin() + long(needed));
    std::unique_ptr<u8[]> copy = Exact(exact);
    EXPECT_TRUE(ShaderResource::CheckData(copy.get(), u32(needed), nullptr)) << "the text needs no terminator";
    // A load from exactly those bytes also succeeds.
    ShaderResource* shader = Load(exact, TestID(sNextID++));
    EXPECT_TRUE(shader->isLoaded());
    shader->release();
}

// The generated data folder's shaders, loaded by name as the render module loads them.
TEST_F(ShaderFileTest, LoadsTheGeneratedShadersThroughTheResourceSystem) {
    rendertest::BeginShaderResources();

    std::vector<ShaderResource*> shaders;
    std::set<u32> keys;
    // All these loads share the key table, so every variant across every shader must get a key no
    // other has taken.
    for (const char* name : rendertest::kGeneratedShaders) {
        std::string path = std::string("Shaders/") + name + ".qzshader";
        Resource* r = Resource_LoadFromFile(path.c_str());
        ASSERT_NE(r, nullptr) << path;
        ASSERT_EQ(r->getType(), kResourceTypeShader);
        ShaderResource* s = static_cast<ShaderResource*>(r);
        EXPECT_TRUE(s->isLoaded()) << path;
        EXPECT_GT(s->getNumVariants(), 0) << path;
        EXPECT_GT(s->getMemoryUsage(kMemoryRegionMain), int(sizeof(ShaderResource))) << path;
        for (int i = 0; i < s->getNumVariants(); ++i)
            EXPECT_TRUE(keys.insert(s->getVariantAt(i)->getKey()).second) << path << " variant " << i;
        shaders.push_back(s);
    }
    // Assumes kGeneratedShaders lists texture third, the file requested again below as
    // Shaders/texture.qzshader.
    ShaderResource* texture = shaders[2];
    ASSERT_EQ(texture->getNumVariants(), 3);
    EXPECT_STREQ(texture->getVariantAt(0)->getName(), "texture");
    ASSERT_EQ(texture->getNumSamplers(), 1);
    EXPECT_STREQ(texture->getSamplerAt(0)->name, "sColorMap");
    EXPECT_STREQ(texture->getSamplerAt(0)->usage, "color");
    EXPECT_EQ(texture->getVariantAt(0)->getBinding(nullptr, nullptr)->getSamplerLocation(0), 0);

    // The same file asked for again is the same resource with the same keys.
    Resource* again = Resource_LoadFromFile("Shaders/texture.qzshader");
    // The resource system hands back the already loaded object with another reference, which the
    // next line drops.
    EXPECT_EQ(again, texture);
    again->release();

    for (ShaderResource* s : shaders) s->release();
    // Every shader is released before EndShaderResources.
    rendertest::EndShaderResources();
}
