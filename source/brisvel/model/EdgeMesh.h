// Edge meshes: a simplified copy of a model's geometry kept for silhouettes —
// vertex positions and normals, one normal and three vertex indices per
// triangle, and the edges with the one or two triangles that share each. From
// the current scene's camera an edge mesh finds its silhouette edges (where a
// triangle facing the eye meets one facing away, or at open borders), strings
// them into chains, and draws them as black lines or as extruded quads that
// fade out.
//
// The record is checked by the model loader (ModelResource::CheckData) before
// CreateFromData builds from it: every index and table lies inside the file.
#pragma once

#include <vector>

#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/math/Vector.h"
#include "brisvel/render/VertexDeclaration.h"

namespace brisvel {

class Material;

// An edge (8 bytes in memory and in files): its two vertices and the one or two
// faces that share it (the second negative for a border edge).
struct EdgeData {
    i16 vertex0;
    i16 vertex1;
    i16 face0;
    i16 face1;
};
static_assert(sizeof(EdgeData) == 8, "edge records are 8 bytes");

// The edge-mesh record of a model file (92 bytes). Of the vertex record, the
// vertex bytes, count and stride are used, and component records 0 and 1 must
// be the float position and the float normal. Bytes 64 to 83 are a face record
// whose face-normal offset and count give one float triple per face.
struct EdgeMeshData {
    VertexData vertices;
    FaceData faces;
    u32 edgesOffset;
    i32 numEdges;
};
static_assert(sizeof(EdgeMeshData) == 92, "edge-mesh records are 92 bytes");

class EdgeMesh {
public:
    // A run of silhouette edges joined end to end.
    struct EdgeChain {
        std::vector<i32> edges;  // edge indices
        i32 previous = -1;       // chain index, -1 for none
        i32 next = -1;
        bool closed = false;
    };
    typedef std::vector<EdgeChain> EdgeChainList;

    struct Vertex {
        f32 position[4];  // x, y, z, 0
        f32 normal[4];
    };

    // The facing entry of a triangle that faces the eye.
    static constexpr u32 kFacing = 0x80000000u;

    // A new edge mesh from a checked record (the model loader checks it).
    static EdgeMesh* CreateFromData(const EdgeMeshData* record, const unsigned char* base);

    EdgeMesh(const EdgeMeshData* record, const unsigned char* base);
    ~EdgeMesh();
    EdgeMesh(const EdgeMesh&) = delete;
    EdgeMesh& operator=(const EdgeMesh&) = delete;

    void initVerts(const VertexData* record, const unsigned char* base);
    void initFaces(const FaceData* record, const unsigned char* base);
    void initEdges(const EdgeData* edges, int count);

    // For each face in order: kFacing when it faces the current scene's camera
    // (seen through the transform), else 0. Empty without a current scene.
    void getFacingList(FlexArray<int>* out, const TransformMatrix& transform) const;
    // Appends the silhouette edges' chains to `chains` (not cleared first),
    // collapses them and returns the number of silhouette edges.
    int getSilhouetteChains(EdgeChainList* chains, const TransformMatrix& transform) const;
    // Joins each chain with the chains that follow it; a joined chain stays in
    // the list, empty, with no previous or next.
    static void collapseChains(EdgeChainList* chains);
    // The silhouette edges as opaque black lines, drawn with the null material.
    void drawSilhouetteEdges(const TransformMatrix& transform) const;
    // Every border edge and every edge between a facing and a non-facing face as
    // a quad pushed out along the vertex normals, opaque at the edge and clear
    // at the far side, drawn with the material.
    void drawSilhouetteEdges(const TransformMatrix& transform, float extrusion, Material* material) const;

    int getNumVertices() const { return numVertices; }
    int getNumFaces() const { return numFaces; }
    int getNumEdges() const { return numEdges; }
    int getNumIndices() const { return numIndices; }
    const Vertex& getVertex(int i) const { return vertices[i]; }
    const EdgeData& getEdge(int i) const { return edges[i]; }
    const u16* getFaceIndices(int face) const { return faceIndices + 3 * face; }
    const f32* getFaceNormal(int face) const { return faceNormals[face]; }

private:
    // Whether edge e is on the silhouette for the facing list; `bordersAlways`
    // makes every border edge count.
    bool isSilhouette(const EdgeData& e, const FlexArray<int>& facing, bool bordersAlways) const;

    Vertex* vertices = nullptr;
    i32 numVertices = 0;
    f32 (*faceNormals)[4] = nullptr;
    u16* faceIndices = nullptr;
    i32 numIndices = 0;
    i32 numFaces = 0;
    EdgeData* edges = nullptr;
    i32 numEdges = 0;
};

}  // namespace brisvel
