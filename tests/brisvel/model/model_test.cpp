// Model files: a file written here loads with its sections, meshes, skeleton and
// edge mesh as written, through the resource road and embedded in other data;
// malformed tables are refused before anything is built.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ModelTestUtil.h"
#include "TestSupport.h"
#include "brisvel/file/Data.h"
#include "brisvel/model/RenderModel.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/resource/ResourceDatabase.h"
#include "brisvel/resource/ResourceTestData.h"
#include "brisvel/render/shader_file.h"
#include "brisvel/render/Shader.h"

using namespace brisvel;
using namespace modeltest;

namespace {

// ModelLoad adds nothing to ModelFixture; the separate name only groups the file-level tests apart
// from the resource-system ones below.
class ModelLoad : public ModelFixture {};

// Transforms a point by a 4x4 matrix stored column by column, with the translation in m[12..14],
// and ignores the projective row; for example, a matrix that only translates by (tx, ty, tz) maps
// p to p + (tx, ty, tz).
Vector3 Apply(const Matrix& m, const Vector3& p) {
    return Vector3(p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12], p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13],
                   p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14]);
}

}  // namespace

TEST_F(ModelLoad, AWrittenModelLoadsAsWritten) {
    Layout l;
    Writer file = BuildTestModel(&l);
    // The written bytes must pass the check on their own, at offset 0 and with no reason wanted,
    // before Load builds anything from them.
    ASSERT_TRUE(ModelResource::CheckData(file.bytes.data(), u32(file.bytes.size()), 0, nullptr));
    ModelResource* model = Load(file.bytes);
    ASSERT_TRUE(model->isLoaded());

    // Built without a shader name, the test model carries no material records, so there are none
    // to count.
    EXPECT_EQ(model->getNumMaterials(), 0);
    EXPECT_EQ(model->getSphere().radius, 3.0f);
    EXPECT_EQ(model->getBox().minimum, Vector3(-1, -1, -1));
    EXPECT_EQ(model->getBox().maximum, Vector3(2, 2, 2));
    ASSERT_EQ(model->getNumSections(), 2);

    // Section 0: the skinned mesh.
    const ModelResource::Section& s0 = model->getSection(0);
    EXPECT_EQ(s0.material, Model_GetNullMaterial()) << "index 0xFFFFFFFF draws with the null material";
    EXPECT_EQ(s0.sphere.radius, 2.0f);
    ASSERT_EQ(s0.numMeshes, 1);
    const ModelResource::Mesh& m0 = s0.meshes[0];
    ASSERT_NE(m0.renderMesh, nullptr);
    ASSERT_EQ(m0.renderMesh->getMeshType(), kRenderMeshCustom);
    // The cast is only sound because the mesh type was asserted to be custom on the line above.
    VertexBuffer* vb = static_cast<CustomRenderMesh*>(m0.renderMesh)->getVertexBuffer();
    ASSERT_NE(vb, nullptr);
    EXPECT_EQ(vb->getNumVertices(), 4);
    EXPECT_TRUE(vb->hasIndices());
    // The declaration reports 4 components and a 44-byte stride, which is the stride the byte
    // comparison below relies on.
    EXPECT_EQ(vb->getDeclaration()->getStride(), 44);
    EXPECT_EQ(vb->getDeclaration()->getNumIndices(), 4);
    ASSERT_NE(m0.renderMesh->getIndexBuffer(), nullptr);
    EXPECT_EQ(m0.renderMesh->getIndexBuffer()->getNumIndices(), 6);
    EXPECT_EQ(m0.renderMesh->getIndexBuffer()->getDataType(), kDataTypeIndex16);
    EXPECT_EQ(m0.renderMesh->getPrimitiveType(), kPrimitiveIndexedTriangles);
    // The vertex bytes reached the device buffer as stored.
    const u8* stored = static_cast<const u8*>(vb->lock(kAccessRead));
    ASSERT_NE(stored, nullptr);
    // 4 vertices times the 44-byte stride is 176 bytes, compared directly against the bytes at the
    // layout's first vertex offset, so no conversion may touch vertex data on upload.
    EXPECT_EQ(std::memcmp(stored, &file.bytes[l.vertices0], 4 * 44), 0);
    vb->unlock();
    ASSERT_EQ(m0.palette.count, 2) << "u16 entries become i32";
    EXPECT_EQ(m0.palette[0], 3);
    EXPECT_EQ(m0.palette[1], 7);
    EXPECT_EQ(m0.sphere.centre, Vector3(0.5f, 0.5f, 0));
    EXPECT_EQ(m0.box.maximum, Vector3(1, 1, 0));

    // Section 1: the rigid mesh with 32-bit indices.
    const ModelResource::Mesh& m1 = model->getSection(1).meshes[0];
    VertexBuffer* vb1 = static_cast<CustomRenderMesh*>(m1.renderMesh)->getVertexBuffer();
    // Section 1 is rigid: a plain normal vertex type with no per-vertex joint indices and no
    // palette, in contrast to section 0.
    EXPECT_EQ(vb1->getVertexType(), kVertexTypeNormal);
    EXPECT_FALSE(vb1->hasIndices());
    EXPECT_EQ(m1.renderMesh->getIndexBuffer()->getDataType(), kDataTypeIndex32);
    EXPECT_EQ(m1.palette.count, 0);

    // The skeleton.
    ASSERT_NE(model->getSkeleton(), nullptr);
    ASSERT_EQ(model->getNumJoints(), 8);
    for (int j = 0; j < 8; ++j) {
        const ModelResource::Joint& joint = model->getJoint(j);
        // Joint j is bound at (j, 0, 0), so its inverse bind must carry that point back to the
        // origin; for j = 3, (3, 0, 0) should map to within 1e-5 of (0, 0, 0).
        Vector3 origin = Apply(joint.inverseBind, Vector3(f32(j), 0, 0));
        EXPECT_NEAR(Vector3_Length(origin), 0.0f, 1e-5f) << "the inverse bind matrix undoes joint " << j << "'s bind";
        EXPECT_EQ(joint.first, Vector3(f32(j), 1, 2));
        EXPECT_EQ(joint.second, Vector3(f32(-j), -1, -2));
        // Joints 0 to 3 mark only section 0 and joints 4 to 7 only section 1; the count check
        // below rules out any joint marking both sections.
        EXPECT_EQ(joint.sections.isSet(0), j < 4);
        EXPECT_EQ(joint.sections.isSet(1), j >= 4);
        EXPECT_EQ(joint.sections.getNumSet(), 1u);
    }
    // The reach is the distance to the centre plus the radius: |(3, 4, 0)| = 5, and 5 + 1 = 6.
    EXPECT_FLOAT_EQ(model->getJoint(2).reach, 6.0f) << "centre (3, 4, 0), radius 1";
    EXPECT_FLOAT_EQ(model->getJoint(0).reach, 0.5f);

    // The edge mesh.
    EdgeMesh* edges = model->getEdgeMesh();
    ASSERT_NE(edges, nullptr);
    ASSERT_EQ(edges->getNumVertices(), 4);
    ASSERT_EQ(edges->getNumFaces(), 4);
    ASSERT_EQ(edges->getNumEdges(), 6);
    // The edge-mesh tables are compared field by field against the same tetrahedron helpers that
    // wrote them: 4 vertices, 4 faces and 6 edges.
    std::vector<EdgeVertex> tetra = TetraVertices();
    for (int v = 0; v < 4; ++v)
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(edges->getVertex(v).position[k], tetra[size_t(v)].position[k]);
            EXPECT_EQ(edges->getVertex(v).normal[k], tetra[size_t(v)].normal[k]);
        }
    std::vector<u16> faces = TetraFaces();
    std::vector<f32> normals = TetraNormals();
    for (int f = 0; f < 4; ++f)
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(edges->getFaceIndices(f)[k], faces[size_t(3 * f + k)]);
            EXPECT_EQ(edges->getFaceNormal(f)[k], normals[size_t(3 * f + k)]);
        }
    std::vector<EdgeData> written = TetraEdges();
    // Each edge record is 8 bytes, four 16-bit indices, so a byte comparison checks all of its
    // vertex and face indices at once.
    for (int e = 0; e < 6; ++e) EXPECT_EQ(std::memcmp(&edges->getEdge(e), &written[size_t(e)], 8), 0);

    RenderModel* drawable = RenderModel::CreateFromResource(model);
    EXPECT_EQ(drawable->getNumSections(), 2);
    // Section 0 alone has 4 vertices and 6 indices (2 triangles), so the totals of 7 and 3 also
    // include the rigid mesh of section 1.
    EXPECT_EQ(drawable->getNumVerts(), 7);
    EXPECT_EQ(drawable->getNumTris(), 3);
    // The drawable hands out the resource's own edge mesh pointer, so it must not outlive the
    // resource that owns it.
    EXPECT_EQ(drawable->getEdgeMesh(), edges);
    // The drawable is deleted before the resource is released, because it points into the
    // resource's sections.
    delete drawable;
    model->release();
}

