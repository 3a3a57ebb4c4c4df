// Materials over the recording gpu device and the generated data folder:
// variant choice, material records and their checks, texture slots and their
// six-slot room, texture files, duplicates, the texture-binding cache and
// scene textures.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RenderTestUtil.h"
#include "TestSupport.h"
#include "brisvel/kernel/Log.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/render/Shader.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/util/String.h"

using namespace brisvel;

namespace {

// A material file in memory: 16 bytes before the record, then the record, its
// slot records and its vector records.
struct MaterialFile {
    // The file image; every offset stored in the record counts from the start of these bytes, not
    // from the record.
    std::vector<u8> bytes;
    // The 16 leading bytes keep the record's offsets non-zero and let a check see a record that
    // starts before its file.
    size_t recordAt = 16;
    MaterialData* record() { return reinterpret_cast<MaterialData*>(bytes.data() + recordAt); }
    // Slot records follow the record directly. An index equal to the slot count gives the first
    // byte after the slots, which is where WriteMaterial puts the vector records.
    size_t slotAt(int i) const { return recordAt + sizeof(MaterialData) + sizeof(TextureSlotData) * size_t(i); }
};

struct SlotSpec {
    const char* usage;
    const char* file;
};
struct VectorSpec {
    const char* name;
    f32 x, y, z, w;
};

// Builds a well-formed file for the given shader, slot and vector records. The colours, modes and
// masks are set to distinct values, so a getter that returns the wrong field shows up in the
// record test. The malformed-record test then bends single bytes of this output.
MaterialFile WriteMaterial(const char* shader, std::vector<SlotSpec> slots, std::vector<VectorSpec> vectors) {
    MaterialFile f;
    // The layout is header, record, slots, vectors. For example, three slots and two vectors take
    // 16 + sizeof(MaterialData) + 3 * sizeof(TextureSlotData) + 2 * sizeof(ShaderVectorData)
    // bytes.
    f.bytes.resize(f.recordAt + sizeof(MaterialData) + sizeof(TextureSlotData) * slots.size() +
                   sizeof(ShaderVectorData) * vectors.size());
    MaterialData r;
    std::memset(&r, 0, sizeof r);
    // The memset plus copying at most size - 1 characters leaves a zero at the end of every name
    // field, so each string is terminated however long its source is.
    std::strncpy(r.shaderName, shader, sizeof r.shaderName - 1);
    r.ambient = 0xFF102030u;
    // The top byte 0x80 is 128, which is the source of the alpha of 128/255 that the record test
    // expects.
    r.diffuse = 0x80C0D0E0u;
    r.specular = 0xFF405060u;
    r.specularPower = 8.0f;
    r.blendMode = 1;
    r.faceCulling = 2;
    r.depthTest = 3;
    r.depthWrite = 2;
    r.alphaTest = 4;
    r.alphaReference = 77;
    r.sceneMask = 0x5;
    r.lightMask = 0x30;
    // Both offsets are absolute within the file. With no slots, the vector offset equals the slot
    // offset.
    r.textureSlotOffset = u32(f.slotAt(0));
    r.numTextureSlots = i32(slots.size());
    r.shaderVectorOffset = u32(f.slotAt(int(slots.size())));
    r.numShaderVectors = i32(vectors.size());
    // The record is built on the stack and copied in whole, so the fields are never written
    // through the cast pointer.
    std::memcpy(f.record(), &r, sizeof r);
    for (size_t i = 0; i < slots.size(); ++i) {
        TextureSlotData s;
        std::memset(&s, 0, sizeof s);
        std::strncpy(s.usage, slots[i].usage, sizeof s.usage - 1);
        std::strncpy(s.fileName, slots[i].file, sizeof s.fileName - 1);
        std::memcpy(f.bytes.data() + f.slotAt(int(i)), &s, sizeof s);
    }
    for (size_t i = 0; i < vectors.size(); ++i) {
        ShaderVectorData v;
        std::memset(&v, 0, sizeof v);
        std::strncpy(v.name, vectors[i].name, sizeof v.name - 1);
        v.x = vectors[i].x;
        v.y = vectors[i].y;
        v.z = vectors[i].z;
        v.w = vectors[i].w;
        // The vector records go at the offset just stored in the record, one after another.
        std::memcpy(f.bytes.data() + r.shaderVectorOffset + sizeof v * i, &v, sizeof v);
    }
    return f;
}

const char* kTextureShader = "Shaders/texture.qzshader";
const char* kTextureFile = "Textures/zonq/numbers.qztex";

class MaterialTest : public rendertest::RecordingFixture {
protected:
    // The resource system starts before any type is registered. The invalid texture is made and
    // handed to the texture manager, so that loads of texture files have a fallback texture.
    void SetUp() override {
        RecordingFixture::SetUp();
        ResourceConfig config;
        // The base directory is the generated data folder. Every path in these tests, such as
        // kTextureFile, is relative to it.
        String_Copy(config.baseDirectory, testsupport::DataDir().c_str(), int(sizeof config.baseDirectory));
        Resource_Begin(config);
        const char* shaderExtensions[] = {"qzshader"};
        Resource_RegisterType(kResourceTypeShader, ShaderResource::CreateEmpty, shaderExtensions, 1);
        const char* textureExtensions[] = {"tga", "png", "jpg", "qztex"};
        ResourceTypeManager* textures =
            Resource_RegisterType(kResourceTypeTexture, TextureResource::CreateEmpty, textureExtensions, 4);
        gInvalidTextureResource = rendertest::MakeTexture(2, 2);
        gInvalidTexture = Texture::LoadFromResource(gInvalidTextureResource, 0);
        textures->setInvalidResource(gInvalidTextureResource);
        gTextureShader = rendertest::MakeStandardShader();
    }
    void TearDown() override {
        // Teardown runs in the reverse order of SetUp. The device drops what it holds first, then
        // the globals are released, and the types are unregistered before Resource_End.
        device->clearResources();
        SafeRelease(gTextureShader);
        SafeRelease(gInvalidTexture);
        SafeRelease(gInvalidTextureResource);
        Resource_UnregisterType(kResourceTypeTexture);
        Resource_UnregisterType(kResourceTypeShader);
        Resource_End();
        RecordingFixture::TearDown();
    }

