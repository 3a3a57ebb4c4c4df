/*
 * Parses and checks shader files and hands out the program-wide shader keys. initFromData first
 * runs CheckData over the whole buffer. It then takes a key range from the registry, drops what an
 * earlier load made, reads the sampler records and creates each variant through
 * ShaderVariant::CreateFromData. Memory added by samplers and variants is reported to the resource
 * and also tallied in contentMemory, so that clearContents can take back exactly that amount on
 * the next load. The key registry is a function-local array plus one running counter shared by
 * every shader.
 */
#include "brisvel/render/Shader.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "brisvel/file/Data.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/memory/Memory.h"
#include "brisvel/util/String.h"

namespace brisvel {

namespace {

// Assembles four bytes least significant first, so the result depends neither on host byte order
// nor on alignment.
u32 ReadU32(const u8* p) { return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24); }
i32 ReadI32(const u8* p) { return i32(ReadU32(p)); }

// The header fields the loader reads.
struct ShaderHeader {
    u32 version;
    u32 variantOffset;
    i32 numVariants;
    u32 samplerOffset;
    i32 numSamplers;
};

// Reads the fields at byte offsets 4, 12, 16, 20 and 24; the caller must already know the buffer
// holds kShaderHeaderSize bytes.
ShaderHeader ReadHeader(const u8* bytes) {
    ShaderHeader h;
    h.version = ReadU32(bytes + 4);
    h.variantOffset = ReadU32(bytes + 12);
    h.numVariants = ReadI32(bytes + 16);
    h.samplerOffset = ReadU32(bytes + 20);
    h.numSamplers = ReadI32(bytes + 24);
    return h;
}

// Variant record i, copied out of the file (records need not be aligned).
ShaderVariantData ReadVariantRecord(const u8* base, const ShaderHeader& h, i32 i) {
    ShaderVariantData record;
    // The offset is computed in 64 bits so that index times 120 cannot wrap; the copy stays inside
    // the buffer only once CheckData has bounded the whole table.
    std::memcpy(&record, base + h.variantOffset + u64(i) * kShaderVariantRecordSize, sizeof record);
    return record;
}

const u8* SamplerRecord(const u8* base, const ShaderHeader& h, i32 i) {
    // Hands back a pointer into the file rather than a copy, since sampler records are read byte
    // by byte.
    return base + h.samplerOffset + u64(i) * kShaderSamplerRecordSize;
}

// The decimal number at the start of a text as an int (0 when there is none),
// held within the range of int.
i32 ParseIndex(const char* text) {
    // Text without leading digits gives 0, so a usage of plain "scene" yields index 0; strtol
    // itself clamps to the range of long before the int checks.
    long v = std::strtol(text, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return i32(v);
}

// The key registry. It is never emptied: a resource id that comes back gets
// its old keys.
FlexArray<ShaderKeyEntry>& KeyList() {
    // A function-local static is built on first use, so the registry exists before any shader
    // loads, whatever the order of static initialisation.
    static FlexArray<ShaderKeyEntry> list;
    return list;
}
// The key the next fresh range begins at; ranges are handed out back to back and are never given
// back.
u32 sNextShaderKey = 0;

}  // namespace

// ---------------------------------------------------------------------------
// Key registry

u32 Shader_AcquireKeys(u32 resourceId, u32 numVariants) {
    // A shader made outside the resource system (id 0) has nothing to share
    // its keys by: it gets a range of its own and no entry.
    if (resourceId == 0) {
        // With the counter at 20, a shader of 4 variants gets keys 20 to 23 and the counter moves
        // to 24.
        u32 first = sNextShaderKey;
        sNextShaderKey += numVariants;
        return first;
    }
    FlexArray<ShaderKeyEntry>& list = KeyList();
    // A linear search by id. With the counter at 10, id 5 with 3 variants first gets 10 (counter
    // 13). Loaded again with 3 it gets 10; with 4 it moves to 13 (counter 17) and keys 10 to 12
    // stay unused.
    for (ShaderKeyEntry& e : list) {
        if (e.resourceId != resourceId) continue;
        if (numVariants > e.numVariants) {
            // The old range is too small for the file now: a fresh one, so
            // that the extra variants do not take another shader's keys.
            e.firstKey = sNextShaderKey;
            e.numVariants = numVariants;
            sNextShaderKey += numVariants;
        }
        return e.firstKey;
    }
    ShaderKeyEntry e = {resourceId, sNextShaderKey, numVariants};
    list.append(e);
    sNextShaderKey += numVariants;
    return e.firstKey;
}

int Shader_GetNumKeyEntries() { return KeyList().count; }

// An index outside 0 to count-1 gives null instead of reading past the registry.
const ShaderKeyEntry* Shader_GetKeyEntryAt(int index) {
    FlexArray<ShaderKeyEntry>& list = KeyList();
    return index >= 0 && index < list.count ? &list[index] : nullptr;
}

u32 Shader_GetNextKey() { return sNextShaderKey; }

// ---------------------------------------------------------------------------
// ShaderSampler

ShaderSampler::ShaderSampler() {
    // Only the texts need clearing here; the three indices start at -1 from their member
    // initialisers.
    name[0] = '\0';
    usage[0] = '\0';
}

void ShaderSampler::initFromData(const u8* record) {
    // Copies bounded by the record's 32 bytes whatever their end: a name
    // without its NUL fails String_MustCopy rather than reading on.
    char text[33];
    std::memcpy(text, record, 32);
    text[32] = '\0';
    String_MustCopy(name, text, sizeof name);
    std::memcpy(text, record + 32, 32);
    text[32] = '\0';
    String_MustCopy(usage, text, sizeof usage);
    // Read as a signed byte, so a stored 0xFF becomes -1 (no matrix).
    texCoordMatrixIndex = i32(i8(record[64]));
    sceneTextureIndex = -1;
    shadowIndex = -1;
    // Compares only the prefix: "scene3" sets sceneTextureIndex to 3 and leaves shadowIndex at -1,
    // and a usage that matches neither prefix keeps both at -1.
    if (String_AreEqualWithin(usage, "scene", 5)) sceneTextureIndex = ParseIndex(usage + 5);
    else if (String_AreEqualWithin(usage, "shadow", 6)) shadowIndex = ParseIndex(usage + 6);
}

// ---------------------------------------------------------------------------
// ShaderVariant and ShaderBinding

void ShaderVariant::initFromData(const ShaderVariantData* record) {
    char text[33];
    std::memcpy(text, record->name, 32);
    text[32] = '\0';
    // The name goes through a terminated buffer, so a full 32-character name without its NUL still
    // ends.
    String_Copy(name, text, sizeof name);
    numTexCoords = record->numTexCoords;
    numColors = record->numColors;
    numIndices = record->numIndices;
    // Any non-zero byte in the record counts as set.
    flag = record->flag != 0;
    maxPointLights = record->maxPointLights;
    maxSpotLights = record->maxSpotLights;
    maxDirectionalLights = record->maxDirectionalLights;
}

ShaderBinding::ShaderBinding(ShaderVariant* v) : variant(v) {
    // The location count is fixed from the shader's sampler count when the binding is built.
    // Samplers allocated later are not covered, and getSamplerLocation answers -1 for them.
    ShaderResource* shader = v ? v->getShader() : nullptr;
    numLocations = shader ? shader->getNumSamplers() : 0;
    if (numLocations > 0) {
        locations = static_cast<i32*>(Memory_Alloc(sizeof(i32) * size_t(numLocations), __FILE__, __LINE__));
        for (i32 i = 0; i < numLocations; ++i) locations[i] = -1;
    }
}

ShaderBinding::~ShaderBinding() { Memory_Free(locations); }

// ---------------------------------------------------------------------------
// ShaderResource

Resource* ShaderResource::CreateEmpty(unsigned id) {
    ShaderResource* shader = new ShaderResource(id);
    // Only the object itself is counted here; samplers and variants are added as a load makes
    // them.
    shader->addMemoryUsage(kMemoryRegionMain, int(sizeof(ShaderResource)));
    return shader;
}

ShaderResource::ShaderResource(unsigned resourceId) : Resource(resourceId) {}

ShaderResource::~ShaderResource() {
    for (ShaderVariant* v : variants) delete v;
    delete[] samplers;
}

// Subtracts only what contentMemory recorded, so the size counted by CreateEmpty stays. Both
// tallies then read 0, so the next load starts afresh.
void ShaderResource::clearContents() {
    for (ShaderVariant* v : variants) delete v;
    variants.clear();
    delete[] samplers;
    samplers = nullptr;
    numSamplers = 0;
    for (int region = 0; region < 2; ++region) {
        if (contentMemory[region]) addMemoryUsage(MemoryRegion(region), -contentMemory[region]);
        contentMemory[region] = 0;
    }
}

void ShaderResource::allocateSamplers(int n) {
    // Earlier samplers are dropped, not kept; an n of 0 or less leaves none.
    delete[] samplers;
    samplers = nullptr;
    numSamplers = 0;
    if (n > 0) {
        samplers = new ShaderSampler[size_t(n)];
        numSamplers = n;
    }
}

bool ShaderResource::CheckData(const u8* bytes, u32 size, const char** reason) {
    // Every failure goes through fail, so reason is written only when the caller passed somewhere
    // to put it.
    auto fail = [reason](const char* text) {
        if (reason) *reason = text;
        return false;
    };
    if (reason) *reason = nullptr;
    if (!bytes || size < kShaderHeaderSize) return fail("the file is shorter than its header");
    ShaderHeader h = ReadHeader(bytes);
    if (h.version != kShaderFileVersion) return fail("the version is not 9");
    if (h.numVariants < 0) return fail("the variant count is negative");
    if (h.numVariants == 0) return fail("the file has no variants");
    if (h.numSamplers < 0) return fail("the sampler count is negative");
    // The sums are made in 64 bits, so an offset near the top of the u32 range plus the records
    // exceeds size instead of wrapping to a small number.
    if (u64(h.variantOffset) + u64(h.numVariants) * kShaderVariantRecordSize > size)
        return fail("the variant records lie outside the file");
    // With no samplers the sampler offset is never looked at, so any value is accepted.
    if (h.numSamplers > 0 && u64(h.samplerOffset) + u64(h.numSamplers) * kShaderSamplerRecordSize > size)
        return fail("the sampler records lie outside the file");
    for (i32 i = 0; i < h.numVariants; ++i) {
        ShaderVariantData record = ReadVariantRecord(bytes, h, i);
        if (u64(record.sourceOffset) + u64(record.sourceLength) > size)
            return fail("a variant's source text lies outside the file");
        if (record.sourceLength == 0) return fail("a variant has no source text");
        // The whole 32 bytes are searched for a NUL; a record that passes keeps later string reads
        // within the field.
        if (!std::memchr(record.vertexEntry, 0, 32)) return fail("a vertex entry name is longer than 31 characters");
        if (!std::memchr(record.pixelEntry, 0, 32)) return fail("a pixel entry name is longer than 31 characters");
    }
    for (i32 i = 0; i < h.numSamplers; ++i) {
        const u8* record = SamplerRecord(bytes, h, i);
        if (!std::memchr(record, 0, 32)) return fail("a sampler name is not terminated");
        if (!std::memchr(record + 32, 0, 32)) return fail("a sampler usage is not terminated");
    }
    return true;
}

void ShaderResource::loadFromData(Data* data) {
    if (!data) Kernel_Panic("ShaderResource: invalid shader file %s: %s", getName(), "no data");
    initFromData(data->bytes, data->size);
}

void ShaderResource::initFromData(const unsigned char* bytes, u32 size) {
    // Checked ahead of CheckData so that a wrong version reports both numbers rather than the
    // general invalid-file message; it needs only the first eight bytes.
    if (bytes && size >= 8 && ReadU32(bytes + 4) != kShaderFileVersion)
        Kernel_Panic("ShaderResource: version mismatch (%d != %d)", int(ReadU32(bytes + 4)), int(kShaderFileVersion));
    const char* reason = nullptr;
    if (!CheckData(bytes, size, &reason))
        Kernel_Panic("ShaderResource: invalid shader file %s: %s", getName()[0] ? getName() : "(unnamed)", reason);
    const unsigned char* base = bytes;
    ShaderHeader h = ReadHeader(bytes);

    // 1. Keys.
    firstKey = Shader_AcquireKeys(getID(), u32(h.numVariants));

    // A file read again replaces what the last one made.
    clearContents();

    // 2. Samplers.
    if (h.numSamplers > 0) {
        // Samplers are set up before any variant is created, so numSamplers already holds its
        // final value while the variants are built.
        allocateSamplers(h.numSamplers);
        for (i32 i = 0; i < h.numSamplers; ++i) samplers[i].initFromData(SamplerRecord(base, h, i));
        int bytes = int(sizeof(ShaderSampler) * size_t(h.numSamplers));
        addMemoryUsage(kMemoryRegionMain, bytes);
        contentMemory[kMemoryRegionMain] += bytes;
    }

    // 3. Variants, each compiled now.
    variants.resize(h.numVariants);
    for (i32 i = 0; i < h.numVariants; ++i) {
        ShaderVariantData record = ReadVariantRecord(base, h, i);
        char name[33];
        std::memcpy(name, record.name, 32);
        name[32] = '\0';
        Kernel_Log("shader: creating variant %s", name);
        // Variant i gets key firstKey + i: a first key of 10 and three variants give keys 10, 11
        // and 12.
        ShaderVariant* v = ShaderVariant::CreateFromData(this, firstKey + u32(i), &record, base);
        if (!v) Kernel_Panic("shader: failed to create variant %s of shader %s", name, getName());
        variants.append(v);
        for (int region = 0; region < 2; ++region) {
            int bytes = int(v->getMemoryUsage(MemoryRegion(region)));
            addMemoryUsage(MemoryRegion(region), bytes);
            contentMemory[region] += bytes;
        }
    }
    // Reached only after every variant has been created; any failure before this point has already
    // stopped the program.
    doneLoading();
}

const ShaderSampler* ShaderResource::getSamplerForUsage(const char* usage) const {
    // Points into samplers, valid until the next load or allocateSamplers replaces the array.
    int i = getSamplerIndexForUsage(usage);
    return i < 0 ? nullptr : &samplers[i];
}

int ShaderResource::getSamplerIndexForUsage(const char* usage) const {
    if (!usage) return -1;
    for (i32 i = 0; i < numSamplers; ++i)
        if (String_AreEqual(samplers[i].usage, usage)) return i;
    return -1;
}

}  // namespace brisvel