TEST_F(ModelLoad, WithoutSkeletonOrEdgeMeshBothAreNull) {
    Layout l;
    Writer file = BuildTestModel(&l);
    ModelData header = file.get<ModelData>(l.header);
    // The header is copied out, patched and written back; an offset of 0 marks the skeleton and
    // the edge mesh as absent.
    header.skeletonOffset = 0;
    header.edgeMeshOffset = 0;
    file.put(l.header, header);
    // Without a skeleton a palette cannot be checked against one and is kept as it is.
    ModelResource* model = Load(file.bytes);
    ASSERT_TRUE(model->isLoaded());
    EXPECT_EQ(model->getSkeleton(), nullptr);
    EXPECT_EQ(model->getNumJoints(), 0);
    EXPECT_EQ(model->getEdgeMesh(), nullptr);
    // The palette still names joints 3 and 7 although no joints exist, since there is nothing to
    // check it against.
    EXPECT_EQ(model->getSection(0).meshes[0].palette.count, 2);
    model->release();
}

TEST_F(ModelLoad, AnotherVersionStopsTheProgram) {
    Writer file = BuildTestModel();
    // Overwrites the u32 at offset 4 with 41, which the panic message below shows is compared
    // against 42.
    file.put<u32>(4, 41);
    const char* reason = nullptr;
    EXPECT_FALSE(ModelResource::CheckData(file.bytes.data(), u32(file.bytes.size()), 0, &reason));
    EXPECT_STREQ(reason, "version mismatch");
    std::string message;
    // Id 0 makes an empty model that is not registered under any file, so initFromData can be
    // called on it directly.
    ModelResource* model = static_cast<ModelResource*>(ModelResource::CreateEmpty(0));
    // initFromData runs without CheckData in front of it, so a version mismatch there panics
    // instead of being refused; CatchPanic traps that panic and keeps its text.
    EXPECT_TRUE(testsupport::CatchPanic(
        [&] { model->initFromData(reinterpret_cast<const ModelData*>(file.bytes.data()), file.bytes.data(), u32(file.bytes.size())); },
        &message));
    EXPECT_NE(message.find("ModelResource: version mismatch (41 != 42)"), std::string::npos) << message;
    model->release();
}

