// Model files written by the tests and the model fuzz target (no test framework
// here, so both can use it).
//
// The test model ("testmodel"):
//   section 0: one skinned mesh (position, normal, four byte blend indices,
//              four float blend weights; 44 bytes a vertex), four vertices, six
//              16-bit indices, joint palette 3, 7;
//   section 1: one rigid mesh (position, normal, uv; 32 bytes a vertex), three
//              vertices, three 32-bit indices, no palette;
//   a skeleton of eight joints: joint j bound at (j, 0, 0); joints 0-3 move
//              section 0, joints 4-7 section 1; joint 2's sphere has centre
//              (3, 4, 0) and radius 1, the others centre 0 and radius 0.5;
//   an edge mesh: the tetrahedron (0,0,0), (1,0,0), (0,1,0), (0,0,1) with four
//              outward faces and six edges, its edge records last in the file.
// Given a shader name, the model has one material record of that shader (red
// diffuse colour, no face culling, a "color" slot naming no file and a shader
// vector "tint"), which section 0 uses; section 1 always uses the null material.
#pragma once

#include <cstring>
#include <vector>

#include "brisvel/model/EdgeMesh.h"
#include "brisvel/model/ModelResource.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/VertexDeclaration.h"

namespace modeltest {

using namespace brisvel;

class Writer {
public:
    // Room for `size` bytes at a 4-aligned offset.
    u32 alloc(size_t size) {
        size_t at = (bytes.size() + 3) & ~size_t(3);
        bytes.resize(at + size, 0);
        return u32(at);
    }
    template <class T>
    void put(u32 at, const T& value) {
        std::memcpy(&bytes[at], &value, sizeof value);
    }
    template <class T>
    T get(u32 at) const {
        T value;
        std::memcpy(&value, &bytes[at], sizeof value);
        return value;
    }
    template <class T>
    u32 add(const std::vector<T>& values) {
        u32 at = alloc(sizeof(T) * values.size());
        if (!values.empty()) std::memcpy(&bytes[at], values.data(), sizeof(T) * values.size());
        return at;
    }