    // A shader of one variant whose samplers have these usages, named s0, s1, ...
    static ShaderResource* ShaderWithSamplers(std::vector<const char*> usages, std::vector<int> texMatrix = {}) {
        // All names are built before any c_str() is taken. Pushing into names while keeping
        // earlier pointers could move the strings and leave the sampler specs pointing at freed
        // storage.
        std::vector<std::string> names;
        for (size_t i = 0; i < usages.size(); ++i) names.push_back("s" + std::to_string(i));
        std::vector<rendertest::SamplerSpec> samplers;
        for (size_t i = 0; i < usages.size(); ++i)
            samplers.push_back({names[i].c_str(), usages[i], i < texMatrix.size() ? texMatrix[i] : -1});
        // The one variant wants one texture coordinate, one colour and no blend indices.
        return rendertest::MakeShader(SamplerSource(int(usages.size())), {{"v", "vs", "ps", 1, 1, 0}}, samplers);
    }
    // Declares s0 .. s(n-1), all used by the pixel stage.
    static const char* SamplerSource(int n) {
        // The text is static so the returned pointer outlives this call. Each call rewrites it, so
        // MakeShader has to consume the text before SamplerSource is called again.
        static std::string text;
        text = "VARYING vec2 vUV;\n";
        std::string sum = "vec4(0.0)";
        for (int i = 0; i < n; ++i) {
            text += "uniform sampler2D s" + std::to_string(i) + ";\n";
            // Every sampler adds to the pixel result, which keeps all n of them in the compiled
            // shader. With n = 2 the body returns vec4(0.0) + texture(s0, vUV) + texture(s1, vUV).
            sum += " + texture(s" + std::to_string(i) + ", vUV)";
        }
        text += "#ifdef VERTEX_SHADER\nvec4 vs() { vUV = inTexCoord0.xy; return inPosition; }\n#endif\n";
        text += "#ifdef PIXEL_SHADER\nvec4 ps() { return " + sum + "; }\n#endif\n";
        return text.c_str();
    }

    // Reads the texture resource pending on the recording device's sampler at a location, or null
    // when that location has no sampler.
    TextureResource* Bound(int location) {
        Sampler* s = static_cast<RenderDeviceDX9*>(gRenderDevice)->getSamplerAtLocation(location);
        return s ? s->pending : nullptr;
    }
};

// Builds a vertex declaration in a fixed order: position (12 bytes), then 8 bytes per texture
// coordinate, then 4 bytes per colour, then blend indices. For example, Declaration(4, 1, 1) puts
// texture coordinate 0 at 12, colour 0 at 20 and four index bytes at 24.
VertexDeclaration* Declaration(int indices, int texCoords, int colors) {
    std::vector<VertexComponent> c = {{kVertexPosition, kDataTypeFloat, 3, 0}};
    int offset = 12;
    for (int i = 0; i < texCoords; ++i, offset += 8) c.push_back({kVertexTexCoord0 + i, kDataTypeFloat, 2, offset});
    for (int i = 0; i < colors; ++i, offset += 4) c.push_back({kVertexColor0 + i, kDataTypeUByte, 4, offset});
    // A count of zero adds no blend-index component at all.
    if (indices > 0) c.push_back({kVertexBlendIndices, kDataTypeUByte, indices, offset});
    return VertexDeclaration::LoadByComponents(c.data(), int(c.size()));
}

}  // namespace

