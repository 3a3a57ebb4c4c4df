// The check of a model file before anything is built from it: every record and
// table must lie inside the file, every count must be non-negative, every index
// must name an entry of the table it refers to, and the material records must
// pass the material loader's own check. Records are read by copying, so they
// may sit at any byte, except the material records, which the material loader
// reads in place: those must be 4-aligned.
#include <cstddef>
#include <cstring>

#include "brisvel/model/EdgeMesh.h"
#include "brisvel/model/ModelResource.h"
#include "brisvel/render/Material.h"
#include "brisvel/file/FilePath.h"
#include "brisvel/util/String.h"

namespace brisvel {

namespace {

// Copies a record out of the file so that it may sit at any byte.
template <class T>
T Read(const unsigned char* p) {
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

// The bytes of one vertex as the vertex declaration lays them out: the largest
// component end, each component taking at least 4 bytes, never below 4.
int DeclaredStride(const VertexData& v) {
    // A stride derived from the components, not the record's bytesPerVertex. A float x3 at offset
    // 0 ends at 12, and a one-byte element at 16 still counts 4 bytes, ending at 20, so the stride
    // is 20.
    int stride = 4;
    for (int i = 0; i < v.numComponents; ++i) {
        const VertexComponentData& c = v.components[i];
        int size = VertexComponent_GetElementSize(c.dataType) * c.count;
        int end = c.offset + (size < 4 ? 4 : size);
        if (end > stride) stride = end;
    }
    return stride;
}

// Holds the file bounds and the first failure reason; every check method returns false through
// fail.
class Checker {
public:
    Checker(const unsigned char* b, u32 s) : base(b), size(s) {}

    // Keeps only the first reason, so the caller sees the earliest failing check.
    bool fail(const char* text) {
        if (!reason) reason = text;
        return false;
    }

    // count records of `recordSize` bytes at `offset` lie inside the file.
    bool fits(u64 offset, u64 count, u64 recordSize) const {
        // The arithmetic is in 64 bits, so count * recordSize cannot wrap. With a size of 100, 1
        // record of 8 bytes at offset 92 fits and at offset 93 does not.
        if (offset > size) return false;
        return count * recordSize <= u64(size) - offset;
    }

    // True only if a NUL byte lies within the first `length` bytes.
    bool terminated(const unsigned char* text, size_t length) const { return std::memchr(text, 0, length) != nullptr; }

    // The material loader's own check of its record and tables.
    bool checkMaterial(u32 offset) {
        const char* why = nullptr;
        // The material record is read in place, which is why check requires the materials to be
        // 4-aligned.
        if (!Material::CheckData(reinterpret_cast<const MaterialData*>(base + offset), base, size, &why))
            return fail(why ? why : "a material record is invalid");
        // The shader is loaded by name through the packages: a name that is no
        // shader file, or a path outside the data, would stop the resource
        // system, which reads every file by its extension and finds absolute
        // names only inside its packages.
        char shaderName[64];
        // Copied out so that the name can be passed as a string without reading the record in
        // place.
        std::memcpy(shaderName, base + offset + offsetof(MaterialData, shaderName), sizeof shaderName);
        const char* extension = FilePath_GetExtension(shaderName);
        if (!extension || !String_AreEqualCI(extension, "qzshader")) return fail("a material names no shader file");
        if (FilePath_IsAbsolute(shaderName)) return fail("a material names a shader outside the data");
        return true;
    }

    // A record with no components or no vertices passes without any byte range being checked.
    bool checkVertexRecord(const VertexData& v) {
        if (v.numComponents < 0 || v.numComponents > 8) return fail("a vertex record has a bad component count");
        if (v.numVertices < 0) return fail("a vertex record has a negative vertex count");
        for (int i = 0; i < v.numComponents; ++i) {
            const VertexComponentData& c = v.components[i];
            if (c.index < 0 || c.index >= kVertexComponentCount) return fail("a vertex component is of an unknown kind");
            if (VertexComponent_GetElementSize(c.dataType) == 0) return fail("a vertex component has an invalid data type");
            if (c.count < 1 || c.count > 4) return fail("a vertex component has a bad element count");
            if (c.offset < 0) return fail("a vertex component has a negative offset");
        }
        // Uses the declared stride, so every component of every vertex lies inside the file.
        if (v.numVertices > 0 && !fits(v.verticesOffset, u64(v.numVertices), u64(DeclaredStride(v))))
            return fail("vertex bytes lie outside the file");
        return true;
    }

    // A record with no indices passes whatever its index type. With zero vertices, any index fails
    // the range test.
    bool checkFaceRecord(const FaceData& f, i32 numVertices) {
        if (f.primitiveType < kPrimitiveTriangles || f.primitiveType > kPrimitiveIndexedNone)
            return fail("a mesh has an unknown primitive type");
        if (f.numIndices < 0) return fail("a face record has a negative index count");
        if (f.numIndices == 0) return true;
        int indexSize;
        if (f.indexDataType == kDataTypeIndex16) indexSize = 2;
        else if (f.indexDataType == kDataTypeIndex32) indexSize = 4;
        else return fail("a face record has an invalid index type");
        if (!fits(f.indicesOffset, u64(f.numIndices), u64(indexSize))) return fail("indices lie outside the file");
        const unsigned char* p = base + f.indicesOffset;
        for (i32 i = 0; i < f.numIndices; ++i) {
            // Each index is read at its own width: 2 bytes for 16-bit types and 4 bytes for 32-bit
            // types.
            u32 index = indexSize == 2 ? Read<u16>(p + 2 * u64(i)) : Read<u32>(p + 4 * u64(i));
            if (index >= u32(numVertices)) return fail("an index names a vertex the mesh does not have");
        }
        return true;
    }

    // Checks vertices before faces, because the face check needs the vertex count.
    bool checkMesh(u32 offset, i32 numJoints, bool hasSkeleton) {
        TriangleMeshData mesh = Read<TriangleMeshData>(base + offset);
        if (!checkVertexRecord(mesh.vertices) || !checkFaceRecord(mesh.faces, mesh.vertices.numVertices)) return false;
        if (mesh.numPaletteEntries < 0) return fail("a joint palette has a negative count");
        if (mesh.numPaletteEntries == 0) return true;
        // Palette entries are 16-bit joint numbers.
        if (!fits(mesh.paletteOffset, u64(mesh.numPaletteEntries), 2)) return fail("a joint palette lies outside the file");
        // Without a skeleton, palette entries are range-checked against the file but not against
        // any joint count.
        if (hasSkeleton) {
            for (i32 i = 0; i < mesh.numPaletteEntries; ++i)
                if (i32(Read<u16>(base + mesh.paletteOffset + 2 * u64(i))) >= numJoints)
                    return fail("a joint palette names a joint the skeleton does not have");
        }
        return true;
    }

    bool checkEdgeMesh(u32 offset) {
        if (!fits(offset, 1, sizeof(EdgeMeshData))) return fail("the edge mesh lies outside the file");
        EdgeMeshData e = Read<EdgeMeshData>(base + offset);
        const VertexData& v = e.vertices;
        // Component records 0 and 1 are the float position and the float normal.
        if (v.numComponents < 2 || v.numComponents > 8) return fail("the edge mesh lacks positions and normals");
        const VertexComponentData& position = v.components[0];
        const VertexComponentData& normal = v.components[1];
        if (position.index != kVertexPosition || position.dataType != kDataTypeFloat || position.count < 3 ||
            normal.index != kVertexNormal || normal.dataType != kDataTypeFloat || normal.count < 3 ||
            position.offset < 0 || normal.offset < 0)
            return fail("the edge mesh's first components are not a float position and normal");
        if (v.numVertices < 0) return fail("the edge mesh has a negative vertex count");
        // Each stored vertex holds its own position and normal.
        int needed = (position.offset > normal.offset ? position.offset : normal.offset) + 12;
        if (v.bytesPerVertex < needed) return fail("the edge mesh's vertices are shorter than their components");
        if (v.numVertices > 0 && !fits(v.verticesOffset, u64(v.numVertices), u64(v.bytesPerVertex)))
            return fail("the edge mesh's vertices lie outside the file");
        const FaceData& f = e.faces;
        if (f.numFaces < 0 || f.numIndices < 0) return fail("the edge mesh has a negative face or index count");
        // Compared in 64 bits so that three times a large face count cannot wrap.
        if (u64(f.numIndices) < 3 * u64(f.numFaces)) return fail("the edge mesh has fewer than three indices per face");
        if (f.numIndices > 0 && !fits(f.indicesOffset, u64(f.numIndices), 2))
            return fail("the edge mesh's indices lie outside the file");
        if (f.numFaces > 0 && !fits(f.faceNormalsOffset, u64(f.numFaces), 12))
            return fail("the edge mesh's face normals lie outside the file");
        // Only the first 3 * numFaces indices are range-checked, because EdgeMesh reads only
        // those.
        for (u64 i = 0; i < 3 * u64(f.numFaces); ++i)
            if (i32(Read<u16>(base + f.indicesOffset + 2 * i)) >= v.numVertices)
                return fail("an edge-mesh face names a vertex the mesh does not have");
        if (e.numEdges < 0) return fail("the edge mesh has a negative edge count");
        if (e.numEdges > 0 && !fits(e.edgesOffset, u64(e.numEdges), sizeof(EdgeData)))
            return fail("the edge mesh's edges lie outside the file");
        for (i32 i = 0; i < e.numEdges; ++i) {
            EdgeData edge = Read<EdgeData>(base + e.edgesOffset + u64(i) * sizeof(EdgeData));
            if (edge.vertex0 < 0 || edge.vertex0 >= v.numVertices || edge.vertex1 < 0 || edge.vertex1 >= v.numVertices)
                return fail("an edge names a vertex the edge mesh does not have");
            // face0 must name a face; face1 may be negative for a border edge, but not past the
            // last face.
            if (edge.face0 < 0 || edge.face0 >= f.numFaces || edge.face1 >= f.numFaces)
                return fail("an edge names a face the edge mesh does not have");
        }
        return true;
    }

    // Checks in the order the loader builds, except that the skeleton comes first so that the
    // meshes' joint palettes can be checked against its joint count.
    bool check(u32 headerOffset) {
        if (!fits(headerOffset, 1, sizeof(ModelData))) return fail("the file is shorter than its header");
        ModelData header = Read<ModelData>(base + headerOffset);
        // On a version mismatch nothing else is read.
        if (header.version != u32(ModelResource::kVersion)) return fail("version mismatch");
        if (!terminated(reinterpret_cast<const unsigned char*>(header.name), sizeof header.name))
            return fail("the model name is not terminated");

        // The skeleton first: the meshes' joint palettes refer to it.
        bool hasSkeleton = header.skeletonOffset != 0;
        i32 numJoints = 0;
        if (hasSkeleton) {
            if (!fits(header.skeletonOffset, 1, sizeof(SkeletonData))) return fail("the skeleton lies outside the file");
            SkeletonData skeleton = Read<SkeletonData>(base + header.skeletonOffset);
            if (skeleton.numJoints < 0) return fail("the skeleton has a negative joint count");
            if (skeleton.numJoints > 0 && !fits(skeleton.jointsOffset, u64(skeleton.numJoints), sizeof(JointData)))
                return fail("the joints lie outside the file");
            numJoints = skeleton.numJoints;
        }

        if (header.numMaterials < 0) return fail("the material count is negative");
        if (header.numMaterials > 0) {
            // Besides fitting, the material block's offset must be a multiple of 4, because
            // checkMaterial hands the material loader records in place.
            if (header.materialsOffset % 4 != 0 ||
                !fits(header.materialsOffset, u64(header.numMaterials), kModelMaterialRecordSize))
                return fail("the materials lie outside the file");
            for (i32 i = 0; i < header.numMaterials; ++i)
                if (!checkMaterial(u32(header.materialsOffset + u64(i) * kModelMaterialRecordSize))) return false;
        }

        if (header.numSections < 0) return fail("the section count is negative");
        if (header.numSections > 0 &&
            !fits(header.sectionsOffset, u64(header.numSections), sizeof(ModelSectionData)))
            return fail("the sections lie outside the file");
        for (i32 s = 0; s < header.numSections; ++s) {
            ModelSectionData section =
                Read<ModelSectionData>(base + header.sectionsOffset + u64(s) * sizeof(ModelSectionData));
            // 0xFFFFFFFF means the section has no material of its own; any other value must index
            // the model's materials.
            if (section.materialIndex != 0xFFFFFFFFu && section.materialIndex >= u32(header.numMaterials))
                return fail("a section names a material the model does not have");
            if (section.numMeshes < 0) return fail("a section's mesh count is negative");
            if (section.numMeshes > 0 &&
                !fits(section.meshesOffset, u64(section.numMeshes), sizeof(TriangleMeshData)))
                return fail("a section's meshes lie outside the file");
            for (i32 m = 0; m < section.numMeshes; ++m)
                if (!checkMesh(u32(section.meshesOffset + u64(m) * sizeof(TriangleMeshData)), numJoints, hasSkeleton))
                    return false;
        }

        // An offset of 0 means the model has no edge mesh.
        if (header.edgeMeshOffset != 0 && !checkEdgeMesh(header.edgeMeshOffset)) return false;
        return true;
    }

    const unsigned char* base;
    u32 size;
    const char* reason = nullptr;
};

}  // namespace

bool ModelResource::CheckData(const unsigned char* base, u32 size, u32 headerOffset, const char** reason) {
    // A null base is treated as a size of 0, so the header check fails and nothing is read.
    Checker checker(base, base ? size : 0);
    bool ok = checker.check(headerOffset);
    // `reason` is set to null on success and to the first failure text otherwise.
    if (reason) *reason = ok ? nullptr : checker.reason;
    return ok;
}

}  // namespace brisvel
