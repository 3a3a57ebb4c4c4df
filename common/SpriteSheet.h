// Sprite sheets: one texture holding many named images ("frames") and a small
// ".ssht" file (resource type 100) that says where each frame lies in it.
//
// .ssht layout (little-endian): 4 bytes not read; the texture's file name
// (char[64], relative to "Textures/"); u32 frame count N; N records of 100
// bytes (SpriteRecord).
#pragma once

#include "brisvel/file/FilePath.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/render/RenderTypes.h"
#include "brisvel/resource/Resource.h"

namespace brisvel {
class Data;
class Material;
class Texture;
class TextureResource;
}  // namespace brisvel

// One frame record of a ".ssht" file.
struct SpriteRecord {
    char name[64];          // NUL-terminated
    brisvel::i32 x, y;      // source position in texels
    brisvel::i32 width, height;
    brisvel::i32 offsetX, offsetY;  // added to the draw position
    brisvel::u8 unused[12];
};
static_assert(sizeof(SpriteRecord) == 100, "sprite records are 100 bytes");

// One named image of a sheet. The texture and the record belong to the sheet's
// resource; the material is the one the sheet draws its frames with (each frame
// holds a reference, so a frame stays drawable while its sheet lives).
class SpriteFrame {
public:
    SpriteFrame(const SpriteRecord* record, brisvel::Texture* texture);
    ~SpriteFrame();
    SpriteFrame(const SpriteFrame&) = delete;
    SpriteFrame& operator=(const SpriteFrame&) = delete;

    void setMaterial(brisvel::Material* material);

    char* name;                    // owned copy of the record's name
    brisvel::Texture* texture;     // the sheet's texture (not counted)
    brisvel::Material* material;   // counted; null until the sheet is first used
    const SpriteRecord* record;
};

// Frames by name: open addressing over twice as many slots as frames.
class SpriteHashMap {
public:
    explicit SpriteHashMap(int frameCount);
    ~SpriteHashMap();
    SpriteHashMap(const SpriteHashMap&) = delete;
    SpriteHashMap& operator=(const SpriteHashMap&) = delete;

    // h = (byte x 37 + h) mod slot count over the name's bytes (taken as 0-255).
    int HashName(const char* name) const;
    // Stores the frame in the first empty slot from its hash on (owned).
    void AddFrame(SpriteFrame* frame);
    // The frame whose name matches within 64 characters; null when none.
    SpriteFrame* GetFrame(const char* name) const;
    void SetMaterial(brisvel::Material* material);

    int GetSlotCount() const { return slotCount; }
    SpriteFrame* GetSlot(int i) const { return slots[i]; }

private:
    SpriteFrame** slots;
    int slotCount;
};

class SpriteSheetResource : public brisvel::Resource {
public:
    static brisvel::Resource* CreateEmpty(unsigned id);
    explicit SpriteSheetResource(unsigned id);
    ~SpriteSheetResource() override;

    // Reads the sheet and asks for its texture. Counts and offsets are checked
    // against the file: a short file keeps the whole records it holds.
    void loadFromData(brisvel::Data* data) override;
    // True once the texture's resource and its own dependencies are loaded.
    bool areAllDependenciesLoaded() override;

    // Null before the sheet is read and for names it does not hold.
    SpriteFrame* GetSpriteFrame(const char* name) const;
    void SetMaterial(brisvel::Material* material);

    // Null until the sheet has been read.
    brisvel::Texture* GetTexture() const { return texture; }
    brisvel::TextureResource* GetTextureResource() const { return textureResource; }
    int GetFrameCount() const { return frameCount; }
    const SpriteHashMap* GetFrameMap() const { return frames; }

private:
    void clear();

    brisvel::TextureResource* textureResource = nullptr;  // counted
    brisvel::Texture* texture = nullptr;                  // counted
    SpriteHashMap* frames = nullptr;
    SpriteRecord* records = nullptr;
    int frameCount = 0;
};

// The handle game code owns: opens the sheet by path and builds the material
// its frames are drawn with when it is first used.
class SpriteSheet {
public:
    explicit SpriteSheet(const char* path);
    ~SpriteSheet();
    SpriteSheet(const SpriteSheet&) = delete;
    SpriteSheet& operator=(const SpriteSheet&) = delete;

    // These take effect at the first use only.
    void SetBlendMode(brisvel::FragmentBlendMode mode) { blendMode = mode; }
    void SetTextureFilter(brisvel::TextureFilterMode filter);
    void SetShader(const char* shaderPath);

    // Null for an unknown name, and while the sheet's file has not been read.
    const SpriteFrame* GetSpriteFrame(const char* name);
    // Null while the sheet's file has not been read.
    brisvel::Material* GetMaterial();

    SpriteSheetResource* GetResource() const { return resource; }

private:
    // Builds the material once the sheet has been read.
    void prepare();

    brisvel::FragmentBlendMode blendMode = 1;
    char shaderPath[brisvel::kFilePathMax];
    brisvel::TextureFilterMode textureFilter = 1;
    SpriteSheetResource* resource = nullptr;  // counted
    brisvel::Material* material = nullptr;     // counted
    bool filterSet = false;
    // A filter chosen at first use, still to be written into a texture that had
    // not loaded then (its file would have overwritten it).
    bool filterPending = false;
};