TEST_F(MaterialTest, TheVariantClosestToTheDeclarationWinsAndTiesKeepTheFirst) {
    struct V {
        int indices, texCoords, colors;
    };
    struct Case {
        const char* what;
        std::vector<V> variants;
        V declaration;  // {-1, ...}: none
        int chosen;
    } cases[] = {
        {"exact beats one colour short (0 vs 10)", {{0, 1, 1}, {0, 1, 0}}, {0, 1, 1}, 0},
        {"the same the other way round", {{0, 1, 0}, {0, 1, 1}}, {0, 1, 1}, 1},
        {"texture coordinates weigh less than indices (100 vs 1000)", {{0, 2, 1}, {1, 1, 1}}, {0, 1, 1}, 0},
        {"a tie keeps the earlier", {{0, 0, 1}, {0, 2, 1}}, {0, 1, 1}, 0},
        {"blend indices count", {{0, 1, 1}, {4, 1, 1}}, {4, 1, 1}, 1},
        {"no declaration takes variant 0", {{0, 0, 0}, {0, 1, 1}}, {-1, 0, 0}, 0},
        {"a single variant serves every declaration", {{3, 3, 3}}, {0, 1, 1}, 0},
    };
    for (const Case& c : cases) {
        std::vector<rendertest::VariantSpec> specs;
        // The spec order is texture coordinates, colours, indices, unlike the V order of indices
        // first.
        for (const V& v : c.variants) specs.push_back({"v", "vsFlat", "psFlat", v.texCoords, v.colors, v.indices});
        // Each case gets a fresh shader and material, so no binding chosen in an earlier case can
        // carry over.
        ShaderResource* shader = rendertest::MakeShader(rendertest::FullShaderSource(), specs, {});
        Material* m = Material::CreateEmpty(shader, 0);
        VertexDeclaration* d =
            c.declaration.indices < 0 ? nullptr
                                      : Declaration(c.declaration.indices, c.declaration.texCoords, c.declaration.colors);
        // In the tie case both variants miss by one texture coordinate, a score of 100 each, so
        // the first found, index 0, stays.
        ShaderBinding* b = m->getShaderBinding(nullptr, d);
        ASSERT_NE(b, nullptr) << c.what;
        EXPECT_EQ(b->getVariant(), shader->getVariantAt(c.chosen)) << c.what;
        SafeRelease(d);
        m->release();
        shader->release();
    }
    // A stack shader built with 0 is not loaded and has no variants, so no binding can be made
    // from it.
    ShaderResource empty(0);
    Material* m = Material::CreateEmpty(&empty, 0);
    EXPECT_EQ(m->getShaderBinding(nullptr, gTextureVertexFormat), nullptr) << "a shader still loading has no binding";
    m->release();
}

