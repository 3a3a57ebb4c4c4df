// Resource packages: reading and checking "package.toc", the folder tree, and
// the package and path queries of the resource module.
#include <algorithm>
#include <cstring>
#include <memory>

#include "brisvel/file/Data.h"
#include "brisvel/file/File.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/resource/ResourceDatabase.h"
#include "brisvel/util/LittleEndian.h"
#include "brisvel/util/String.h"

namespace brisvel {

namespace {

// Both are owned here. ResourcePackage_End deletes the base package and every DLC package.
ResourcePackage* sBasePackage = nullptr;
FlexArray<ResourcePackage*> sDlcPackages;

// The length of a record's name when it is a name a lookup can reach:
// NUL-terminated within the field, not empty, no separators and no ':' (the
// package prefix), not starting with '%' (an environment variable), not "." or
// "..". -1 otherwise.
int CheckName(const u8* field, u32 fieldSize) {
    // A name that fills the whole field with no NUL is refused. E.g. "a.png" gives 5, while "",
    // ".", "..", "%X" and "a/b" give -1, and "..x" is allowed.
    const void* end = std::memchr(field, 0, fieldSize);
    if (!end) return -1;
    int length = int(static_cast<const u8*>(end) - field);
    if (length == 0 || field[0] == '%') return -1;
    for (int i = 0; i < length; ++i)
        if (field[i] == '/' || field[i] == '\\' || field[i] == ':') return -1;
    if ((length == 1 && field[0] == '.') || (length == 2 && field[0] == '.' && field[1] == '.')) return -1;
    return length;
}

// True when two of the names are equal ignoring case (the lookup would only
// ever reach the first). Sorts the list.
bool HasDuplicateName(FlexArray<const char*>* names) {
    // Sorting with the same case-insensitive compare puts names that differ only in case side by
    // side, so one pass over neighbours finds them, e.g. "Tex", "ui", "TEX".
    std::sort(names->begin(), names->end(), [](const char* a, const char* b) { return String_CompareCI(a, b) < 0; });
    for (i32 i = 1; i < names->count; ++i)
        if (String_CompareCI((*names)[i - 1], (*names)[i]) == 0) return true;
    return false;
}

// A directory record still to be checked: its byte offset and the length of its folder path,
// package folder included.
struct PendingRecord {
    u32 offset;
    u32 pathLength;
};

bool IsBasePackageName(const char* name) { return String_AreEqualCI(name, "base"); }

// True when a cleaned relative path climbs above the folder it is read from:
// it is "..", alone or followed by a separator. A name that only begins with
// two dots ("..x") is an ordinary folder name.
bool ClimbsAbove(const char* path) {
    // E.g. ".." and "../a" climb above the folder, while "..x/a" does not.
    return path[0] == '.' && path[1] == '.' && (path[2] == '\0' || path[2] == '/' || path[2] == '\\');
}

// A version mismatch reads the version word at bytes + 4, so bytes must hold at least 8 bytes.
// Other failures log the path, size and reason before stopping.
[[noreturn]] void PanicBadToc(ResourceTocStatus status, const u8* bytes, u32 size, const char* path, const char* reason) {
    if (status == kResourceTocVersionMismatch)
        Kernel_Panic("ResourcePackage: version mismatch (%d != %d)", int(LittleEndian_ReadU32(bytes + 4)),
                     int(kResourcePackageVersion));
    Kernel_Log("ResourcePackage: %s (%u bytes): %s", path, size, reason ? reason : "?");
    Kernel_Panic("ResourcePackage: invalid TOC");
}

}  // namespace

// ---------------------------------------------------------------------------
// Checking a TOC

ResourceTocStatus ResourcePackage::CheckData(const u8* bytes, u32 size, u32 rootPathLength, const char** reason,
                                             u32* numDirectories, u32* numFiles) {
    // Every failure except the version check goes through fail, which records the reason and
    // reports kResourceTocInvalid.
    auto fail = [reason](const char* text) {
        if (reason) *reason = text;
        return kResourceTocInvalid;
    };
    if (reason) *reason = nullptr;
    if (!bytes || size < 12) return fail("the file is shorter than its header");
    if (LittleEndian_ReadU32(bytes + 8) != size) return fail("the size field does not match the file's size");
    // The size and version words are checked before the full header length. A 12–91 byte file
    // whose size field matches but whose version is wrong reports a version mismatch.
    if (LittleEndian_ReadU32(bytes + 4) != kResourcePackageVersion) {
        if (reason) *reason = "wrong version";
        return kResourceTocVersionMismatch;
    }
    // 92 = the 44-byte prefix plus the 48-byte root record, so the root record is in bounds from
    // here on.
    if (size < kResourcePackageHeaderSize) return fail("the file is shorter than its header");
    if (rootPathLength >= kFilePathMax) return fail("the package folder's path is too long");

    // Each record takes at least 40 or 48 bytes, so these bound the totals; e.g. a 1000-byte file
    // allows at most 20 directories and 25 files. A record list that loops back keeps adding to
    // the totals until a bound is passed.
    const u64 maxDirectories = size / 48;
    const u64 maxFiles = size / 40;
    // The root counts as one directory.
    u64 directories = 1, files = 0;
    FlexArray<PendingRecord> pending;
    FlexArray<const char*> names;
    pending.append(PendingRecord{44, rootPathLength});
    // Records are checked from an explicit stack rather than by recursion.
    while (pending.count > 0) {
        PendingRecord current = pending[pending.count - 1];
        pending.removeAt(pending.count - 1);
        const u8* record = bytes + current.offset;
        u32 numSubdirectories = LittleEndian_ReadU32(record + 32), subdirectoryOffset = LittleEndian_ReadU32(record + 36);
        u32 numFileRecords = LittleEndian_ReadU32(record + 40), fileOffset = LittleEndian_ReadU32(record + 44);

        if (numSubdirectories > 0) {
            // The bound is computed in u64, so huge counts or offsets cannot wrap past size. Once
            // it holds, the u32 offsets below fit.
            if (u64(subdirectoryOffset) + u64(numSubdirectories) * 48 > size)
                return fail("sub-directory records lie outside the file");
            directories += numSubdirectories;
            if (directories > maxDirectories) return fail("more directory records than the file can hold");
            names.clear();
            for (u32 i = 0; i < numSubdirectories; ++i) {
                u32 offset = subdirectoryOffset + i * 48;
                int length = CheckName(bytes + offset, 32);
                if (length < 0) return fail("a directory name is not a valid name");
                // The path length is the parent length plus one separator plus the name. E.g.
                // package folder "data" (4) and sub-folder "tex" give 8; a file "a.png" inside it
                // gives 14.
                u32 pathLength = current.pathLength + 1 + u32(length);
                if (pathLength >= kFilePathMax) return fail("a directory path is too long");
                pending.append(PendingRecord{offset, pathLength});
                // names holds pointers into the TOC bytes and is cleared for each list, so
                // duplicates are only sought among siblings.
                names.append(reinterpret_cast<const char*>(bytes + offset));
            }
            if (HasDuplicateName(&names)) return fail("two sub-directories share a name (ignoring case)");
        }
        if (numFileRecords > 0) {
            if (u64(fileOffset) + u64(numFileRecords) * 40 > size) return fail("file records lie outside the file");
            files += numFileRecords;
            if (files > maxFiles) return fail("more file records than the file can hold");
            names.clear();
            for (u32 i = 0; i < numFileRecords; ++i) {
                const u8* record = bytes + fileOffset + i * 40;
                int length = CheckName(record, 40);
                if (length < 0) return fail("a file name is not a valid name");
                // Files are not pushed on the stack; only their full path length is checked.
                if (current.pathLength + 1 + u32(length) >= kFilePathMax) return fail("a file path is too long");
                names.append(reinterpret_cast<const char*>(record));
            }
            if (HasDuplicateName(&names)) return fail("two files of a directory share a name (ignoring case)");
        }
    }
    // The totals are written only for a valid TOC.
    if (numDirectories) *numDirectories = u32(directories);
    if (numFiles) *numFiles = u32(files);
    return kResourceTocValid;
}

// ---------------------------------------------------------------------------
// ResourcePackage

ResourcePackage::ResourcePackage(const char* packageName) : root(nullptr) {
    // A null name becomes empty.
    String_MustCopy(name, packageName ? packageName : "", sizeof(name));
}

ResourcePackage::~ResourcePackage() { delete root; }

void ResourcePackage::loadFromData(const char* directory, const u8* bytes, u32 size) {
    const char* reason = nullptr;
    // Checked here even when the caller already checked, so tree building always starts from a
    // checked TOC.
    ResourceTocStatus status = CheckData(bytes, size, u32(std::strlen(directory)), &reason);
    if (status != kResourceTocValid) PanicBadToc(status, bytes, size, directory, reason);
    // Any previous tree is replaced.
    delete root;
    root = ResourceDirectory::CreateTreeFromData(this, directory, bytes);
    ResourceDelegate* delegate = Resource_GetDelegate();
    // Only non-base packages are reported to the delegate.
    if (delegate && !IsBasePackageName(name)) delegate->notifyDlcPackageDidLoad(this);
}

void ResourcePackage::loadSynchronously(const char* directory) {
    char tocPath[kFilePathMax];
    String_MustPrintf(tocPath, sizeof(tocPath), "%s%c%s", directory, kFilePathSeparator, "package.toc");
    InputFile* file = File_OpenLocalFile(tocPath);
    if (!file) Kernel_Panic("Failed to load resource package %s", name);
    // Kernel_Update is pumped until isDone, and the file's data is read only after that.
    file->loadAsync(1000, nullptr, kFileLoadUseSharedBuffer);
    while (!file->isDone()) Kernel_Update();
    Kernel_Update();

    // Check before building; the file is closed before a bad TOC stops the
    // program, so nothing of it is left behind.
    Data* data = file->getData();
    const char* reason = nullptr;
    ResourceTocStatus status = CheckData(data->bytes, data->size, u32(std::strlen(directory)), &reason);
    // On success the tree is built while the data is still available, and only then is the file
    // closed.
    if (status == kResourceTocValid) {
        loadFromData(directory, data->bytes, data->size);
        File_Close(file);
        return;
    }
    // Up to 8 bytes and the size are copied out before closing, because PanicBadToc reads the
    // version word at byte 4 after the file is closed.
    u8 header[8] = {0};
    std::memcpy(header, data->bytes, data->size < 8 ? data->size : 8);
    u32 size = data->size;
    File_Close(file);
    PanicBadToc(status, header, size, tocPath, reason);
}

void ResourcePackage::unload() {
    ResourceDelegate* delegate = Resource_GetDelegate();
    // The delegate is told before the tree is deleted. Afterwards root is null and every lookup in
    // this package returns null.
    if (delegate && !IsBasePackageName(name)) delegate->notifyDlcPackageDidUnload(this);
    delete root;
    root = nullptr;
}

ResourceDirectory* ResourcePackage::findDirectoryForFile(const char* path) {
    // A package with no tree, such as a DLC whose folder is missing, finds nothing.
    if (!root || !path) return nullptr;
    const char* relative = path;
    if (FilePath_IsAbsolute(path)) {
        // An absolute path must lie under the package root; otherwise nothing is found.
        relative = FilePath_GetRelative(path, root->path);
        if (!relative) return nullptr;
    }
    char cleaned[kFilePathMax];
    // A path too long for the buffer, or one the cleanup rejects, finds nothing.
    if (!String_Copy(cleaned, relative, sizeof(cleaned)) || !FilePath_Cleanup(cleaned)) return nullptr;
    char directory[kFilePathMax];
    FilePath_MustGetDirectory(directory, sizeof(directory), cleaned);
    // A folder part of "." means the file sits directly in the root. E.g. "tex/ui/a.png" gives
    // "tex/ui", which is walked from the root, while "../a.png" climbs out and gives null.
    if (std::strcmp(directory, ".") == 0) return root;
    if (ClimbsAbove(directory)) return nullptr;  // above the package
    return root->getDirectoryAtRelativePath(directory);
}

ResourceDirectory* ResourcePackage::getDirectoryForFile(const char* path) {
    ResourceDirectory* directory = findDirectoryForFile(path);
    if (!directory) Kernel_Panic("ResourcePackage: directory not found for %s in package %s", path, name);
    return directory;
}

bool ResourcePackage::containsFile(const char* path) {
    ResourceDirectory* directory = findDirectoryForFile(path);
    // True only when the folder exists and holds a row with the file's name, compared ignoring
    // case.
    return directory && directory->getResourceWithName(FilePath_GetName(path)) != nullptr;
}

ResourcePackage* ResourcePackage::CreateBase(const char* directory) {
    // Held by unique_ptr until loaded, then ownership passes to the caller.
    std::unique_ptr<ResourcePackage> package(new ResourcePackage("base"));
    package->loadSynchronously(directory);
    return package.release();
}

ResourcePackage* ResourcePackage::CreateDlc(const char* packageName, int) {
    std::unique_ptr<ResourcePackage> package(new ResourcePackage(packageName));
    char path[kFilePathMax];
    // DLC folders sit inside the base package's root folder. With no base loaded, the base
    // directory is empty.
    String_MustPrintf(path, sizeof(path), "%s%c%s", Resource_GetBaseDirectory(), kFilePathSeparator, packageName);
    // A missing folder is not an error: the package is returned with no tree, so its lookups find
    // nothing.
    if (File_DoesDirectoryExist(path)) {
        Kernel_Log("ResourcePackage: loading %s", packageName);
        package->loadSynchronously(path);
    }
    return package.release();
}

// ---------------------------------------------------------------------------
// The package list

void ResourcePackage_Begin(const char* baseDirectory) {
    // Any earlier base and DLC packages are deleted first.
    ResourcePackage_End();
    sBasePackage = ResourcePackage::CreateBase(baseDirectory);
}

void ResourcePackage_End() {
    delete sBasePackage;
    sBasePackage = nullptr;
    for (ResourcePackage* package : sDlcPackages) delete package;
    sDlcPackages.clear();
}

void ResourcePackage_Update() {}

const char* Resource_GetBaseDirectory() { return (sBasePackage && sBasePackage->root) ? sBasePackage->root->path : ""; }

ResourcePackage* Resource_GetBasePackage() { return sBasePackage; }

int Resource_GetNumDlcPackages() { return sDlcPackages.count; }

ResourcePackage* Resource_GetDlcPackageAt(int index) {
    return (index >= 0 && index < sDlcPackages.count) ? sDlcPackages[index] : nullptr;
}

ResourcePackage* Resource_GetDlcPackageWithName(const char* packageName) {
    for (ResourcePackage* package : sDlcPackages)
        if (String_AreEqualCI(package->name, packageName)) return package;
    return nullptr;
}

ResourcePackage* Resource_CreateDlcPackage(const char* packageName, int flags, const char*) {
    // Names must be unique, ignoring case, across the base package and all DLC packages.
    if ((sBasePackage && String_AreEqualCI(sBasePackage->name, packageName)) || Resource_GetDlcPackageWithName(packageName))
        Kernel_Panic("resource: duplicate package name %s", packageName);
    ResourcePackage* package = ResourcePackage::CreateDlc(packageName, flags);
    // Appended even when its folder was missing.
    sDlcPackages.append(package);
    return package;
}

ResourcePackage* Resource_GetPackageForFile(const char* path) {
    char scheme[8];
    // E.g. "dlc1:tex/a.png" picks the DLC package named dlc1, or null if there is none; "base:..."
    // or a path with no scheme picks the base package.
    if (path && String_GetUriScheme(scheme, sizeof(scheme), path) && !(sBasePackage && String_AreEqualCI(scheme, sBasePackage->name)))
        return Resource_GetDlcPackageWithName(scheme);
    return sBasePackage;
}

bool Resource_GetFilePath(FilePath* out, const char* name) {
    if (!name) return false;
    ResourcePackage* package = Resource_GetPackageForFile(name);
    if (!package) return false;
    const char* rest = name;
    char scheme[8];
    // Everything after the first ':' is the path inside the package.
    if (String_GetUriScheme(scheme, sizeof(scheme), name)) rest = std::strchr(name, ':') + 1;
    ResourceDirectory* directory = package->findDirectoryForFile(rest);
    if (!directory) return false;
    ResourceEntry* entry = directory->getResourceWithName(FilePath_GetName(rest));
    if (!entry) return false;
    // The output uses the TOC's spelling of the folders and file name, not the caller's. E.g.
    // "Tex/A.PNG" listed as "tex/a.png" yields "<root>/tex/a.png".
    out->printf("%s%c%s", directory->path, kFilePathSeparator, entry->name);
    return true;
}

bool Resource_GetPathAtLocation(FilePath* out, const char* name, const char* location) {
    // Only the base package is searched.
    if (!name || !location || !sBasePackage || !sBasePackage->root) return false;
    ResourceDirectory* root = sBasePackage->root;
    const char* relative = location;
    if (FilePath_IsAbsolute(location)) {
        relative = FilePath_GetRelative(location, root->path);
        if (!relative) return false;
    }
    char cleaned[kFilePathMax];
    if (!String_Copy(cleaned, relative, sizeof(cleaned)) || !FilePath_Cleanup(cleaned)) return false;
    ResourceDirectory* directory = root;
    // An empty or "." location means the root.
    if (cleaned[0] != '\0' && std::strcmp(cleaned, ".") != 0) {
        if (ClimbsAbove(cleaned)) return false;
        directory = root->getDirectoryAtRelativePath(cleaned);
    }
    if (!directory) return false;
    // A name with its own folder part is resolved under the location folder. E.g. location "tex"
    // and name "ui/a.png" look for a.png in tex/ui.
    if (FilePath_ContainsDelimiter(name)) {
        char nameDirectory[kFilePathMax];
        // cleaned is reused for the name once the location has been resolved.
        String_Copy(cleaned, name, sizeof(cleaned));
        if (!FilePath_Cleanup(cleaned)) return false;
        FilePath_MustGetDirectory(nameDirectory, sizeof(nameDirectory), cleaned);
        if (std::strcmp(nameDirectory, ".") != 0) {
            if (ClimbsAbove(nameDirectory)) return false;
            directory = directory->getDirectoryAtRelativePath(nameDirectory);
            if (!directory) return false;
        }
    }
    ResourceEntry* entry = directory->getResourceWithName(FilePath_GetName(name));
    if (!entry) return false;
    out->printf("%s%c%s", directory->path, kFilePathSeparator, entry->name);
    return true;
}

}  // namespace brisvel
