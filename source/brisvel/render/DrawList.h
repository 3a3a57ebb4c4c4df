// The draws of one class of geometry of a scene, drawn when the scene ends: each
// entry's shader binding and sort key are resolved lazily, the entries are sorted
// by key, entries outside the list's scene mask are skipped, local transforms
// are set when they change and each mesh is drawn with its material.
#pragma once

#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/math/Vector.h"
#include "brisvel/render/RenderMemoryManager.h"
#include "brisvel/render/RenderTypes.h"

namespace brisvel {

class RenderMesh;
class Material;
class ShaderBinding;
class ShaderResource;
class ShaderVariant;

class DrawList {
public:
    struct Entry {
        RenderMesh* mesh;                // counted
        Material* material;              // counted
        const ShaderBinding* binding;    // null until resolved
        u32 sortKey;
        Vector4 position;                // centre used for depth sorting
        i32 firstTransform;              // index into the transforms, -1 none
        i32 numTransforms;               // 0 none, 1 local, n skinned
        RenderMemoryManager::Stamp frameStamp;  // where a disposable mesh lives
    };

    DrawList() = default;
    ~DrawList();
    DrawList(const DrawList&) = delete;
    DrawList& operator=(const DrawList&) = delete;

    Entry* addMesh(RenderMesh* mesh, Material* material);
    Entry* addLocalMesh(RenderMesh* mesh, Material* material, const TransformMatrix& m, const Vector3* centre);
    Entry* addSkinnedMesh(RenderMesh* mesh, Material* material, const TransformMatrix* matrices, int n,
                          const Vector3* centre);
    // Releases every entry's mesh and material.
    void clear();
    void setSceneMask(u32 mask) { sceneMask = mask; }
    void setSortMode(RenderSortMode mode) { sortMode = mode; }
    // Resolves every entry against the shader (counted) / against each material's own.
    void setLockedShader(ShaderResource* shader);
    void clearLockedShader();
    u32 getSortKey(ShaderVariant* variant, const Vector3& position) const;
    static int CompareBySortKey(const void* a, const void* b);
    void draw();

    int getNumEntries() const { return entries.count; }
    const Entry& getEntryAt(int i) const { return entries[i]; }
    u32 getSceneMask() const { return sceneMask; }
    RenderSortMode getSortMode() const { return sortMode; }
    ShaderResource* getLockedShader() const { return lockedShader; }

private:
    Entry* append(RenderMesh* mesh, Material* material);
    void resolve(ShaderResource* shader);
    bool isStale(const Entry& e) const;

    FlexArray<Entry> entries;
    FlexArray<TransformMatrix> transforms;
    u32 sceneMask = 0xFFFFFFFFu;
    RenderSortMode sortMode = 0;
    ShaderResource* lockedShader = nullptr;  // counted
};

}  // namespace brisvel
