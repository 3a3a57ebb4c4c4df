/*
 * Builds an edge mesh by copying vertex positions and normals, face normals and indices, and edge
 * records out of a checked model file into its own allocations, then finds silhouettes from them
 * on request. Each query starts with getFacingList, which marks every face as facing the current
 * scene's camera or not. isSilhouette compares the marks of an edge's one or two faces.
 * getSilhouetteChains links silhouette edges that share vertices into chains, which collapseChains
 * then merges, and the two drawSilhouetteEdges overloads turn the silhouette edges into throwaway
 * line or quad meshes drawn in the mesh's local space. Without a current scene the facing list is
 * empty and no edge counts.
 */
#include "brisvel/model/EdgeMesh.h"

#include <cmath>
#include <cstring>

#include "brisvel/kernel/Kernel.h"
#include "brisvel/memory/Memory.h"
#include "brisvel/model/ModelResource.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"

namespace brisvel {

namespace {

// kOpaqueBlack colours the lines and the edge side of each quad; the extruded side takes kClear,
// so the colour fades across the quad's width.
const Color32 kOpaqueBlack = 0xFF000000u;
const Color32 kClear = 0x00000000u;

// Quads per extruded mesh: four vertices each must stay addressable by 16-bit indices.
const int kMaxQuadsPerMesh = 65536 / 4;

// Copies bytewise because vertex and normal data in a file need not be float-aligned.
void ReadFloats(f32* out, const unsigned char* p, int n) { std::memcpy(out, p, sizeof(f32) * size_t(n)); }

}  // namespace

// Does no checking of its own: every offset in the record is taken relative to `base`, the start
// of the file.
EdgeMesh* EdgeMesh::CreateFromData(const EdgeMeshData* record, const unsigned char* base) {
    return new EdgeMesh(record, base);
}

EdgeMesh::EdgeMesh(const EdgeMeshData* record, const unsigned char* base) {
    initVerts(&record->vertices, base);
    initFaces(&record->faces, base);
    const unsigned char* edgeBytes = base + record->edgesOffset;
    // A negative edge count is treated as zero, so no bytes are read or allocated.
    int count = record->numEdges > 0 ? record->numEdges : 0;
    // The records may sit at any byte in the file: copy them out first.
    EdgeData* list = count > 0 ? static_cast<EdgeData*>(Memory_Alloc(sizeof(EdgeData) * size_t(count), __FILE__, __LINE__))
                               : nullptr;
    // The aligned copy exists only for initEdges, which copies it again into `edges`; the copy is
    // freed right after.
    if (count > 0) std::memcpy(list, edgeBytes, sizeof(EdgeData) * size_t(count));
    initEdges(list, count);
    Memory_Free(list);
}

EdgeMesh::~EdgeMesh() {
    Memory_Free(vertices);
    Memory_Free(faceNormals);
    Memory_Free(faceIndices);
    Memory_Free(edges);
}

// Frees any earlier vertices first, so it can be called again on a built mesh. Vertex i is read at
// verticesOffset + i * bytesPerVertex; with position at offset 0, normal at offset 12 and a stride
// of 24, vertex 2 starts 48 bytes in.
void EdgeMesh::initVerts(const VertexData* record, const unsigned char* base) {
    Memory_Free(vertices);
    vertices = nullptr;
    numVertices = record->numVertices > 0 ? record->numVertices : 0;
    if (numVertices == 0) return;
    vertices = static_cast<Vertex*>(Memory_Alloc(sizeof(Vertex) * size_t(numVertices), __FILE__, __LINE__));
    const unsigned char* p = base + record->verticesOffset;
    const int positionOffset = record->components[0].offset;
    const int normalOffset = record->components[1].offset;
    for (int i = 0; i < numVertices; ++i) {
        Vertex& v = vertices[i];
        ReadFloats(v.position, p + positionOffset, 3);
        ReadFloats(v.normal, p + normalOffset, 3);
        // The fourth slot of position and normal is always zero.
        v.position[3] = v.normal[3] = 0.0f;
        p += record->bytesPerVertex;
    }
}

// Frees the earlier tables first, like initVerts, so it can rebuild a mesh.
void EdgeMesh::initFaces(const FaceData* record, const unsigned char* base) {
    Memory_Free(faceNormals);
    Memory_Free(faceIndices);
    faceNormals = nullptr;
    faceIndices = nullptr;
    numFaces = record->numFaces > 0 ? record->numFaces : 0;
    numIndices = record->numIndices > 0 ? record->numIndices : 0;
    // Three indices per face must be there (the loader checks it); never fewer are kept.
    if (numIndices < 3 * numFaces) numIndices = 3 * numFaces;
    if (numIndices > 0) {
        faceIndices = static_cast<u16*>(Memory_Alloc(sizeof(u16) * size_t(numIndices), __FILE__, __LINE__));
        // Zero-filled so that index slots not copied below hold vertex 0.
        std::memset(faceIndices, 0, sizeof(u16) * size_t(numIndices));
    }
    // Indices were allocated already, so a mesh with indices but no faces keeps a zeroed index
    // table and no normals.
    if (numFaces == 0) return;
    faceNormals = static_cast<f32(*)[4]>(Memory_Alloc(sizeof(f32[4]) * size_t(numFaces), __FILE__, __LINE__));
    const unsigned char* normals = base + record->faceNormalsOffset;
    const unsigned char* indices = base + record->indicesOffset;
    for (int f = 0; f < numFaces; ++f) {
        // Each face normal is 12 bytes (three floats) and each face's indices are 6 bytes (three
        // 16-bit indices), both packed face after face.
        ReadFloats(faceNormals[f], normals + size_t(f) * 12, 3);
        faceNormals[f][3] = 0.0f;
        std::memcpy(faceIndices + 3 * f, indices + size_t(f) * 6, 6);
    }
}

// Copies `list` into its own allocation; the caller keeps ownership of `list`.
void EdgeMesh::initEdges(const EdgeData* list, int count) {
    Memory_Free(edges);
    edges = nullptr;
    numEdges = count > 0 ? count : 0;
    if (numEdges == 0) return;
    edges = static_cast<EdgeData*>(Memory_Alloc(sizeof(EdgeData) * size_t(numEdges), __FILE__, __LINE__));
    std::memcpy(edges, list, sizeof(EdgeData) * size_t(numEdges));
}

// Gives one entry per face, in face order, each kFacing or 0; isSilhouette reads the entries by
// face index.
void EdgeMesh::getFacingList(FlexArray<int>* out, const TransformMatrix& t) const {
    out->clear();
    const RenderScene* scene = gRenderScene;
    if (!scene) return;
    // Only grows the array's room, so repeated calls reuse it.
    if (out->capacity < numFaces) out->resize(numFaces);
    // The eye in the mesh's space; the transform is taken as orthonormal.
    const TransformMatrix& camera = scene->getCamera();
    // d is the camera's translation minus the model's, both taken from the fourth row of their
    // matrices.
    Vector3 d(camera.m[12] - t.m[12], camera.m[13] - t.m[13], camera.m[14] - t.m[14]);
    // Multiplies d by the transpose of the model's 3x3 block, which undoes rotation only; scale in
    // the transform is not removed.
    Vector3 eye(t.m[0] * d.x + t.m[1] * d.y + t.m[2] * d.z, t.m[4] * d.x + t.m[5] * d.y + t.m[6] * d.z,
                t.m[8] * d.x + t.m[9] * d.y + t.m[10] * d.z);
    for (int f = 0; f < numFaces; ++f) {
        const f32* p = vertices[faceIndices[3 * f]].position;
        const f32* n = faceNormals[f];
        // value is (p - eye) dot n, using the face's first vertex as p. It is negative when the
        // eye lies on the side the normal points to: p at the origin, n (0,0,1) and the eye at
        // (0,0,5) give -5, so the face is marked kFacing.
        f32 value = (p[0] - eye.x) * n[0] + (p[1] - eye.y) * n[1] + (p[2] - eye.z) * n[2];
        out->append(std::signbit(value) ? int(kFacing) : 0);
    }
}

// Front-facing is kFacing and anything else is 0, so two faces differ only when one faces the eye
// and the other does not.
bool EdgeMesh::isSilhouette(const EdgeData& e, const FlexArray<int>& facing, bool bordersAlways) const {
    // With an empty facing list this holds for every edge, so no edge counts.
    if (facing.count <= e.face0) return false;  // no facing list (no current scene)
    // A border edge counts when `bordersAlways` is set, otherwise only when its one face does not
    // face the eye.
    if (e.face1 < 0) return bordersAlways || facing[e.face0] == 0;
    return facing[e.face0] != facing[e.face1];
}

// Walks the silhouette edges once in edge order. endAt and startAt record, per vertex, the last
// placed edge ending or starting there, and chainOf records each placed edge's chain. Chain
// indices include any chains already in `chains`.
int EdgeMesh::getSilhouetteChains(EdgeChainList* chains, const TransformMatrix& transform) const {
    FlexArray<int> facing;
    getFacingList(&facing, transform);
    // For each vertex the silhouette edge that ends there and the one that starts there.
    std::vector<i32> endAt(size_t(numVertices), -1), startAt(size_t(numVertices), -1);
    std::vector<i32> chainOf(size_t(numEdges), -1);
    int count = 0;
    for (int e = 0; e < numEdges; ++e) {
        const EdgeData& edge = edges[e];
        if (!isSilhouette(edge, facing, false)) continue;
        int s = edge.vertex0, t = edge.vertex1;
        // When neither end of the edge touches a placed edge in its stored direction, the edge is
        // taken reversed, from vertex1 to vertex0, before the lookups below.
        if (endAt[size_t(s)] == -1 && startAt[size_t(t)] == -1) {
            s = edge.vertex1;
            t = edge.vertex0;
        }
        int chain;
        // An edge already starts at t, so this edge joins that edge's chain. If another edge also
        // ends at s, the chain is linked to that edge's chain, or marked as a loop when both are
        // the same chain.
        if (startAt[size_t(t)] != -1) {
            chain = chainOf[size_t(startAt[size_t(t)])];
            if (endAt[size_t(s)] != -1) {
                int other = chainOf[size_t(endAt[size_t(s)])];
                if (other == chain) {
                    // The chain meets its own start: a loop, which leads back to itself.
                    (*chains)[size_t(chain)].closed = true;
                    (*chains)[size_t(chain)].next = chain;
                    (*chains)[size_t(chain)].previous = chain;
                } else {
                    (*chains)[size_t(chain)].next = other;
                    (*chains)[size_t(other)].previous = chain;
                }
            }
            (*chains)[size_t(chain)].edges.push_back(e);
        } else if (endAt[size_t(s)] != -1) {
            // Only a placed edge ending at s touches this one, so the edge joins that edge's
            // chain.
            chain = chainOf[size_t(endAt[size_t(s)])];
            (*chains)[size_t(chain)].edges.push_back(e);
        } else {
            // The new chain's index is the list's current size, which counts any chains the caller
            // passed in.
            chain = int(chains->size());
            EdgeChain fresh;
            fresh.edges.push_back(e);
            chains->push_back(fresh);
        }
        // These records let later edges meeting t or s find this edge's chain.
        chainOf[size_t(e)] = chain;
        endAt[size_t(t)] = e;
        startAt[size_t(s)] = e;
        ++count;
    }
    // Linked chains are merged before the count is returned; `count` is the number of silhouette
    // edges, not chains.
    collapseChains(chains);
    return count;
}

// For each chain i in turn, follows `next` links and appends each linked chain's edges to chain i,
// emptying the absorbed chain and unlinking it.
void EdgeMesh::collapseChains(EdgeChainList* chains) {
    const int n = int(chains->size());
    for (int i = 0; i < n; ++i) {
        EdgeChain& chain = (*chains)[size_t(i)];
        // Every pass empties one chain and takes its next away, so this ends.
        while (chain.next != -1 && chain.next != i) {
            // A `next` outside the list is dropped and ends the merge for this chain.
            if (chain.next < 0 || chain.next >= n) {
                chain.next = -1;
                break;
            }
            EdgeChain& absorbed = (*chains)[size_t(chain.next)];
            chain.edges.insert(chain.edges.end(), absorbed.edges.begin(), absorbed.edges.end());
            chain.next = absorbed.next;
            // The chain after the absorbed one now points back to chain i, which holds the
            // absorbed edges.
            if (chain.next >= 0 && chain.next < n) (*chains)[size_t(chain.next)].previous = i;
            absorbed.edges.clear();
            absorbed.previous = -1;
            absorbed.next = -1;
        }
        // Only a chain whose `next` has come back to itself ends up closed, which overrides any
        // earlier closed flag.
        chain.closed = chain.next == i;
    }
}

// Returns without drawing when there is no scene, no null material or no edges. Border edges count
// only when their one face does not face the eye.
void EdgeMesh::drawSilhouetteEdges(const TransformMatrix& transform) const {
    RenderScene* scene = gRenderScene;
    Material* material = Model_GetNullMaterial();
    if (!scene || !material || numEdges == 0) return;
    FlexArray<int> facing;
    getFacingList(&facing, transform);
    // Sized for every edge as an upper bound, two vertices each; numVertices is set to the count
    // actually written.
    FlatRenderMesh* mesh = FlatRenderMesh::CreateDisposable(2 * numEdges, 0, kPrimitiveLines);
    if (!mesh) return;
    FlatVertex* out = mesh->getVertices();
    int n = 0;
    for (int e = 0; e < numEdges; ++e) {
        if (!isSilhouette(edges[e], facing, false)) continue;
        for (int end = 0; end < 2; ++end) {
            const f32* p = vertices[end == 0 ? edges[e].vertex0 : edges[e].vertex1].position;
            out[n++] = FlatVertex{p[0], p[1], p[2], kOpaqueBlack};
        }
    }
    mesh->numVertices = n;
    material->setLineWidth(100.0f);
    scene->drawLocalMesh(mesh, material, transform, nullptr);
    mesh->release();
}

// Unlike the line overload, every border edge counts here, and the caller's material is used.
void EdgeMesh::drawSilhouetteEdges(const TransformMatrix& transform, float extrusion, Material* material) const {
    RenderScene* scene = gRenderScene;
    if (!scene || !material || numEdges == 0) return;
    FlexArray<int> facing;
    getFacingList(&facing, transform);
    // Counted first so that each mesh can be created at its exact quad count.
    int remaining = 0;
    for (int e = 0; e < numEdges; ++e)
        if (isSilhouette(edges[e], facing, true)) ++remaining;
    int e = 0;
    // One mesh per run of quads that 16-bit indices can address.
    while (remaining > 0) {
        // With 20000 silhouette edges, the first mesh takes 16384 quads (65536 vertices, highest
        // index 65535) and the second takes 3616.
        int quads = remaining < kMaxQuadsPerMesh ? remaining : kMaxQuadsPerMesh;
        TextureRenderMesh* mesh = TextureRenderMesh::CreateDisposable(4 * quads, 6 * quads, kPrimitiveIndexedTriangles);
        if (!mesh) return;
        TextureVertex* v = mesh->getVertices();
        u16* indices = mesh->getIndices();
        int q = 0;
        // `e` carries over between meshes, so each mesh resumes at the edge after the last one
        // placed.
        for (; e < numEdges && q < quads; ++e) {
            const EdgeData& edge = edges[e];
            if (!isSilhouette(edge, facing, true)) continue;
            const Vertex& a = vertices[edge.vertex0];
            const Vertex& b = vertices[edge.vertex1];
            const int i = 4 * q;
            // The u coordinate runs from 0 at the edge to 1 at the extruded side, and v runs from
            // 0 at vertex0 to 1 at vertex1.
            v[i + 0] = TextureVertex{a.position[0], a.position[1], a.position[2], kOpaqueBlack, 0.0f, 0.0f};
            v[i + 1] = TextureVertex{a.position[0] + a.normal[0] * extrusion, a.position[1] + a.normal[1] * extrusion,
                                     a.position[2] + a.normal[2] * extrusion, kClear, 1.0f, 0.0f};
            v[i + 2] = TextureVertex{b.position[0], b.position[1], b.position[2], kOpaqueBlack, 0.0f, 1.0f};
            v[i + 3] = TextureVertex{b.position[0] + b.normal[0] * extrusion, b.position[1] + b.normal[1] * extrusion,
                                     b.position[2] + b.normal[2] * extrusion, kClear, 1.0f, 1.0f};
            // Two triangles, (i, i+1, i+2) and (i+1, i+3, i+2), cover the quad with the same
            // winding.
            const u16 quad[6] = {u16(i), u16(i + 1), u16(i + 2), u16(i + 1), u16(i + 3), u16(i + 2)};
            std::memcpy(indices + 6 * q, quad, sizeof quad);
            ++q;
        }
        mesh->numVertices = 4 * q;
        mesh->numIndices = 6 * q;
        scene->drawLocalMesh(mesh, material, transform, nullptr);
        mesh->release();
        // Subtracts the planned count; the edge loop fills every planned quad because it re-tests
        // the same edges in order.
        remaining -= quads;
    }
}

}  // namespace brisvel
