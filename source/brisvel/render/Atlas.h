// Atlases: one texture holding many small images, each a named section of its
// texture resource. While an atlas lives it is registered in a module-wide list
// (in order of creation), and Texture::LoadFromFile asks that list first
// (Atlas_FindFile), so that an image some atlas holds is drawn from the atlas
// texture instead of being read from its own file. The module starts and ends
// with the render module.
#pragma once

#include "brisvel/kernel/ReferencedObject.h"
#include "brisvel/render/Texture.h"

namespace brisvel {

class Image;
class TextureResource;

class Atlas : public ReferencedObject {
public:
    // Holds the resource (one reference) and registers itself.
    explicit Atlas(TextureResource* resource);
    // Leaves the list (the last atlas moves into its place) and releases the resource.
    ~Atlas() override;

    // A new atlas on the texture file (loaded asynchronously).
    static Atlas* CreateFromFile(const char* path);
    // The registered atlas whose resource has that name (ignoring case), with
    // one more reference; otherwise CreateFromFile.
    static Atlas* LoadFromFile(const char* path);
    // A new atlas on a texture made from the image and its section table.
    static Atlas* CreateFromImage(Image* image, const AtlasSectionData* sections, int count);

    // The index of the section holding the file, or -1.
    int findSectionForFile(const char* name) const;
    TextureResource* getResource() const { return resource; }

private:
    TextureResource* resource;
};

void Atlas_Begin();
// Stops the program ("atlas: atlases still loaded") while atlases are alive.
void Atlas_End();
// The first registered atlas holding the file; its section index goes to
// *index. Null (and *index untouched) when no atlas holds it.
Atlas* Atlas_FindFile(const char* name, int* index);
// The registered atlases in list order.
int Atlas_GetNumAtlases();
Atlas* Atlas_GetAtlasAt(int index);

}  // namespace brisvel
