// Model resources (".qzmodel", resource type 5): a static or skinned 3D model
// ready for drawing. A model holds its materials, its sections (each a set of
// triangle meshes drawn with one material), an optional skeleton whose joints
// carry inverse bind matrices, bounding spheres and the sections they move, an
// optional edge mesh for silhouettes, and bounding volumes at every level.
//
// The file is read in place: every record is found through a u32 offset counted
// from the start of the file data. Before anything is built the whole file is
// checked (CheckData): every offset and count, every nested table and every
// index that the model, its meshes, its edge mesh or its materials use must lie
// inside the file and inside the tables it names. A file that fails the check
// is refused: it is logged and the resource stays empty and not loaded. A file
// of another version stops the program, as every resource reader does.
#pragma once

#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/math/Box.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/math/Sphere.h"
#include "brisvel/math/Transform.h"
#include "brisvel/render/VertexDeclaration.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/util/IndexSet.h"

namespace brisvel {

class Data;
class EdgeMesh;
class Material;
class RenderMesh;

// ---------------------------------------------------------------------------
// File records (little-endian; offsets count from the start of the file data)

// The header (112 bytes).
struct ModelData {
    u32 unused0;
    u32 version;  // 42
    u32 unused1;
    char name[32];  // NUL-terminated; the resource name of embedded models
    u32 sectionsOffset;
    i32 numSections;
    u32 materialsOffset;
    i32 numMaterials;
    u32 edgeMeshOffset;  // 0: none
    u32 unused2;
    u32 skeletonOffset;  // 0: none
    SphereData sphere;
    f32 boxMin[3];
    f32 boxMax[3];
};
static_assert(sizeof(ModelData) == 112, "model headers are 112 bytes");

// A section (60 bytes).
struct ModelSectionData {
    u8 unused[32];
    u32 meshesOffset;
    i32 numMeshes;
    u32 materialIndex;  // 0xFFFFFFFF: the null material
    SphereData sphere;
};
static_assert(sizeof(ModelSectionData) == 60, "section records are 60 bytes");

// A triangle mesh of a section (136 bytes). The face record's last byte is the
// mesh's RenderPrimitiveType.
struct TriangleMeshData {
    VertexData vertices;
    FaceData faces;
    SphereData sphere;
    f32 boxMin[3];
    f32 boxMax[3];
    u32 unused;
    u32 paletteOffset;  // u16 joint indices
    i32 numPaletteEntries;
};
static_assert(sizeof(TriangleMeshData) == 136, "mesh records are 136 bytes");

// The skeleton (8 bytes).
struct SkeletonData {
    u32 jointsOffset;
    i32 numJoints;
};
static_assert(sizeof(SkeletonData) == 8, "skeleton records are 8 bytes");

// A joint (144 bytes): its bind transform, bounding sphere, two vectors kept as
// stored, and the raw bit set of the sections it moves.
struct JointData {
    TransformData bind;
    SphereData sphere;
    f32 first[3];
    f32 second[3];
    u8 sections[64];
};
static_assert(sizeof(JointData) == 144, "joint records are 144 bytes");

// The size of the material records a model file carries (MaterialData, read by
// the material loader).
enum : u32 { kModelMaterialRecordSize = 124 };

// ---------------------------------------------------------------------------

class ModelResource : public Resource {
public:
    enum { kVersion = 42, kJointSectionBits = 512 };

    struct Mesh {
        RenderMesh* renderMesh = nullptr;  // a persistent CustomRenderMesh, counted
        Sphere sphere;
        Box box;
        FlexArray<i32> palette;  // the skeleton joints the blend indices refer to, in order
    };

    struct Section {
        Material* material = nullptr;  // borrowed from the materials, or the null material
        Mesh* meshes = nullptr;        // owned
        i32 numMeshes = 0;
        Sphere sphere;
    };

    struct Joint {
        TransformMatrix inverseBind;
        Sphere sphere;
        Vector3 first, second;  // as stored
        f32 reach = 0.0f;       // |sphere centre| + radius: the farthest extent from the joint
        IndexSet sections{kJointSectionBits};
    };

    struct Skeleton {
        Joint* joints = nullptr;  // owned
        i32 numJoints = 0;
    };

    // The factory of resource type 5: an empty resource.
    static Resource* CreateEmpty(unsigned id);
    // A model embedded in other data (a scene file): `size` bytes from `base`
    // hold the file data, `header` lies among them. The model's name gives it an
    // id embedded in the resource being loaded; an existing loaded resource of
    // that id gains a reference and is returned. Null when the data is refused.
    static ModelResource* CreateFromData(const ModelData* header, const unsigned char* base, u32 size);

    // True when a header at `headerOffset` and every table it reaches lie within
    // the `size` bytes at `base` and agree with each other. `reason`, when
    // given, receives a text for the log on failure.
    static bool CheckData(const unsigned char* base, u32 size, u32 headerOffset, const char** reason);

    ~ModelResource() override;

    u32 getLoadFlags() override { return 1; }
    void loadFromData(Data* data) override;

    // Builds the model from checked data: a wrong version stops the program;
    // data that fails CheckData is logged and refused (false, nothing built).
    bool initFromData(const ModelData* header, const unsigned char* base, u32 size);

    int getNumMaterials() const { return materials.count; }
    Material* getMaterialAt(int i) const { return materials[i]; }
    int getNumSections() const { return numSections; }
    const Section& getSection(int i) const { return sections[i]; }
    // Null without a skeleton.
    const Skeleton* getSkeleton() const { return skeleton; }
    int getNumJoints() const { return skeleton ? skeleton->numJoints : 0; }
    const Joint& getJoint(int i) const { return skeleton->joints[i]; }
    // Null without one.
    EdgeMesh* getEdgeMesh() const { return edgeMesh; }
    const Sphere& getSphere() const { return sphere; }
    const Box& getBox() const { return box; }

protected:
    explicit ModelResource(unsigned id);

private:
    void clearContents();
    void initMesh(Mesh* mesh, const TriangleMeshData& record, const unsigned char* base);

    FlexArray<Material*> materials;  // one reference each
    Section* sections = nullptr;     // owned
    i32 numSections = 0;
    Skeleton* skeleton = nullptr;    // owned
    EdgeMesh* edgeMesh = nullptr;    // owned
    Sphere sphere;
    Box box;
};

// The material of a material record of a model file (the record is 124 bytes
// at `record`, its tables at offsets from `base`, `size` bytes of file data),
// with one reference for the caller; null when it cannot be made.
Material* Model_CreateMaterial(const unsigned char* record, const unsigned char* base, u32 size);
// The material of sections whose material index is 0xFFFFFFFF (not counted).
Material* Model_GetNullMaterial();

}  // namespace brisvel