TEST_F(MaterialTest, ARecordGivesColoursModesMasksSlotsAndVectors) {
    // The shader's only sampler is "color", so the "detail" record and the second "color" record
    // play no part. The first "color" record, "NULL", fills the slot.
    MaterialFile f = WriteMaterial(kTextureShader,
                                   {{"detail", kTextureFile}, {"color", "NULL"}, {"color", kTextureFile}},
                                   {{"offset", 1, 2, 3, 4}, {"tint", 0.5f, 0.25f, 0, 1}});
    Material* m = Material::CreateFromData(f.record(), f.bytes.data(), unsigned(f.bytes.size()));
    ASSERT_NE(m, nullptr);
    ShaderResource* shader = m->getShader();
    ASSERT_NE(shader, nullptr);
    // The name kept is the file part without the "Shaders/" directory.
    EXPECT_STREQ(shader->getName(), "texture.qzshader");
    EXPECT_TRUE(shader->isLoaded()) << "the shader is loaded at once";
    EXPECT_EQ(m->getAmbientColor(), 0xFF102030u);
    EXPECT_EQ(m->getDiffuseColor(), 0x80C0D0E0u);
    EXPECT_FLOAT_EQ(m->getAlpha(), 128.0f / 255.0f) << "alpha from the diffuse colour's top byte";
    EXPECT_EQ(m->getSpecularColor(), 0xFF405060u);
    EXPECT_FLOAT_EQ(m->getSpecularPower(), 8.0f);
    EXPECT_EQ(m->getBlendMode(), 1);
    EXPECT_EQ(m->getFaceCulling(), 2);
    EXPECT_EQ(m->getDepthTest(), 3);
    EXPECT_EQ(m->getDepthWrite(), 2);
    EXPECT_EQ(m->getAlphaTest(), 4);
    EXPECT_EQ(m->getAlphaReference(), 77);
    EXPECT_EQ(m->getSceneMask(), 0x5u);
    EXPECT_EQ(m->getLightMask(), 0x30u);
    // One slot per sampler of the shader; the first record of its usage fills it.
    ASSERT_EQ(m->getNumTextureSlots(), 1);
    EXPECT_STREQ(m->getTextureSlotAt(0)->getUsage(), "color");
    EXPECT_EQ(m->getTextureSlotAt(0)->getTexture(), gNullTexture) << "\"NULL\" names no file";
    const ShaderStateBlock& data = m->getShaderData();
    ASSERT_EQ(data.getNumUniforms(), 2);
    const ShaderStateBlock::Uniform* offset = data.findUniform("offset");
    ASSERT_NE(offset, nullptr);
    // The z of "offset" was written as 3, so this checks the lookup through the uniform's index
    // into the vector array.
    EXPECT_FLOAT_EQ(data.getVectors()[offset->index].z, 3.0f);
    const ShaderStateBlock::Uniform* tint = data.findUniform("tint");
    ASSERT_NE(tint, nullptr);
    EXPECT_FLOAT_EQ(data.getVectors()[tint->index].x, 0.5f);
    m->release();

    // An empty name or "null" in any case is the null texture; a file name is loaded.
    struct Row {
        const char* file;
        bool isNull;
    } rows[] = {{"", true}, {"null", true}, {"NuLl", true}, {kTextureFile, false}};
    for (const Row& r : rows) {
        // Each row writes a one-slot record, so slot 0 is the slot under test.
        MaterialFile g = WriteMaterial(kTextureShader, {{"color", r.file}}, {});
        Material* n = Material::CreateFromData(g.record(), g.bytes.data(), unsigned(g.bytes.size()));
        ASSERT_NE(n, nullptr) << r.file;
        Texture* t = n->getTextureSlotAt(0)->getTexture();
        EXPECT_EQ(t == gNullTexture, r.isNull) << r.file;
        if (!r.isNull) {
            ASSERT_NE(t, nullptr);
            EXPECT_STREQ(t->getResource()->getName(), "numbers.qztex");
            // A count of 1 means the material took no extra reference beyond the one the slot
            // keeps.
            EXPECT_EQ(t->getReferenceCount(), 1) << "the slot holds the only reference";
        }
        n->release();
    }
}

TEST_F(MaterialTest, SlotsFollowTheShadersSamplersNotTheRecords) {
    ShaderResource* shader = ShaderWithSamplers({"detail", "color", "scene1"});
    // The record's shader name is not used by initFromData here; the shader passed to the
    // constructor decides the slots. "scene1" has no record and still gets a slot holding the null
    // texture.
    MaterialFile f = WriteMaterial("unused.qzshader", {{"color", ""}, {"bogus", "NULL"}, {"detail", "NULL"}}, {});
    Material m(shader);
    m.initFromData(f.record(), f.bytes.data());
    ASSERT_EQ(m.getNumTextureSlots(), 3);
    const char* usages[] = {"detail", "color", "scene1"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(m.getTextureSlotAt(i)->getUsage(), usages[i]);
        EXPECT_EQ(m.getTextureSlotAt(i)->getTexture(), gNullTexture) << usages[i];
    }
    const i32* binding = m.getTextureBinding(shader);
    // Slots are made in sampler order, so slot i maps to sampler i.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(binding[i], i);
    EXPECT_EQ(m.getTextureSlotWithUsage("bogus"), nullptr) << "records of no sampler are ignored";
    EXPECT_EQ(m.getTextureSlotWithUsage("Color"), nullptr) << "usages compare with case";
    EXPECT_EQ(m.getTextureSlotWithUsage(nullptr), nullptr);
    shader->release();
}

