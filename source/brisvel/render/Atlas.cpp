/*
 * Keeps a registry of live atlases: the constructor appends to it and the destructor removes from
 * it, so lookups by file name can reuse an atlas or find which atlas section holds an image. Each
 * of the three creators returns a new atlas that holds one reference on its texture resource.
 * LoadFromFile first scans the registry for a resource of the same name before creating one.
 * Atlas_End must run after every atlas has been released, or the program stops.
 */
#include "brisvel/render/Atlas.h"

#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/util/String.h"

namespace brisvel {

namespace {

// The living atlases in order of creation (not counted).
FlexArray<Atlas*>& AtlasList() {
    // A function-local static, built on first use, so the list exists before any atlas is
    // constructed.
    static FlexArray<Atlas*> list;
    return list;
}

}  // namespace

void Atlas_Begin() {}

void Atlas_End() {
    if (AtlasList().count > 0) Kernel_Panic("atlas: atlases still loaded");
}

Atlas::Atlas(TextureResource* r) : resource(r) {
    if (resource) resource->addReference();
    AtlasList().append(this);
}

Atlas::~Atlas() {
    FlexArray<Atlas*>& list = AtlasList();
    int i = list.indexOf(this);
    if (i >= 0) {
        list[i] = list[list.count - 1];
        --list.count;
    }
    if (resource) resource->release();
}

Atlas* Atlas::CreateFromFile(const char* path) {
    Resource* loaded = Resource_LoadFromFileAsync(path);
    // Only a non-null resource of another type is refused, and its reference is dropped before
    // null is returned.
    if (loaded && loaded->getType() != kResourceTypeTexture) {
        Kernel_Log("atlas: %s is not a texture file", path);
        loaded->release();
        return nullptr;
    }
    TextureResource* r = static_cast<TextureResource*>(loaded);
    Atlas* atlas = new Atlas(r);
    if (r) r->release();  // the atlas holds its own
    return atlas;
}

Atlas* Atlas::LoadFromFile(const char* path) {
    for (Atlas* atlas : AtlasList()) {
        if (atlas->resource && path && String_AreEqualCI(atlas->resource->getName(), path)) {
            atlas->addReference();
            return atlas;
        }
    }
    return CreateFromFile(path);
}

Atlas* Atlas::CreateFromImage(Image* image, const AtlasSectionData* sections, int count) {
    TextureResource* r = TextureResource::CreateFromAtlasImage(image, sections, count);
    if (!r) return nullptr;
    Atlas* atlas = new Atlas(r);
    r->release();
    return atlas;
}

int Atlas::findSectionForFile(const char* name) const {
    // A null resource or a null name gives -1 without asking the resource.
    return resource && name ? resource->findSectionForFile(name) : -1;
}

Atlas* Atlas_FindFile(const char* name, int* index) {
    for (Atlas* atlas : AtlasList()) {
        int i = atlas->findSectionForFile(name);
        if (i != -1) {
            if (index) *index = i;
            return atlas;
        }
    }
    return nullptr;
}

int Atlas_GetNumAtlases() { return AtlasList().count; }

Atlas* Atlas_GetAtlasAt(int index) {
    FlexArray<Atlas*>& list = AtlasList();
    return index >= 0 && index < list.count ? list[index] : nullptr;
}

}  // namespace brisvel
