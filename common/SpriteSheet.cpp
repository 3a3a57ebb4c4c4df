/*
 * Loads sprite sheets and finds their frames by name. SpriteSheetResource::loadFromData reads the
 * texture name and frame records from the file bytes and starts an asynchronous load of the
 * texture. It then copies the records and wraps each one in a SpriteFrame stored in a
 * SpriteHashMap. SpriteSheet opens the resource by path and builds one material from the texture
 * on the first GetSpriteFrame or GetMaterial after the texture exists. That material can be
 * replaced by a shader material, and it is handed to every frame. Frames point into the resource's
 * records and texture, so they live only as long as the resource's map.
 */
#include "SpriteSheet.h"

#include <cstring>

#include "BrisvelHelper.h"
#include "brisvel/file/Data.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/Texture.h"
#include "brisvel/util/String.h"

using namespace brisvel;

namespace {

// The 64-byte name runs up to offset 68, where the 4-byte count begins; records follow directly
// after the count.
enum : u32 {
    kTextureNameOffset = 4,
    kTextureNameSize = 64,
    kCountOffset = 68,
    kRecordsOffset = 72,
};

}  // namespace

// ---------------------------------------------------------------------------
// SpriteFrame

SpriteFrame::SpriteFrame(const SpriteRecord* record_, Texture* texture_)
    : name(nullptr), texture(texture_), material(nullptr), record(record_) {
    int size = 0;
    // A null record gives an empty owned name; size receives the length and is not used.
    name = String_CreateDuplicate(record_ ? record_->name : "", &size);
}

SpriteFrame::~SpriteFrame() {
    delete[] name;
    SafeRelease(material);
}

void SpriteFrame::setMaterial(Material* m) {
    // Returning on the same pointer, and adding the new reference before releasing the old, keeps
    // a re-set material from being released early.
    if (m == material) return;
    if (m) m->addReference();
    if (material) material->release();
    material = m;
}

// ---------------------------------------------------------------------------
// SpriteHashMap

SpriteHashMap::SpriteHashMap(int frameCount) : slots(nullptr), slotCount(frameCount > 0 ? frameCount * 2 : 0) {
    // Twice the frame count keeps the table at most half full. A count of zero or less gives no
    // slots, and lookups return null.
    if (slotCount > 0) {
        slots = new SpriteFrame*[size_t(slotCount)];
        for (int i = 0; i < slotCount; ++i) slots[i] = nullptr;
    }
}

SpriteHashMap::~SpriteHashMap() {
    for (int i = 0; i < slotCount; ++i) delete slots[i];
    delete[] slots;
}

int SpriteHashMap::HashName(const char* name) const {
    if (slotCount <= 0 || !name) return 0;
    // Bytes are taken unsigned, so names with bytes of 0x80 and above still land
    // on a slot of the map.
    unsigned h = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
        h = (unsigned(*p) * 37u + h) % unsigned(slotCount);
    return int(h);
}

void SpriteHashMap::AddFrame(SpriteFrame* frame) {
    if (!frame) return;
    int h = HashName(frame->record ? frame->record->name : "");
    for (int i = 0; i < slotCount; ++i) {
        // Linear probing from the hash. The map owns the frame from here on; if every slot is
        // taken, the frame is deleted before the program stops.
        int slot = (h + i) % slotCount;
        if (!slots[slot]) {
            slots[slot] = frame;
            return;
        }
    }
    delete frame;
    Kernel_Panic("No room in map");
}

SpriteFrame* SpriteHashMap::GetFrame(const char* name) const {
    if (!name || slotCount <= 0) return nullptr;
    int h = HashName(name);
    // Empty slots do not end the search: every slot is looked at.
    for (int i = 0; i < slotCount; ++i) {
        SpriteFrame* frame = slots[(h + i) % slotCount];
        // Compares within 64 characters, the size of a record's name, so the first match in probe
        // order wins.
        if (frame && frame->record && String_AreEqualWithin(frame->record->name, name, 64)) return frame;
    }
    return nullptr;
}

void SpriteHashMap::SetMaterial(Material* material) {
    for (int i = 0; i < slotCount; ++i)
        if (slots[i]) slots[i]->setMaterial(material);
}

// ---------------------------------------------------------------------------
// SpriteSheetResource

Resource* SpriteSheetResource::CreateEmpty(unsigned id) { return new SpriteSheetResource(id); }

SpriteSheetResource::SpriteSheetResource(unsigned id) : Resource(id) {}

SpriteSheetResource::~SpriteSheetResource() { clear(); }

void SpriteSheetResource::clear() {
    // clear also runs at the start of every load, so a reload replaces the frames, records and
    // texture. Deleting the map deletes every frame it owns.
    delete frames;
    frames = nullptr;
    delete[] records;
    records = nullptr;
    frameCount = 0;
    SafeRelease(texture);
    SafeRelease(textureResource);
}