TEST_F(MaterialTest, MalformedRecordsAreRefusedBeforeAnythingLoads) {
    using Bend = std::function<void(MaterialFile&)>;
    // Returns a bend that overwrites 4 bytes at a record-relative offset. The offsets the cases
    // use (108, 112, 116, 120) are where the slot offset, slot count, vector offset and vector
    // count lie.
    auto field = [](size_t at, u32 v) {
        return [at, v](MaterialFile& f) { std::memcpy(f.bytes.data() + f.recordAt + at, &v, 4); };
    };
    // Overwrites one byte at a record-relative offset; 92, 93, 94 and 96 hold the blend, culling,
    // depth-test and alpha-test modes.
    auto byte = [](size_t at, u8 v) { return [at, v](MaterialFile& f) { f.bytes[f.recordAt + at] = v; }; };
    struct Case {
        const char* what;
        Bend bend;
        const char* reason;
        // A non-zero size cuts the copy short. A size of 100 ends the file 84 bytes into a record
        // that has fields at least up to offset 120.
        unsigned size = 0;  // 0: the whole file
    } cases[] = {
        {"a file that ends inside the record", [](MaterialFile&) {}, "the record lies outside the file", 100},
        {"a shader name without its end", [](MaterialFile& f) { std::memset(f.record()->shaderName, 's', 64); },
         "the shader name is not terminated"},
        {"no shader name", [](MaterialFile& f) { f.record()->shaderName[0] = 0; }, "the record names no shader"},
        {"blend mode 7", byte(92, 7), "the blend mode is out of range"},
        {"face culling 3", byte(93, 3), "the face culling mode is out of range"},
        {"depth test 200", byte(94, 200), "the depth test is out of range"},
        {"alpha test 7", byte(96, 7), "the alpha-test mode is out of range"},
        {"a negative slot count", field(112, 0xFFFFFFFFu), "the texture-slot count is negative"},
        {"a negative vector count", field(120, 0x80000000u), "the shader-vector count is negative"},
        {"slot records past the end", field(112, 3), "the texture-slot records lie outside the file"},
        {"a slot offset near 4 GiB", field(108, 0xFFFFFFC0u), "the texture-slot records lie outside the file"},
        {"vector records past the end", field(116, 0x7FFFFFF0u), "the shader-vector records lie outside the file"},
        {"a huge vector count", field(120, 0x7FFFFFFFu), "the shader-vector records lie outside the file"},
        {"a slot usage without its end",
         [](MaterialFile& f) { std::memset(f.bytes.data() + f.slotAt(1), 'u', 32); }, "a slot usage is not terminated"},
        {"a slot file name without its end",
         [](MaterialFile& f) { std::memset(f.bytes.data() + f.slotAt(0) + 32, 'f', 64); },
         "a slot file name is not terminated"},
        {"a vector name without its end", [](MaterialFile& f) { std::memset(f.bytes.data() + f.slotAt(2), 'n', 32); },
         "a shader-vector name is not terminated"},
    };
    // The loading count is taken before any case runs, so the later comparison shows that no
    // refused record started a load.
    const int loading = Resource_GetNumLoadingResources();
    mark();
    for (const Case& c : cases) {
        // Every case starts from a file with two slots and one vector. slotAt(1) is therefore the
        // second slot's usage and slotAt(2) is the vector record's name.
        MaterialFile f = WriteMaterial(kTextureShader, {{"color", kTextureFile}, {"x", ""}}, {{"offset", 1, 2, 3, 4}});
        c.bend(f);
        unsigned size = c.size ? c.size : unsigned(f.bytes.size());
        // The copy is exactly size bytes, so a short size leaves nothing readable past the
        // cut-off.
        std::unique_ptr<u8[]> copy(new u8[size]);
        std::memcpy(copy.get(), f.bytes.data(), size);
        const MaterialData* record = reinterpret_cast<const MaterialData*>(copy.get() + f.recordAt);
        const char* reason = nullptr;
        // CheckData returns the reason through its out-pointer, and CreateFromData logs that same
        // reason after the fixed prefix.
        EXPECT_FALSE(Material::CheckData(record, copy.get(), size, &reason)) << c.what;
        EXPECT_STREQ(reason, c.reason) << c.what;
        EXPECT_EQ(Material::CreateFromData(record, copy.get(), size), nullptr) << c.what;
        EXPECT_EQ(std::string(gLogManager->getLastLog()), std::string("material: invalid material record: ") + c.reason);
    }
    EXPECT_EQ(Resource_GetNumLoadingResources(), loading) << "no file was asked for";
    EXPECT_TRUE(calls("CompileShader").empty());

    // A record lying before its file's start is outside it too.
    MaterialFile f = WriteMaterial(kTextureShader, {}, {});
    // The file start is passed one byte past the record's start, so the record begins before its
    // file.
    EXPECT_FALSE(Material::CheckData(f.record(), f.bytes.data() + f.recordAt + 1, 4096, nullptr));
    // A shader name that names a texture is refused once the file's type is known.
    MaterialFile t = WriteMaterial(kTextureFile, {}, {});
    // This record passes every structural check. It fails only when the named file turns out to be
    // a texture.
    EXPECT_EQ(Material::CreateFromData(t.record(), t.bytes.data(), unsigned(t.bytes.size())), nullptr);
    EXPECT_EQ(std::string(gLogManager->getLastLog()), std::string("material: ") + kTextureFile + " is not a shader file");
}