    std::vector<u8> bytes;
};

// Where the parts of the test model lie.
struct Layout {
    u32 header, materials = 0, sections, mesh0, mesh1, vertices0, indices0, palette0, vertices1, indices1, skeleton, joints,
        edgeMesh, edgeVertices, edgeIndices, edgeNormals, edges;
};

struct SkinnedVertex {
    f32 position[3];
    f32 normal[3];
    u8 indices[4];
    f32 weights[4];
};
static_assert(sizeof(SkinnedVertex) == 44, "skinned test vertices are 44 bytes");

struct EdgeVertex {
    f32 position[3];
    f32 normal[3];
};

inline VertexComponentData Component(int index, int type, int count, int offset) {
    return VertexComponentData{i8(index), i8(type), i8(count), i8(offset)};
}

inline const std::vector<SkinnedVertex>& SkinnedVertices() {
    static const std::vector<SkinnedVertex> v = {
        {{0, 0, 0}, {0, 0, 1}, {0, 0, 0, 0}, {1, 0, 0, 0}},
        {{1, 0, 0}, {0, 1, 0}, {1, 2, 0, 0}, {0.5f, 0.5f, 0, 0}},
        {{0, 1, 0}, {1, 0, 0}, {9, 0, 0, 0}, {1, 0, 0, 0}},
        {{1, 1, 0}, {0, 0, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    return v;
}

// The tetrahedron of the edge mesh.
inline std::vector<EdgeVertex> TetraVertices() {
    return {{{0, 0, 0}, {-1, -1, -1}}, {{1, 0, 0}, {1, 0, 0}}, {{0, 1, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 0, 1}}};
}
inline std::vector<u16> TetraFaces() { return {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3}; }
inline std::vector<f32> TetraNormals() {
    const f32 s = 0.57735026f;
    return {0, 0, -1, 0, -1, 0, -1, 0, 0, s, s, s};
}
inline std::vector<EdgeData> TetraEdges() {
    return {{0, 1, 0, 1}, {0, 2, 0, 2}, {0, 3, 1, 2}, {1, 2, 0, 3}, {1, 3, 1, 3}, {2, 3, 2, 3}};
}

// Writes the test model at the end of `w`; its offsets count from w's first
// byte, so a scene file can embed it after its own records.
inline void WriteTestModel(Writer& w, Layout* layout = nullptr, const char* shaderName = nullptr) {
    Layout l;
    l.header = w.alloc(sizeof(ModelData));
    if (shaderName) {
        l.materials = w.alloc(sizeof(MaterialData));
        u32 slot = w.alloc(sizeof(TextureSlotData));
        u32 vector = w.alloc(sizeof(ShaderVectorData));
        MaterialData m;
        std::memset(&m, 0, sizeof m);
        std::strncpy(m.shaderName, shaderName, sizeof m.shaderName - 1);
        m.ambient = 0xFFFFFFFFu;
        m.diffuse = 0xFFFF0000u;
        m.specular = 0xFFFFFFFFu;
        m.specularPower = 8.0f;
        m.faceCulling = 0;
        m.sceneMask = m.lightMask = 0xFFFFFFFFu;
        m.textureSlotOffset = slot;
        m.numTextureSlots = 1;
        m.shaderVectorOffset = vector;
        m.numShaderVectors = 1;
        w.put(l.materials, m);
        TextureSlotData t;
        std::memset(&t, 0, sizeof t);
        std::strcpy(t.usage, "color");
        w.put(slot, t);
        ShaderVectorData v;
        std::memset(&v, 0, sizeof v);
        std::strcpy(v.name, "tint");
        v.x = 0.25f;
        w.put(vector, v);
    }
    l.sections = w.alloc(2 * sizeof(ModelSectionData));
    l.mesh0 = w.alloc(sizeof(TriangleMeshData));
    l.mesh1 = w.alloc(sizeof(TriangleMeshData));
    l.vertices0 = w.add(SkinnedVertices());
    l.indices0 = w.add(std::vector<u16>{0, 1, 2, 0, 2, 3});
    l.palette0 = w.add(std::vector<u16>{3, 7});
    l.vertices1 = w.add(std::vector<NormalVertex>{{0, 0, 0, 0, 0, 1, 0, 0}, {1, 0, 0, 0, 0, 1, 1, 0}, {0, 1, 0, 0, 0, 1, 0, 1}});
    l.indices1 = w.add(std::vector<u32>{0, 1, 2});
    l.skeleton = w.alloc(sizeof(SkeletonData));
    l.joints = w.alloc(8 * sizeof(JointData));
    l.edgeMesh = w.alloc(sizeof(EdgeMeshData));
    l.edgeVertices = w.add(TetraVertices());
    l.edgeIndices = w.add(TetraFaces());
    l.edgeNormals = w.add(TetraNormals());
    l.edges = w.add(TetraEdges());

    ModelData header;
    std::memset(&header, 0, sizeof header);
    header.version = 42;
    std::strcpy(header.name, "testmodel");
    header.sectionsOffset = l.sections;
    header.numSections = 2;
    header.materialsOffset = l.materials;
    header.numMaterials = shaderName ? 1 : 0;
    header.edgeMeshOffset = l.edgeMesh;
    header.skeletonOffset = l.skeleton;
    header.sphere = SphereData{0, 0, 0, 3};
    const f32 lo[3] = {-1, -1, -1}, hi[3] = {2, 2, 2};
    std::memcpy(header.boxMin, lo, sizeof lo);
    std::memcpy(header.boxMax, hi, sizeof hi);
    w.put(l.header, header);

    const u32 meshes[2] = {l.mesh0, l.mesh1};
    const SphereData spheres[2] = {{0, 0, 0, 2}, {5, 0, 0, 1}};
    for (int s = 0; s < 2; ++s) {
        ModelSectionData section;
        std::memset(&section, 0, sizeof section);
        section.meshesOffset = meshes[s];
        section.numMeshes = 1;
        section.materialIndex = s == 0 && shaderName ? 0 : 0xFFFFFFFFu;
        section.sphere = spheres[s];
        w.put(l.sections + u32(s) * sizeof(ModelSectionData), section);
    }

    TriangleMeshData m0;
    std::memset(&m0, 0, sizeof m0);
    m0.vertices.components[0] = Component(0, 7, 3, 0);
    m0.vertices.components[1] = Component(1, 7, 3, 12);
    m0.vertices.components[2] = Component(8, 2, 4, 24);
    m0.vertices.components[3] = Component(9, 7, 4, 28);
    m0.vertices.numComponents = 4;
    m0.vertices.verticesOffset = l.vertices0;
    m0.vertices.numVertices = 4;
    m0.vertices.bytesPerVertex = 44;
    m0.vertices.positionScale = 1.0f;
    m0.vertices.texCoordScale = 1.0f;
    m0.faces.indicesOffset = l.indices0;
    m0.faces.numIndices = 6;
    m0.faces.indexDataType = 4;
    m0.faces.primitiveType = 2;
    m0.sphere = SphereData{0.5f, 0.5f, 0, 1};
    const f32 mlo[3] = {0, 0, 0}, mhi[3] = {1, 1, 0};
    std::memcpy(m0.boxMin, mlo, sizeof mlo);
    std::memcpy(m0.boxMax, mhi, sizeof mhi);
    m0.paletteOffset = l.palette0;
    m0.numPaletteEntries = 2;
    w.put(l.mesh0, m0);

    TriangleMeshData m1;
    std::memset(&m1, 0, sizeof m1);
    m1.vertices.components[0] = Component(0, 7, 3, 0);
    m1.vertices.components[1] = Component(1, 7, 3, 12);
    m1.vertices.components[2] = Component(4, 7, 2, 24);
    m1.vertices.numComponents = 3;
    m1.vertices.verticesOffset = l.vertices1;
    m1.vertices.numVertices = 3;
    m1.vertices.bytesPerVertex = 32;
    m1.vertices.positionScale = 1.0f;
    m1.vertices.texCoordScale = 1.0f;
    m1.faces.indicesOffset = l.indices1;
    m1.faces.numIndices = 3;
    m1.faces.indexDataType = 6;
    m1.faces.primitiveType = 2;
    m1.sphere = SphereData{5, 0, 0, 1};
    w.put(l.mesh1, m1);

    w.put(l.skeleton, SkeletonData{l.joints, 8});
    for (int j = 0; j < 8; ++j) {
        JointData joint;
        std::memset(&joint, 0, sizeof joint);
        joint.bind = TransformData{{f32(j), 0, 0}, {0, 0, 0, 1}, {1, 1, 1}};
        joint.sphere = j == 2 ? SphereData{3, 4, 0, 1} : SphereData{0, 0, 0, 0.5f};
        const f32 first[3] = {f32(j), 1, 2}, second[3] = {f32(-j), -1, -2};
        std::memcpy(joint.first, first, sizeof first);
        std::memcpy(joint.second, second, sizeof second);
        joint.sections[0] = j < 4 ? 1 : 2;
        w.put(l.joints + u32(j) * sizeof(JointData), joint);
    }

    EdgeMeshData edge;
    std::memset(&edge, 0, sizeof edge);
    edge.vertices.components[0] = Component(0, 7, 3, 0);
    edge.vertices.components[1] = Component(1, 7, 3, 12);
    edge.vertices.numComponents = 2;
    edge.vertices.verticesOffset = l.edgeVertices;
    edge.vertices.numVertices = 4;
    edge.vertices.bytesPerVertex = 24;
    edge.faces.indicesOffset = l.edgeIndices;
    edge.faces.numIndices = 12;
    edge.faces.faceNormalsOffset = l.edgeNormals;
    edge.faces.numFaces = 4;
    edge.edgesOffset = l.edges;
    edge.numEdges = 6;
    w.put(l.edgeMesh, edge);

    if (layout) *layout = l;
}

inline Writer BuildTestModel(Layout* layout = nullptr, const char* shaderName = nullptr) {
    Writer w;
    WriteTestModel(w, layout, shaderName);
    return w;
}

}  // namespace modeltest