// ---------------------------------------------------------------------------
// Malformed files

namespace {

// Each case pairs a name for SCOPED_TRACE with a patch applied to a freshly built valid file,
// using that file's layout to find the fields.
struct Malformation {
    const char* name;
    std::function<void(Writer*, const Layout&)> apply;
};

// The explicit T fixes how many bytes are written: Patch<i32> writes four and Patch<u16> writes
// two, so a patch to a 16-bit field leaves the bytes after it unchanged.
template <class T>
void Patch(Writer* w, u32 at, T value) {
    w->put(at, value);
}

// Byte offset in the file of a field of the first mesh record.
u32 MeshField(const Layout& l, size_t field) { return l.mesh0 + u32(field); }

std::vector<Malformation> Malformations() {
    // An offset this close to 2^32 makes offset plus size wrap; for example, 0xFFFFFFF0 + 16 gives
    // 0 in 32 bits, so a bounds test done by plain u32 addition would pass it.
    const u32 end = 0xFFFFFFF0u;
    return {
        {"header past the end", [](Writer* w, const Layout&) { w->bytes.resize(100); }},
        {"unterminated name", [](Writer* w, const Layout&) { std::memset(&w->bytes[12], 'x', 32); }},
        {"huge section count", [](Writer* w, const Layout&) { Patch<i32>(w, 48, 0x7FFFFFFF); }},
        {"negative section count", [](Writer* w, const Layout&) { Patch<i32>(w, 48, -1); }},
        {"sections past the end", [](Writer* w, const Layout&) { Patch<u32>(w, 44, u32(w->bytes.size()) - 60); }},
        {"sections offset wraps", [=](Writer* w, const Layout&) { Patch<u32>(w, 44, end); }},
        {"huge material count", [](Writer* w, const Layout&) { Patch<i32>(w, 56, 0x01000000); }},
        {"material index past the materials",
         [](Writer* w, const Layout& l) { Patch<u32>(w, l.sections + offsetof(ModelSectionData, materialIndex), 1); }},
        {"materials not 4-aligned", [](Writer* w, const Layout& l) { Patch<u32>(w, 52, l.materials + 2); }},
        {"material of an unknown blend mode",
         [](Writer* w, const Layout& l) { w->bytes[l.materials + offsetof(MaterialData, blendMode)] = 9; }},
        {"material of an unknown face culling",
         [](Writer* w, const Layout& l) { w->bytes[l.materials + offsetof(MaterialData, faceCulling)] = 3; }},
        {"material naming no shader file",
         [](Writer* w, const Layout& l) { std::memcpy(&w->bytes[l.materials + 12], "lit.qzmodel", 12); }},
        {"material naming an absolute path",
         [](Writer* w, const Layout& l) { std::memcpy(&w->bytes[l.materials + 12], "/lit.qzshader", 14); }},
        {"material shader name unterminated",
         [](Writer* w, const Layout& l) { std::memset(&w->bytes[l.materials + 12], 'a', 64); }},
        {"material texture slots past the end",
         [](Writer* w, const Layout& l) {
             // The start stays inside the file and only the extent of the slots runs past its end,
             // so it is the extent that must be checked.
             Patch<u32>(w, l.materials + offsetof(MaterialData, textureSlotOffset), u32(w->bytes.size()) - 95);
         }},
        {"material shader vectors past the end",
         [](Writer* w, const Layout& l) { Patch<i32>(w, l.materials + offsetof(MaterialData, numShaderVectors), 0x7FFFFFFF); }},
        {"huge mesh count",
         [](Writer* w, const Layout& l) { Patch<i32>(w, l.sections + offsetof(ModelSectionData, numMeshes), 0x40000000); }},
        {"meshes past the end",
         [](Writer* w, const Layout& l) { Patch<u32>(w, l.sections + offsetof(ModelSectionData, meshesOffset), u32(w->bytes.size())); }},
        {"vertex bytes past the end",
         [](Writer* w, const Layout& l) {
             Patch<u32>(w, MeshField(l, offsetof(TriangleMeshData, vertices) + offsetof(VertexData, verticesOffset)),
                        u32(w->bytes.size()) - 100);
         }},
        {"huge vertex count",
         [](Writer* w, const Layout& l) {
             // A count of 0x7FFFFFFF times the 44-byte stride exceeds 2^32, so a size computed in
             // 32 bits would wrap to a small value.
             Patch<i32>(w, MeshField(l, offsetof(TriangleMeshData, vertices) + offsetof(VertexData, numVertices)), 0x7FFFFFFF);
         }},
        {"invalid component data type", [](Writer* w, const Layout& l) { w->bytes[l.mesh0 + 1] = 8; }},
        {"component count of 9",
         [](Writer* w, const Layout& l) {
             Patch<i32>(w, MeshField(l, offsetof(TriangleMeshData, vertices) + offsetof(VertexData, numComponents)), 9);
         }},
        {"indices past the end",
         [](Writer* w, const Layout& l) {
             Patch<u32>(w, MeshField(l, offsetof(TriangleMeshData, faces) + offsetof(FaceData, indicesOffset)),
                        u32(w->bytes.size()) - 4);
         }},
        {"huge index count",
         [](Writer* w, const Layout& l) {
             Patch<i32>(w, MeshField(l, offsetof(TriangleMeshData, faces) + offsetof(FaceData, numIndices)), 0x7FFFFFFF);
         }},
        {"index names a missing vertex", [](Writer* w, const Layout& l) { Patch<u16>(w, l.indices0 + 4, 4); }},
        {"invalid index type",
         [](Writer* w, const Layout& l) {
             // Both index type and primitive type are single bytes, so they are set directly
             // rather than through Patch.
             w->bytes[MeshField(l, offsetof(TriangleMeshData, faces) + offsetof(FaceData, indexDataType))] = 5;
         }},
        {"unknown primitive type",
         [](Writer* w, const Layout& l) {
             w->bytes[MeshField(l, offsetof(TriangleMeshData, faces) + offsetof(FaceData, primitiveType))] = 9;
         }},
        {"palette past the end",
         [](Writer* w, const Layout& l) {
             Patch<u32>(w, MeshField(l, offsetof(TriangleMeshData, paletteOffset)), u32(w->bytes.size()) - 2);
         }},
        {"huge palette count",
         [](Writer* w, const Layout& l) { Patch<i32>(w, MeshField(l, offsetof(TriangleMeshData, numPaletteEntries)), 0x7FFFFFFF); }},
        {"palette names a missing joint", [](Writer* w, const Layout& l) { Patch<u16>(w, l.palette0 + 2, 8); }},
        {"skeleton past the end", [](Writer* w, const Layout&) { Patch<u32>(w, 68, u32(w->bytes.size()) - 4); }},
        {"huge joint count", [](Writer* w, const Layout& l) { Patch<i32>(w, l.skeleton + 4, 0x7FFFFFFF); }},
        {"joints past the end", [](Writer* w, const Layout& l) { Patch<u32>(w, l.skeleton, u32(w->bytes.size()) - 144); }},
        {"edge mesh past the end", [](Writer* w, const Layout&) { Patch<u32>(w, 60, u32(w->bytes.size()) - 91); }},
        {"edge mesh without float normals", [](Writer* w, const Layout& l) { w->bytes[l.edgeMesh + 5] = 2; }},
        {"edge-mesh stride shorter than its normal",
         [](Writer* w, const Layout& l) { Patch<i32>(w, l.edgeMesh + offsetof(VertexData, bytesPerVertex), 0); }},
        {"edge-mesh vertices past the end",
         [](Writer* w, const Layout& l) { Patch<i32>(w, l.edgeMesh + offsetof(VertexData, numVertices), 0x10000000); }},
        {"edge-mesh faces without their indices",
         [](Writer* w, const Layout& l) { Patch<i32>(w, l.edgeMesh + 64 + offsetof(FaceData, numIndices), 9); }},
        {"edge-mesh face normals past the end",
         [](Writer* w, const Layout& l) { Patch<i32>(w, l.edgeMesh + 64 + offsetof(FaceData, numFaces), 0x01000000); }},
        {"edge-mesh face names a missing vertex", [](Writer* w, const Layout& l) { Patch<u16>(w, l.edgeIndices + 2, 4); }},
        {"huge edge count",
         [](Writer* w, const Layout& l) { Patch<i32>(w, l.edgeMesh + offsetof(EdgeMeshData, numEdges), 0x7FFFFFFF); }},
        {"edges past the end",
         [=](Writer* w, const Layout& l) { Patch<u32>(w, l.edgeMesh + offsetof(EdgeMeshData, edgesOffset), end); }},
        {"edge names a missing vertex", [](Writer* w, const Layout& l) { Patch<i16>(w, l.edges + 2, 4); }},
        {"edge names a negative vertex", [](Writer* w, const Layout& l) { Patch<i16>(w, l.edges, -1); }},
        {"edge names a missing face", [](Writer* w, const Layout& l) { Patch<i16>(w, l.edges + 6, 4); }},
        {"edge without a first face", [](Writer* w, const Layout& l) { Patch<i16>(w, l.edges + 4, -1); }},
    };
}

}  // namespace

