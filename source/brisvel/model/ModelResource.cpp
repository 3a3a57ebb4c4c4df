/*
 * Builds a model resource from a model file's bytes, or from a model embedded in other data,
 * always checking the bytes with CheckData first. initFromData then clears any earlier contents
 * and builds materials, then sections with their meshes, then the edge mesh, the skeleton and the
 * bounds, adding memory usage per part as it goes. Materials come before sections because each
 * section points at a material by index. clearContents undoes all of this and runs both from the
 * destructor and before each rebuild. CreateFromData reuses a loaded model of the same embedded
 * name instead of building a second one.
 */
#include "brisvel/model/ModelResource.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "brisvel/file/Data.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/model/EdgeMesh.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/RenderMesh.h"

namespace brisvel {

namespace {

// Copies so that records read from file bytes need not be aligned.
template <class T>
T Read(const unsigned char* p) {
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

void BoxFrom(Box* out, const f32 lo[3], const f32 hi[3]) {
    out->minimum = Vector3(lo[0], lo[1], lo[2]);
    out->maximum = Vector3(hi[0], hi[1], hi[2]);
}

// Memory counted per part, as the resource reports it.
const int kMaterialMemory = 736;
const int kSectionMemory = 36;
const int kMeshMemory = 68;
const int kJointMemory = 132;
const int kSkeletonMemory = 12;

}  // namespace

Resource* ModelResource::CreateEmpty(unsigned id) { return new ModelResource(id); }

ModelResource::ModelResource(unsigned id) : Resource(id) {
    // The resource starts out counting its own object size; each part adds its share as
    // initFromData builds it.
    addMemoryUsage(kMemoryRegionMain, int(sizeof(ModelResource)));
}

ModelResource::~ModelResource() { clearContents(); }

// Releases the meshes, section arrays, materials (null entries skipped), skeleton and edge mesh,
// and resets the counts so that a second build starts empty.
void ModelResource::clearContents() {
    for (int s = 0; s < numSections; ++s) {
        Section& section = sections[s];
        for (int m = 0; m < section.numMeshes; ++m) SafeRelease(section.meshes[m].renderMesh);
        delete[] section.meshes;
    }
    delete[] sections;
    sections = nullptr;
    numSections = 0;
    for (Material* material : materials)
        if (material) material->release();
    materials.clear();
    if (skeleton) {
        delete[] skeleton->joints;
        delete skeleton;
        skeleton = nullptr;
    }
    delete edgeMesh;
    edgeMesh = nullptr;
}

ModelResource* ModelResource::CreateFromData(const ModelData* header, const unsigned char* base, u32 size) {
    const char* reason = nullptr;
    uintptr_t start = reinterpret_cast<uintptr_t>(base);
    uintptr_t at = reinterpret_cast<uintptr_t>(header);
    // The header must lie inside [base, base + size]; otherwise nothing is read.
    if (!base || !header || at < start || at - start > size) {
        Kernel_Log("ModelResource: embedded model outside its data");
        return nullptr;
    }
    u32 headerOffset = u32(at - start);
    if (!CheckData(base, size, headerOffset, &reason)) {
        // A version that differs stops the program as for every resource file.
        if (size - headerOffset >= 8) {
            u32 version = Read<u32>(base + headerOffset + 4);
            if (version != u32(kVersion))
                Kernel_Panic("ModelResource: version mismatch (%d != %d)", int(version), int(kVersion));
        }
        Kernel_Log("ModelResource: invalid embedded model: %s", reason);
        return nullptr;
    }
    char name[sizeof header->name];
    // The name is copied out of the file bytes rather than read through `header`.
    std::memcpy(name, base + headerOffset + offsetof(ModelData, name), sizeof name);
    AutoResourceID id(name, kResourceTypeModel, AutoResourceID::kEmbedded);
    Resource* existing = Resource_GetExisting(id);
    // A loaded model with the same embedded id gains a reference and is returned as it is, so the
    // bytes are not built a second time.
    if (existing && existing->isLoaded() && existing->getType() == kResourceTypeModel) {
        existing->addReference();
        return static_cast<ModelResource*>(existing);
    }
    ModelResource* model = new ModelResource(id);
    model->initFromData(header, base, size);
    return model;
}

void ModelResource::loadFromData(Data* data) {
    if (!data || !data->bytes) {
        Kernel_Log("ModelResource: %s: no data", getName());
        return;
    }
    // A file model's header is at byte 0 of its data.
    initFromData(reinterpret_cast<const ModelData*>(data->bytes), data->bytes, data->size);
}

bool ModelResource::initFromData(const ModelData* headerPointer, const unsigned char* base, u32 size) {
    uintptr_t start = reinterpret_cast<uintptr_t>(base);
    uintptr_t at = reinterpret_cast<uintptr_t>(headerPointer);
    if (!base || !headerPointer || at < start || at - start > size) {
        Kernel_Log("ModelResource: %s: header outside its data", getName());
        return false;
    }
    const u32 headerOffset = u32(at - start);
    // Checked before CheckData so that a version mismatch panics instead of only logging; fewer
    // than 8 bytes leave it to CheckData.
    if (size - headerOffset >= 8) {
        u32 version = Read<u32>(base + headerOffset + 4);
        if (version != u32(kVersion)) Kernel_Panic("ModelResource: version mismatch (%d != %d)", int(version), int(kVersion));
    }
    const char* reason = nullptr;
    if (!CheckData(base, size, headerOffset, &reason)) {
        Kernel_Log("ModelResource: invalid model %s: %s", getName()[0] ? getName() : "(unnamed)", reason);
        return false;
    }
    // Cleared only after the check passes, so a failing load keeps whatever was built before.
    clearContents();
    const ModelData header = Read<ModelData>(base + headerOffset);

    // Materials.
    materials.resize(header.numMaterials);
    for (i32 i = 0; i < header.numMaterials; ++i) {
        const unsigned char* record = base + header.materialsOffset + u64(i) * kModelMaterialRecordSize;
        // Appended in record order, so a section's materialIndex picks the matching material.
        materials.append(Model_CreateMaterial(record, base, size));
        addMemoryUsage(kMemoryRegionMain, kMaterialMemory);
    }

    // Sections and their meshes.
    if (header.numSections > 0) sections = new Section[size_t(header.numSections)];
    numSections = header.numSections;
    for (i32 s = 0; s < header.numSections; ++s) {
        const ModelSectionData record =
            Read<ModelSectionData>(base + header.sectionsOffset + u64(s) * sizeof(ModelSectionData));
        Section& section = sections[s];
        // 0xFFFFFFFF means no material of its own, and the section draws with the engine's null
        // material.
        section.material =
            record.materialIndex == 0xFFFFFFFFu ? Model_GetNullMaterial() : materials[i32(record.materialIndex)];
        if (record.numMeshes > 0) section.meshes = new Mesh[size_t(record.numMeshes)];
        section.numMeshes = record.numMeshes;
        for (i32 m = 0; m < record.numMeshes; ++m) {
            const TriangleMeshData mesh =
                Read<TriangleMeshData>(base + record.meshesOffset + u64(m) * sizeof(TriangleMeshData));
            initMesh(&section.meshes[m], mesh, base);
        }
        section.sphere.buildFromData(&record.sphere);
        addMemoryUsage(kMemoryRegionMain, kSectionMemory);
    }

    // Edge mesh.
    if (header.edgeMeshOffset != 0) {
        const EdgeMeshData record = Read<EdgeMeshData>(base + header.edgeMeshOffset);
        // The record is a local copy; CreateFromData reads all vertex, face and edge bytes from
        // `base`.
        edgeMesh = EdgeMesh::CreateFromData(&record, base);
    }

    // Skeleton.
    if (header.skeletonOffset != 0) {
        const SkeletonData record = Read<SkeletonData>(base + header.skeletonOffset);
        skeleton = new Skeleton;
        if (record.numJoints > 0) skeleton->joints = new Joint[size_t(record.numJoints)];
        skeleton->numJoints = record.numJoints;
        for (i32 j = 0; j < record.numJoints; ++j) {
            const JointData data = Read<JointData>(base + record.jointsOffset + u64(j) * sizeof(JointData));
            Joint& joint = skeleton->joints[j];
            Transform bind;
            bind.buildFromData(&data.bind);
            TransformMatrix bindMatrix;
            bind.getMatrix(&bindMatrix);
            // The joint keeps only the inverse of its bind matrix.
            Matrix_Inverse(&joint.inverseBind, bindMatrix);
            joint.sphere.buildFromData(&data.sphere);
            joint.first = Vector3(data.first[0], data.first[1], data.first[2]);
            joint.second = Vector3(data.second[0], data.second[1], data.second[2]);
            // The farthest the joint's sphere reaches from the origin: a centre at (3,4,0) with
            // radius 1 gives 6.
            joint.reach = Vector3_Length(joint.sphere.centre) + joint.sphere.radius;
            joint.sections.setFromRawData(data.sections, sizeof data.sections);
        }
        // With 10 joints this adds 10 * 132 + 12 = 1332.
        addMemoryUsage(kMemoryRegionMain, kJointMemory * record.numJoints + kSkeletonMemory);
    }

    sphere.buildFromData(&header.sphere);
    BoxFrom(&box, header.boxMin, header.boxMax);
    doneLoading();
    return true;
}

// Creates buffers only for non-zero counts, so a mesh may hold no vertex or no index buffer.
void ModelResource::initMesh(Mesh* mesh, const TriangleMeshData& record, const unsigned char* base) {
    VertexBuffer* vb = record.vertices.numVertices > 0 ? VertexBuffer::CreateFromData(&record.vertices, base, 0) : nullptr;
    IndexBuffer* ib = record.faces.numIndices > 0 ? IndexBuffer::CreateFromData(&record.faces, base, 0) : nullptr;
    // Adds what the buffers report for memory regions 0 and 1.
    for (int region = 0; region < 2; ++region) {
        int bytes = (vb ? int(vb->getMemoryUsage(region)) : 0) + (ib ? int(ib->getMemoryUsage(region)) : 0);
        addMemoryUsage(MemoryRegion(region), bytes);
    }
    mesh->renderMesh = CustomRenderMesh::CreatePersistent(vb, ib, record.faces.primitiveType);
    // Releases the buffer references taken above once the render mesh has been made from them.
    SafeRelease(vb);
    SafeRelease(ib);
    mesh->sphere.buildFromData(&record.sphere);
    BoxFrom(&mesh->box, record.boxMin, record.boxMax);
    if (record.numPaletteEntries > 0) mesh->palette.resize(record.numPaletteEntries);
    for (i32 i = 0; i < record.numPaletteEntries; ++i)
        mesh->palette.append(i32(Read<u16>(base + record.paletteOffset + 2 * u64(i))));
    addMemoryUsage(kMemoryRegionMain, kMeshMemory + 4 * record.numPaletteEntries);
}

}  // namespace brisvel
