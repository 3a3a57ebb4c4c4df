/*
 * Keeps the resource database as one fixed array of rows allocated up front and converts between
 * rows, row indices and ids. Rows come from a free list first and then from a high-water mark that
 * only grows. Embedded ids form a chain per owner row, and a cursor on the owner walks that chain.
 * The directory half builds a package's folder tree from an already checked TOC, creating one
 * database row per listed file. It also resolves relative folder paths through that tree.
 */
#include "brisvel/resource/ResourceDatabase.h"

#include <cctype>
#include <cstring>

#include "brisvel/kernel/Kernel.h"
#include "brisvel/memory/Memory.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/util/LittleEndian.h"
#include "brisvel/util/String.h"

namespace brisvel {

// ---------------------------------------------------------------------------
// ResourceDatabase

ResourceDatabase::ResourceDatabase(unsigned requested) {
    // Clamped to the index mask and raised to at least 2, so the array always holds the reserved
    // row 0 plus at least one usable row.
    capacity = requested;
    if (capacity > kResourceIdIndexMask) capacity = kResourceIdIndexMask;
    if (capacity < 2) capacity = 2;
    entries = static_cast<ResourceEntry*>(Memory_Alloc(sizeof(ResourceEntry) * capacity, __FILE__, __LINE__));
    std::memset(static_cast<void*>(entries), 0, sizeof(ResourceEntry) * capacity);
    // Row 0 is never handed out. Index 0 marks the end of the free list and means "no row" in
    // getEntry, so fresh rows start at 1.
    nextFresh = 1;
    freeHead = 0;
}

ResourceDatabase::~ResourceDatabase() { Memory_Free(entries); }

ResourceEntry* ResourceDatabase::createEntry(const char* name) {
    u32 index;
    // Freed rows are reused last-freed first. The high-water mark grows only while the free list
    // is empty.
    if (freeHead != 0) {
        index = freeHead;
        freeHead = entries[index].next;
    } else if (nextFresh < capacity) {
        index = nextFresh++;
    } else {
        // Reached when every usable row is live. The dump logs what fills the table before the
        // program stops.
        dumpAllResources();
        Kernel_Panic("ResourceDatabase: ran out of IDs!");
    }
    ResourceEntry* entry = &entries[index];
    // Clears every field, including a reused row's isFree flag and stale next link, before the
    // name is copied; a null name becomes empty.
    std::memset(static_cast<void*>(entry), 0, sizeof(*entry));
    String_MustCopy(entry->name, name ? name : "", sizeof(entry->name));
    return entry;
}

ResourceEntry* ResourceDatabase::getEntry(unsigned index) {
    // Only the range is checked, so rows on the free list are still returned.
    if (index == 0 || index >= nextFresh) return nullptr;
    return &entries[index];
}

ResourceEntry* ResourceDatabase::getEntryForID(unsigned id) {
    // The index part of an id is one more than the row index: masked bits of 5 name row 4, and 0
    // names no row.
    unsigned bits = id & kResourceIdIndexMask;
    if (bits == 0) return nullptr;
    return getEntry(bits - 1);
}

unsigned ResourceDatabase::allocDynamicID(const char* name, unsigned type) {
    ResourceEntry* entry = createEntry(name);
    return ResourceID_Make(type, getIndex(entry), true);
}

void ResourceDatabase::freeDynamicID(unsigned id) {
    ResourceEntry* entry = getEntryForID(id);
    if (!entry || entry->isFree) return;  // a row is never put on the free list twice
    // The row is pushed onto the head of the free list, so the next createEntry takes it; its name
    // stays until then.
    entry->resource = nullptr;
    entry->isFree = 1;
    entry->next = freeHead;
    freeHead = getIndex(entry);
}

unsigned ResourceDatabase::allocEmbeddedID(unsigned ownerId, const char* name, unsigned type) {
    ResourceEntry* owner = getEntryForID(ownerId);
    if (!owner) Kernel_Panic("resource: tried to alloc an ownerless embedded ID");
    // The n-th embedded id asked for after a (re)parse of the owner is always
    // the same id: the chain is walked with the owner's cursor and grown only
    // at its end.
    ResourceEntry* last = owner->cursor ? getEntryForID(owner->cursor) : nullptr;
    // With no cursor the walk starts at the owner's first embedded id, otherwise after the last id
    // handed out. E.g. with chain A→B and cursor 0, the first call returns A and the second B; the
    // third creates C and links B.next = C.
    u32 following = last ? last->next : owner->next;
    if (following != 0 && getEntryForID(following)) {
        owner->cursor = following;
        return following;
    }
    // createEntry may reuse rows, but never moves them: the pointers stay valid.
    ResourceEntry* entry = createEntry(name);
    // createEntry zeroed the row, so its next is 0 and the new id ends the chain.
    entry->ownerId = ownerId;
    unsigned id = ResourceID_Make(type, getIndex(entry), false);
    if (last)
        last->next = id;
    else
        owner->next = id;
    owner->cursor = id;
    return id;
}

void ResourceDatabase::dumpAllResources() {
    Kernel_Log("ResourceDatabase: printing all loaded resources");
    int loaded = 0;
    long long mainMemory = 0, videoMemory = 0;
    // Rows 1 up to nextFresh cover every row ever handed out, freed ones included.
    for (u32 i = 1; i < nextFresh; ++i) {
        ResourceEntry& e = entries[i];
        Resource* r = e.resource;
        // Only rows that came from a package folder are listed, but every row with a live resource
        // counts toward the totals.
        if (e.directory) {
            Kernel_Log("%4d: %s, flags:%s%s", int(i), e.name, r ? (r->isLoaded() ? " loaded" : " loading") : "",
                       e.ownerId ? " embedded" : "");
        }
        if (r) {
            ++loaded;
            mainMemory += r->memory[0];
            videoMemory += r->memory[1];
        }
    }
    Kernel_Log("ResourceDatabase: TOTALS: %d loaded resources, %d KB main mem, %d KB vram", loaded,
               int(mainMemory / 1024), int(videoMemory / 1024));
}

void ResourceDatabase::dumpLoadedResources() {
    Kernel_Log("ResourceDatabase: printing all loaded resources");
    int count = 0;
    long long mainMemory = 0, videoMemory = 0;
    for (u32 i = 1; i < nextFresh; ++i) {
        ResourceEntry& e = entries[i];
        Resource* r = e.resource;
        // Only rows with a live resource are listed; per-resource sizes are shown in whole KB,
        // rounded down.
        if (!r) continue;
        Kernel_Log("%4d: %s, %d refs, mem: %d, %d KB, flags:%s%s%s", int(i), e.name, r->getReferenceCount(),
                   r->memory[0] / 1024, r->memory[1] / 1024, r->isLoaded() ? "" : " loading",
                   e.ownerId ? " embedded" : "", (r->id & kResourceIdDynamicFlag) ? " dynamic" : "");
        ++count;
        mainMemory += r->memory[0];
        videoMemory += r->memory[1];
    }
    Kernel_Log("ResourceDatabase: TOTALS: %d resources, %d KB main mem, %d KB vram", count, int(mainMemory / 1024),
               int(videoMemory / 1024));
}

// ---------------------------------------------------------------------------
// ResourceDirectory

namespace {

inline bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Fields of a directory record.
struct DirectoryRecord {
    // Points into the record bytes; the name is not copied.
    const char* name;
    u32 numSubdirectories, subdirectoryOffset, numFiles, fileOffset;
};

// Reads the four little-endian counts and offsets that follow the 32-byte name field of a 48-byte
// record.
DirectoryRecord ReadDirectoryRecord(const u8* record) {
    return DirectoryRecord{reinterpret_cast<const char*>(record), LittleEndian_ReadU32(record + 32),
                           LittleEndian_ReadU32(record + 36), LittleEndian_ReadU32(record + 40),
                           LittleEndian_ReadU32(record + 44)};
}

}  // namespace

ResourceDirectory::ResourceDirectory(const char* directoryPath, ResourcePackage* owner, ResourceDirectory* parentDirectory)
    : package(owner), parent(parentDirectory) {
    // The path is copied into the object and name is derived from that copy, so neither depends on
    // the caller's string.
    String_MustCopy(path, directoryPath, kFilePathMax);
    name = FilePath_GetName(path);
}

ResourceDirectory::~ResourceDirectory() {
    // Only the folder tree is owned. The rows in resources belong to the database and are left
    // alone.
    for (ResourceDirectory* sub : subdirectories) delete sub;
}

ResourceDirectory* ResourceDirectory::getDirectoryAtRelativePath(const char* relative) {
    ResourceDirectory* current = this;
    const char* rest = relative;
    // A null or empty path returns this folder itself.
    while (rest && *rest) {
        ResourceDirectory* match = nullptr;
        const char* after = nullptr;
        for (ResourceDirectory* sub : current->subdirectories) {
            size_t length = std::strlen(sub->name);
            // Empty names are skipped, and the first sub-folder whose name matches ignoring case
            // is taken.
            if (length == 0 || !String_AreEqualWithinCI(rest, sub->name, int(length))) continue;
            // The name must not be a mere prefix of a longer one.
            if (std::strlen(rest) < length) continue;
            // The length check above keeps this read inside the string. The name must be followed
            // by the end of the string or by '/' or '\\'.
            char c = rest[length];
            if (c != '\0' && !IsSeparator(c)) continue;
            match = sub;
            after = rest + length;
            break;
        }
        // A component with no matching sub-folder fails the whole lookup.
        if (!match) return nullptr;
        // E.g. rest "tex//ui" matches sub-folder "tex", the separator loop skips both slashes, and
        // the walk continues with "ui".
        current = match;
        while (IsSeparator(*after)) ++after;
        rest = after;
    }
    return current;
}

ResourceEntry* ResourceDirectory::getResourceWithName(const char* fileName) {
    for (ResourceEntry* entry : resources)
        if (String_AreEqualCI(entry->name, fileName)) return entry;
    return nullptr;
}

void ResourceDirectory::initFromData(const u8* recordBytes, const u8* base) {
    DirectoryRecord record = ReadDirectoryRecord(recordBytes);
    // Sub-folders are built depth first before this folder's own files, so row indices follow that
    // order.
    for (u32 i = 0; i < record.numSubdirectories; ++i) {
        // No bounds are checked here; CheckData has already shown that every record lies inside
        // the file.
        const u8* subRecord = base + record.subdirectoryOffset + u64(i) * 48;
        char subPath[kFilePathMax];
        // The sub-folder's path is the parent path, a separator and the record's name as the TOC
        // spells it.
        String_MustPrintf(subPath, kFilePathMax, "%s%c%s", path, kFilePathSeparator,
                          reinterpret_cast<const char*>(subRecord));
        ResourceDirectory* sub = new ResourceDirectory(subPath, package, this);
        subdirectories.append(sub);
        sub->initFromData(subRecord, base);
    }
    ResourceDatabase* database = Resource_GetDatabase();
    for (u32 i = 0; i < record.numFiles; ++i) {
        const char* fileName = reinterpret_cast<const char*>(base + record.fileOffset + u64(i) * 40);
        // Each listed file gets a new database row that points back to this folder.
        ResourceEntry* entry = database->createEntry(fileName);
        entry->directory = this;
        addResource(entry);
    }
}

ResourceDirectory* ResourceDirectory::CreateTreeFromData(ResourcePackage* package, const char* rootPath, const u8* base) {
    ResourceDirectory* root = new ResourceDirectory(rootPath, package, nullptr);
    // The root record sits at byte 44. Its name is not used; the given root path is used instead.
    root->initFromData(base + 44, base);
    return root;
}

}  // namespace brisvel