// The untouched file must pass first, so that every refusal in the loop comes from its own patch.
TEST_F(ModelLoad, MalformedTablesAreRefused) {
    Layout good;
    // Naming a shader file adds a material record, which the material cases need to patch.
    Writer valid = BuildTestModel(&good, "lit.qzshader");
    ASSERT_TRUE(ModelResource::CheckData(valid.bytes.data(), u32(valid.bytes.size()), 0, nullptr));
    for (const Malformation& bad : Malformations()) {
        SCOPED_TRACE(bad.name);
        Layout l;
        // A fresh file and layout for each case keeps one patch from leaking into the next.
        Writer file = BuildTestModel(&l, "lit.qzshader");
        bad.apply(&file, l);
        const char* reason = nullptr;
        EXPECT_FALSE(ModelResource::CheckData(file.bytes.data(), u32(file.bytes.size()), 0, &reason));
        EXPECT_NE(reason, nullptr);
        // A refused file must leave the resource empty: no sections, no skeleton and no edge mesh,
        // proving nothing was built before the check failed.
        ModelResource* model = Load(file.bytes);
        EXPECT_FALSE(model->isLoaded());
        EXPECT_EQ(model->getNumSections(), 0);
        EXPECT_EQ(model->getSkeleton(), nullptr);
        EXPECT_EQ(model->getEdgeMesh(), nullptr);
        model->release();
    }
}