TEST_F(MaterialTest, ASeventhSlotIsRefusedAndNothingIsWrittenPastTheSix) {
    // Eight samplers test the limit; the slots stop at six even though the shader offers more.
    ShaderResource* eight = ShaderWithSamplers({"a", "b", "c", "d", "e", "f", "g", "h"});
    Material* m = Material::CreateEmpty(eight, 0);
    EXPECT_EQ(m->getNumTextureSlots(), 6) << "samplers beyond the sixth get no slot";
    EXPECT_EQ(m->addTextureSlot("extra"), nullptr);
    EXPECT_EQ(m->getNumTextureSlots(), 6);
    EXPECT_EQ(m->getTextureSlotWithUsage("extra"), nullptr);
    EXPECT_STREQ(m->getTextureSlotAt(5)->getUsage(), "f");
    EXPECT_EQ(m->getTextureSlotAt(6), nullptr);
    const i32* binding = m->getTextureBinding(eight);
    // Each of the six slots is bound to the sampler with the same index.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(binding[i], i);
    m->release();

    // A record-built material on the same shader stops at six as well.
    MaterialFile f = WriteMaterial("unused.qzshader", {{"h", "NULL"}, {"a", "NULL"}}, {});
    Material fromRecord(eight);
    fromRecord.initFromData(f.record(), f.bytes.data());
    EXPECT_EQ(fromRecord.getNumTextureSlots(), 6);

    // A texture file on a texture shader whose six samplers fill every slot:
    // the shader's own "color" slot takes the texture.
    ShaderResource* six = ShaderWithSamplers({"a", "color", "c", "d", "e", "f"});
    ShaderResource* standard = gTextureShader;
    // LoadFromFile uses whatever gTextureShader holds, so the global is swapped here and restored
    // before the shader it pointed to is released.
    gTextureShader = six;
    Material* file = Material::LoadFromFile(kTextureFile);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getNumTextureSlots(), 6);
    // With no room to append a slot, the texture goes into the existing "color" slot instead.
    Texture* t = file->getTextureSlotWithUsage("color")->getTexture();
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t, gNullTexture);
    EXPECT_STREQ(t->getResource()->getName(), "numbers.qztex");
    file->release();
    gTextureShader = standard;
    six->release();
    eight->release();
}

TEST_F(MaterialTest, TextureFilesMakeATextureShaderMaterialWithAnAppendedColorSlot) {
    struct Row {
        const char* path;
        bool made;
    } rows[] = {{kTextureFile, true},          {"Textures/zonq/NUMBERS.QZTEX", true}, {"Textures/x.jpg", false},
                {"Shaders/flat.qzshader", false}, {"Textures/zonq/numbers", false},    {"", false}};
    for (const Row& r : rows) {
        Material* m = Material::LoadFromFile(r.path);
        EXPECT_EQ(m != nullptr, r.made) << r.path;
        if (!m) continue;
        EXPECT_EQ(m->getShader(), gTextureShader);
        EXPECT_EQ(m->getBlendMode(), 0);
        // The standard texture shader has one "color" sampler, which gives the first slot. The
        // texture file is appended as a second "color" slot.
        ASSERT_EQ(m->getNumTextureSlots(), 2) << "the shader's own slot and the appended one";
        EXPECT_STREQ(m->getTextureSlotAt(0)->getUsage(), "color");
        EXPECT_STREQ(m->getTextureSlotAt(1)->getUsage(), "color");
        EXPECT_EQ(m->getTextureSlotAt(0)->getTexture(), gNullTexture);
        Texture* t = m->getTextureSlotAt(1)->getTexture();
        ASSERT_NE(t, nullptr);
        EXPECT_STRCASEEQ(t->getResource()->getName(), "numbers.qztex");
        EXPECT_EQ(t->getReferenceCount(), 1);
        // Both slots map to the one sampler; the later one is bound last.
        Resource_Sync();
        const i32* binding = m->getTextureBinding(gTextureShader);
        EXPECT_EQ(binding[0], 0);
        EXPECT_EQ(binding[1], 0);
        m->bind(m->getShaderBinding(nullptr, gTextureVertexFormat));
        // Both slots bind to sampler 0, and the appended slot, bound later, is what the sampler
        // ends up holding.
        EXPECT_EQ(Bound(0), t->getResource());
        // Clearing here keeps the next row from reading a stale sampler left by this one.
        device->clearResources();
        m->release();
    }
}