void SpriteSheetResource::loadFromData(Data* data) {
    clear();
    const u8* bytes = data ? data->bytes : nullptr;
    // Missing data or bytes count as a zero-length file: no texture name, no frames, and the load
    // still completes.
    u32 size = data && bytes ? data->size : 0;

    char textureName[kTextureNameSize] = {};
    u32 stated = 0;
    if (size >= kRecordsOffset) {
        std::memcpy(textureName, bytes + kTextureNameOffset, kTextureNameSize);
        // Forced to NUL in case the file's name fills all 64 bytes.
        textureName[kTextureNameSize - 1] = 0;
        // Copied with memcpy because the count sits inside a byte buffer; it is read in the
        // machine's byte order.
        std::memcpy(&stated, bytes + kCountOffset, 4);
    } else {
        Kernel_Log("SpriteSheet: %s is too short for a sheet (%u bytes)", getName(), size);
    }
    // A 372-byte file has room for (372-72)/100 = 3 records, so a stated count of 5 is cut to 3
    // and logged.
    u32 available = size > kRecordsOffset ? (size - kRecordsOffset) / u32(sizeof(SpriteRecord)) : 0;
    if (stated > available) {
        Kernel_Log("SpriteSheet: %s holds %u of %u frames", getName(), available, stated);
        stated = available;
    }

    if (textureName[0]) {
        char path[kFilePathMax];
        String_MustPrintf(path, sizeof path, "Textures/%s", textureName);
        Resource* loaded = Resource_LoadFromFileAsync(path);
        if (loaded && loaded->getType() != kResourceTypeTexture) {
            // A damaged name may point at a file of another kind (this very
            // sheet, say): the sheet then has no texture.
            Kernel_Log("SpriteSheet: %s names %s, which is not a texture", getName(), path);
            SafeRelease(loaded);
        }
        // A refused or failed load leaves both pointers null. areAllDependenciesLoaded then stays
        // false, and SpriteSheet never builds a material.
        textureResource = static_cast<TextureResource*>(loaded);
        if (textureResource) texture = Texture::LoadFromResource(textureResource, 0);
    }

    frameCount = int(stated);
    // At least one record is allocated, so records is not null even for an empty sheet.
    records = new SpriteRecord[stated > 0 ? stated : 1];
    if (stated) std::memcpy(static_cast<void*>(records), bytes + kRecordsOffset, size_t(stated) * sizeof(SpriteRecord));
    frames = new SpriteHashMap(frameCount);
    for (int i = 0; i < frameCount; ++i) {
        // Each copied name is ended at its last byte, so name comparisons stay inside the record.
        records[i].name[sizeof(records[i].name) - 1] = 0;
        frames->AddFrame(new SpriteFrame(&records[i], texture));
    }
    // Marked loaded while the texture may still be loading; areAllDependenciesLoaded reports that
    // part.
    doneLoading();
}

bool SpriteSheetResource::areAllDependenciesLoaded() {
    return textureResource && textureResource->isLoaded() && textureResource->areAllDependenciesLoaded();
}

SpriteFrame* SpriteSheetResource::GetSpriteFrame(const char* name) const {
    return frames ? frames->GetFrame(name) : nullptr;
}

void SpriteSheetResource::SetMaterial(Material* material) {
    if (frames) frames->SetMaterial(material);
}

// ---------------------------------------------------------------------------
// SpriteSheet

SpriteSheet::SpriteSheet(const char* path) {
    shaderPath[0] = 0;
    // A null path leaves the handle without a resource, and every lookup returns null.
    Resource* loaded = path ? Resource_LoadFromFileAsync(path) : nullptr;
    if (loaded && loaded->getType() != kResourceTypeSpriteSheet) {
        Kernel_Log("SpriteSheet: %s is not a sprite sheet", path);
        SafeRelease(loaded);
    }
    resource = static_cast<SpriteSheetResource*>(loaded);
}

SpriteSheet::~SpriteSheet() {
    SafeRelease(material);
    SafeRelease(resource);
}

void SpriteSheet::SetTextureFilter(TextureFilterMode filter) {
    textureFilter = filter;
    // Only recorded here; prepare writes it into the texture resource.
    filterSet = true;
}

// A null path is stored as empty, which means no shader.
void SpriteSheet::SetShader(const char* path) { String_MustCopy(shaderPath, path ? path : "", sizeof shaderPath); }

void SpriteSheet::prepare() {
    if (material) {
        if (filterPending) {
            TextureResource* t = resource->GetTextureResource();
            // Each call after the material exists retries the write until the texture resource
            // reports loaded.
            if (t && t->isLoaded()) {
                t->filter = textureFilter;
                filterPending = false;
            }
        }
        return;
    }
    // Nothing to build from before the sheet's file has been read.
    if (!resource || !resource->GetTexture()) return;

    material = Material::CreateFromTexture(resource->GetTexture(), blendMode);
    if (filterSet) {
        TextureResource* t = resource->GetTextureResource();
        // t is non-null here because loadFromData only sets a texture when its resource exists.
        t->filter = textureFilter;
        filterPending = !t->isLoaded();
    }
    // Frames get the plain material first. If a shader material is made, it replaces the plain one
    // in the sheet and in every frame, and the plain one is released.
    resource->SetMaterial(material);
    if (shaderPath[0]) {
        Material* shaded = Common::BrisvelHelper::CreateMaterial(material, shaderPath, 1, "color");
        // When CreateMaterial returns null, the plain material stays in use.
        if (shaded) {
            material->release();
            material = shaded;
            resource->SetMaterial(material);
        }
    }
}

const SpriteFrame* SpriteSheet::GetSpriteFrame(const char* name) {
    prepare();
    return resource ? resource->GetSpriteFrame(name) : nullptr;
}

Material* SpriteSheet::GetMaterial() {
    prepare();
    return material;
}