// Every length from 0 up to one byte short of the full file is tried.
TEST_F(ModelLoad, EveryTruncationIsRefused) {
    Writer file = BuildTestModel(nullptr, "lit.qzshader");
    // The edge records end the file: every shorter copy misses something it names.
    for (size_t size = 0; size < file.bytes.size(); ++size) {
        // The cast to long gives the iterator offset a signed type.
        std::vector<u8> cut(file.bytes.begin(), file.bytes.begin() + long(size));
        ASSERT_FALSE(ModelResource::CheckData(cut.data(), u32(size), 0, nullptr)) << size;
    }
}

TEST_F(ModelLoad, ScrambledFilesLoadSafelyOrAreRefused) {
    // Deterministic byte changes all over the file: whatever passes the check
    // must build and draw its silhouettes without touching memory it does not own.
    Writer original = BuildTestModel();
    // A fixed seed keeps the rounds the same from run to run; the shift drops the low bits of the
    // 32-bit linear congruential step, whose periods are short.
    u32 state = 12345;
    auto next = [&state] { return (state = state * 1103515245u + 12345u) >> 8; };
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<u8> bytes = original.bytes;
        // Each round makes 1 to 4 changes, each one of three kinds: a random byte, 0xFF, or a
        // single bit flipped.
        int changes = 1 + int(next() % 4);
        for (int c = 0; c < changes; ++c) {
            size_t at = next() % bytes.size();
            u32 kind = next() % 3;
            bytes[at] = kind == 0 ? u8(next()) : kind == 1 ? u8(0xFF) : u8(bytes[at] ^ (1u << (next() % 8)));
        }
        if (bytes[4] != 42) bytes[4] = 42;  // another version stops the program by design
        // Only files that pass the check go on to be built; a refused one is dropped and counts
        // for nothing.
        if (!ModelResource::CheckData(bytes.data(), u32(bytes.size()), 0, nullptr)) continue;
        ++accepted;
        ModelResource* model = Load(bytes);
        ASSERT_TRUE(model->isLoaded());
        // The silhouette paths are exercised only when the scrambled file still has an edge mesh.
        if (EdgeMesh* edges = model->getEdgeMesh()) {
            RenderScene scene;
            TransformMatrix camera;
            camera.setTranslation(Vector3(0.3f, 0.2f, 10));
            scene.beginScene(camera);
            EdgeMesh::EdgeChainList chains;
            edges->getSilhouetteChains(&chains, gIdentityMatrix);
            edges->drawSilhouetteEdges(gIdentityMatrix, 0.5f, material);
            // Clears the global scene pointer before the local scene goes out of scope at the end
            // of this block.
            scene.beginScene(camera);  // lets go of the queued meshes
            gRenderScene = nullptr;
        }
        model->release();
    }
    EXPECT_GT(accepted, 100) << "changes to values the check does not bound still load";
}