TEST_F(MaterialTest, ADuplicateEqualsItsSourceAndHoldsItsOwnReferences) {
    Material* m = Material::LoadFromFile(kTextureFile);
    ASSERT_NE(m, nullptr);
    m->setBlendMode(3);
    m->setAlpha(0.25f);
    m->setDiffuseColor(0x11223344u);
    m->setAlphaTest(2, 9);
    m->setLightMask(7);
    m->setShaderVector("offset", Vector4(1, 2, 3, 4));
    TransformMatrix shift;
    shift.setTranslation(Vector3(0.5f, 0.0f, 0.0f));
    m->getTextureSlotAt(1)->setTransform(shift);
    // The binding is computed before duplicating, so the duplicate has a cached binding to carry
    // over.
    m->getTextureBinding(gTextureShader);
    Texture* t = m->getTextureSlotAt(1)->getTexture();
    // The counts are taken as baselines just before duplicating; the shader count includes the
    // global's own reference.
    const i32 textureRefs = t->getReferenceCount();
    const i32 shaderRefs = gTextureShader->getReferenceCount();

    Material* d = m->createDuplicate();
    EXPECT_EQ(t->getReferenceCount(), textureRefs + 1);
    EXPECT_EQ(gTextureShader->getReferenceCount(), shaderRefs + 1);
    m->release();
    // Once the source is released, the texture count returns to its baseline, so the duplicate
    // holds a reference of its own.
    EXPECT_EQ(t->getReferenceCount(), textureRefs);
    EXPECT_EQ(d->getShader(), gTextureShader);
    EXPECT_EQ(d->getBlendMode(), 3);
    EXPECT_FLOAT_EQ(d->getAlpha(), 0.25f);
    EXPECT_EQ(d->getDiffuseColor(), 0x11223344u);
    EXPECT_EQ(d->getAlphaTest(), 2);
    EXPECT_EQ(d->getAlphaReference(), 9);
    EXPECT_EQ(d->getLightMask(), 7u);
    ASSERT_EQ(d->getNumTextureSlots(), 2);
    EXPECT_EQ(d->getTextureSlotAt(1)->getTexture(), t);
    // Element 12 is where setTranslation put the x shift of 0.5.
    EXPECT_FLOAT_EQ(d->getTextureSlotAt(1)->getTransform().m[12], 0.5f);
    ASSERT_NE(d->getShaderData().findUniform("offset"), nullptr);
    EXPECT_EQ(d->getTextureBinding(gTextureShader)[1], 0);
    d->release();
}

TEST_F(MaterialTest, ABindingAskedOfAShaderStillLoadingIsNotKept) {
    // A shader built with 0 is still loading, with no samplers, so the empty material gets no
    // slots from it.
    ShaderResource* loading = new ShaderResource(0);
    Material* m = Material::CreateEmpty(loading, 0);
    EXPECT_EQ(m->getNumTextureSlots(), 0) << "no samplers yet";
    m->addTextureSlot("color")->setTexture(gNullTexture);
    // With no sampler of usage "color", the slot maps to -1. That result is not kept, so a later
    // call computes the binding again.
    EXPECT_EQ(m->getTextureBinding(loading)[0], -1);
    // The file arrives: the sampler is found now.
    loading->allocateSamplers(1);
    // The 65-byte sampler record holds the name at 0 and the usage at 32; the byte at 64 is left
    // as the record needs it.
    unsigned char record[65] = {};
    std::strcpy(reinterpret_cast<char*>(record), "sColorMap");
    std::strcpy(reinterpret_cast<char*>(record + 32), "color");
    record[64] = 0xFF;
    loading->samplers[0].initFromData(record);
    loading->doneLoading();
    // After doneLoading, the same call finds the "color" sampler at index 0.
    EXPECT_EQ(m->getTextureBinding(loading)[0], 0);
    m->release();
    loading->release();
}