// ---------------------------------------------------------------------------
// Through the resource system

namespace {

// A resource of another type, to be asked for as a model by mistake.
class PlainResource : public Resource {
public:
    // Resource of type 60, registered for .txt files and also used as the owner of the embedded
    // model.
    explicit PlainResource(unsigned id) : Resource(id) {}
    static Resource* Create(unsigned id) { return new PlainResource(id); }
    // Finishes loading at once without reading the data, so a .txt file loads as this type and
    // never as a model.
    void loadFromData(Data*) override { doneLoading(); }
};

class ModelRoad : public ModelFixture {
protected:
    // Writes a folder holding a valid model, the same model one byte short, a text file and the
    // shader the valid model's material names.
    void SetUp() override {
        ModelFixture::SetUp();
        resourcetest::TocDir root;
        root.files = {"ship.qzmodel", "broken.qzmodel", "notes.txt", "lit.qzshader"};
        folder = resourcetest::MakeDataFolder("models", root);
        // The sampler entry gives the usage "color", which the material test looks up by name.
        shaderfile::File shaderFile = shaderfile::Write(rendertest::FullShaderSource(), {{"texture", "vsTex", "psTex", 1, 1, 0}, {"flat", "vsFlat", "psFlat", 0, 1, 0}}, {{"sColorMap", "color", -1}});
        testsupport::WriteFile(folder + "/lit.qzshader", std::string(shaderFile.bytes.begin(), shaderFile.bytes.end()));
        Writer file = BuildTestModel(nullptr, "lit.qzshader");
        testsupport::WriteFile(folder + "/ship.qzmodel", std::string(file.bytes.begin(), file.bytes.end()));
        // After a one-byte cut the file fails the check, as the truncation test shows for every
        // shorter copy.
        file.bytes.resize(file.bytes.size() - 1);
        testsupport::WriteFile(folder + "/broken.qzmodel", std::string(file.bytes.begin(), file.bytes.end()));
        ResourceConfig config;
        std::strcpy(config.baseDirectory, folder.c_str());
        Resource_Begin(config);
        const char* extensions[] = {"qzmodel"};
        Resource_RegisterType(kResourceTypeModel, ModelResource::CreateEmpty, extensions, 1);
        const char* text[] = {"txt"};
        Resource_RegisterType(ResourceType(60), PlainResource::Create, text, 1);
        const char* shaders[] = {"qzshader"};
        Resource_RegisterType(kResourceTypeShader, ShaderResource::CreateEmpty, shaders, 1);
    }
    void TearDown() override {
        // Waits for outstanding asynchronous loads before the resource system ends.
        Resource_Sync();
        Resource_End();
        ModelFixture::TearDown();
    }
    std::string folder;
};

}  // namespace

TEST_F(ModelRoad, AModelFileLoadsThroughTheResourceSystem) {
    Resource* r = Resource_LoadFromFile("ship.qzmodel");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getType(), kResourceTypeModel);
    ASSERT_TRUE(r->isLoaded());
    ModelResource* model = static_cast<ModelResource*>(r);
    EXPECT_EQ(model->getNumSections(), 2);
    EXPECT_EQ(model->getNumJoints(), 8);
    // The material record became a material of the shader it names.
    ASSERT_EQ(model->getNumMaterials(), 1);
    Material* m = model->getMaterialAt(0);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->getShader(), nullptr);
    EXPECT_STREQ(m->getShader()->getName(), "lit.qzshader");
    // The diffuse colour and face culling come from the material record written into the file.
    EXPECT_EQ(m->getDiffuseColor(), 0xFFFF0000u);
    EXPECT_EQ(m->getFaceCulling(), 0);
    EXPECT_EQ(m->getTextureSlotWithUsage("color")->getTexture(), gNullTexture) << "the slot names no file";
    EXPECT_EQ(model->getSection(0).material, m);
    // Section 1 names no material, so it falls back to the shared null material.
    EXPECT_EQ(model->getSection(1).material, gNullMaterial);
    RenderModel* drawable = RenderModel::CreateFromResource(model);
    EXPECT_EQ(drawable->getSectionAt(0)->getMaterial(), m);
    EXPECT_EQ(m->getReferenceCount(), 2) << "the resource's and the section's";
    delete drawable;
    // Only a lower bound is checked: more than sizeof(ModelResource) plus 72 + 136 + 1056 = 1264
    // bytes.
    EXPECT_GT(model->getMemoryUsage(kMemoryRegionMain), int(sizeof(ModelResource)) + 2 * 36 + 2 * 68 + 8 * 132);
    r->release();
}