TEST_F(MaterialTest, SceneSamplersDrawTheScenesTextureWhenOneIsSetAndSlotsSendTheirMatrices) {
    // Scene2 is given texture-matrix index 1, and "color" has none.
    ShaderResource* shader = ShaderWithSamplers({"color", "scene2"}, {-1, 1});
    Material* m = Material::CreateEmpty(shader, 0);
    TextureResource* own = rendertest::MakeTexture(4, 4);
    TextureResource* scene = rendertest::MakeTexture(8, 8);
    Texture* ownTexture = Texture::LoadFromResource(own, 0);
    Texture* sceneTexture = Texture::LoadFromResource(scene, 0);
    m->getTextureSlotWithUsage("scene2")->setTexture(ownTexture);
    TransformMatrix shift;
    shift.setTranslation(Vector3(0.0f, 0.25f, 0.0f));
    m->getTextureSlotWithUsage("scene2")->setTransform(shift);
    ShaderBinding* binding = m->getShaderBinding(nullptr, gTextureVertexFormat);
    // The scene2 sampler sits at location 1, which is the location Bound reads below.
    ASSERT_EQ(binding->getSamplerLocation(1), 1);

    m->bind(binding);
    EXPECT_EQ(Bound(1), own) << "no scene: the slot's own texture";
    // Element 13 is where setTranslation put the y shift of 0.25, copied into matrix slot 1.
    EXPECT_FLOAT_EQ(device->texCoordMatrices[1].m[13], 0.25f) << "the sampler's matrix index takes the slot's transform";

    RenderScene renderScene;
    renderScene.setSceneTexture(2, sceneTexture);
    // The scene is a local variable, so the global is cleared again before the scene goes out of
    // scope.
    gRenderScene = &renderScene;
    m->bind(binding);
    EXPECT_EQ(Bound(1), scene) << "the scene's texture 2 in place of the slot's";
    // Removing scene texture 2 brings back the slot's own texture.
    renderScene.setSceneTexture(2, nullptr);
    m->bind(binding);
    EXPECT_EQ(Bound(1), own);
    gRenderScene = nullptr;

    device->clearResources();
    m->release();
    // The textures are released before the resources they were loaded from.
    ownTexture->release();
    sceneTexture->release();
    own->release();
    scene->release();
    shader->release();
}

TEST_F(MaterialTest, AShaderPathGivesAnEmptyMaterialUntilTheShaderLoads) {
    // The material is created from a path with blend mode 2. The shader may or may not be loaded
    // yet, which is why the checks just below are conditional.
    Material* m = Material::CreateEmpty("Shaders/bloom.qzshader", 2);
    ShaderResource* shader = m->getShader();
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(m->getBlendMode(), 2);
    if (!shader->isLoaded()) {
        EXPECT_EQ(m->getNumTextureSlots(), 0) << "no samplers yet";
        EXPECT_FALSE(m->isFullyLoaded());
    }
    Resource_Sync();
    EXPECT_TRUE(shader->isLoaded());
    // Once loading ends, only the material's reference remains on the shader.
    EXPECT_EQ(shader->getReferenceCount(), 1) << "the material holds the only reference";
    TextureSlot* slot = m->addTextureSlot("color");
    ASSERT_NE(slot, nullptr);
    Texture* t = Texture::LoadFromFile(kTextureFile);
    slot->setTexture(t);
    // The slot now keeps the texture alive, so the local reference is dropped.
    t->release();
    // The second sync lets the texture load finish; isFullyLoaded needs both the shader and the
    // texture.
    Resource_Sync();
    EXPECT_TRUE(m->isFullyLoaded());
    m->release();

    // A path that is not a shader falls back to the invalid shader.
    ShaderResource* invalid = rendertest::MakeStandardShader();
    // The invalid shader global is set only for this check and cleared before its shader is
    // released.
    gInvalidShader = invalid;
    Material* wrong = Material::CreateEmpty(kTextureFile, 0);
    EXPECT_EQ(wrong->getShader(), invalid);
    EXPECT_EQ(std::string(gLogManager->getLastLog()), std::string("material: ") + kTextureFile + " is not a shader file");
    wrong->release();
    gInvalidShader = nullptr;
    invalid->release();
    // The final sync lets any load still pending finish before TearDown ends the resource system.
    Resource_Sync();
}