TEST_F(ModelRoad, ATruncatedFileIsRefusedAndStaysUnloaded) {
    Resource* r = Resource_LoadFromFile("broken.qzmodel");
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->isLoaded());
    EXPECT_EQ(static_cast<ModelResource*>(r)->getNumSections(), 0);
    EXPECT_FALSE(Resource_IsLoading()) << "a refused file does not keep the loader waiting";
    r->release();
}

TEST_F(ModelRoad, RenderModelsFromFilesAndFromEmbeddedData) {
    // Before its file is read the resource has no sections, and neither has the model.
    RenderModel* early = RenderModel::LoadFromFileAsync("ship.qzmodel");
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->getNumSections(), 0);
    Resource_Sync();
    EXPECT_TRUE(early->getResource()->isLoaded());
    // notes.txt resolves to type 60, not a model, so no RenderModel is made for it.
    EXPECT_EQ(RenderModel::LoadFromFileAsync("notes.txt"), nullptr) << "not a model file";
    delete early;

    // A model embedded in an owner being loaded; when the owner is parsed again
    // the same embedded model is found loaded and shared.
    Writer file = BuildTestModel();
    // A dynamic owner of type 60 whose database entry is what the embedded lookups go through.
    AutoResourceID owner("scene", ResourceType(60), AutoResourceID::kDynamic);
    // Resetting the owner's cursor to 0 makes the next embedded creation behave as if the owner
    // were being parsed again from the start.
    auto parseAgain = [&owner] { Resource_GetDatabase()->getEntryForID(owner)->cursor = 0; };
    const ModelData* header = reinterpret_cast<const ModelData*>(file.bytes.data());
    ModelResource* first = ModelResource::CreateFromData(header, file.bytes.data(), u32(file.bytes.size()));
    ASSERT_NE(first, nullptr);
    parseAgain();
    // The second parse finds the model made by the first one, hands back the same object and takes
    // another reference to it.
    ModelResource* second = ModelResource::CreateFromData(header, file.bytes.data(), u32(file.bytes.size()));
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->getReferenceCount(), 2);
    // The name comes from the header of the embedded data.
    EXPECT_STREQ(first->getName(), "testmodel");
    parseAgain();
    RenderModel* embedded = RenderModel::CreateFromData(header, file.bytes.data(), u32(file.bytes.size()));
    ASSERT_NE(embedded, nullptr);
    EXPECT_EQ(embedded->getResource(), first);
    EXPECT_EQ(embedded->getNumSections(), 2) << "embedded models get their sections too";
    delete embedded;
    // Embedded data that fails the check gives no model.
    EXPECT_EQ(ModelResource::CreateFromData(header, file.bytes.data(), 200), nullptr);
    // first and second are one object holding two references, so both releases are needed.
    second->release();
    first->release();
}
