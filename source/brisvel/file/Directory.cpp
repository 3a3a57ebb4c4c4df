/*
 * Lists a folder through os::ListDirectory, whose callback sorts each name into files or
 * sub-folders, and searches for a file under a root. The recursive search is breadth first. An
 * array of listings serves as the queue, and each folder's sub-folders are appended behind it. A
 * device/inode pair kept per folder stops a folder reached twice from being listed again.
 */
#include "brisvel/file/Directory.h"

#include <cerrno>
#include <cstring>

#include "brisvel/file/File.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/util/String.h"
#include "platform/os/Filesystem.h"

namespace brisvel {

namespace {

void AddListedName(void* user, const char* name, bool isDirectory) {
    Directory* directory = static_cast<Directory*>(user);
    // The '.' test covers "." and ".." as well as hidden sub-folders.
    if (isDirectory && name[0] == '.') return;
    DirectoryName entry;
    if (!String_Copy(entry.name, name, sizeof(entry.name))) return;  // does not fit: left out
    if (isDirectory)
        directory->subdirectories.append(entry);
    else
        directory->files.append(entry);
}

struct FolderIdentity {
    u64 device;
    u64 inode;
    bool operator==(const FolderIdentity& other) const { return device == other.device && inode == other.inode; }
};

}  // namespace

Directory::Directory() { path[0] = '\0'; }

Directory::~Directory() = default;

bool Directory::getAllContents(const char* folder) {
    subdirectories.clear();
    files.clear();
    // Both lists were cleared above, so a failed listing leaves them empty while path keeps its
    // earlier value.
    int error = 0;
    // The listing reports names only once the folder has been read whole.
    if (!os::ListDirectory(folder, AddListedName, this, &error)) return false;
    String_MustCopy(path, folder, kFilePathMax);
    return true;
}

bool FileLocator::getFilePath(FilePath* out, const char* name) const {
    // A name with a folder part is always looked up directly, recursive or not. out is filled even
    // when the file is not there.
    if (recursive && !FilePath_ContainsDelimiter(name)) return getRecursiveFilePath(out, name);
    out->printf("%s/%s", root, name);
    return File_DoesLocalFileExist(out->path);
}

bool FileLocator::getRecursiveFilePath(FilePath* out, const char* name) const {
    FlexArray<Directory*> listed;
    FlexArray<FolderIdentity> seen;
    Directory* first = new Directory();
    if (!first->getAllContents(root)) {
        delete first;
        return false;
    }
    listed.append(first);
    FolderIdentity identity;
    // Seeding the list with the root makes a link back to the root count as already seen.
    if (os::GetFileIdentity(root, &identity.device, &identity.inode)) seen.append(identity);

    bool found = false;
    // The queue grows while it is walked. The search stops after the folder holding the first
    // match, whose own sub-folders have already been listed by then.
    for (i32 i = 0; i < listed.count && !found; ++i) {
        Directory* current = listed[i];
        for (const DirectoryName& sub : current->subdirectories) {
            char subPath[256];
            String_MustPrintf(subPath, sizeof(subPath), "%s/%s", current->path, sub.name);
            // A folder reached twice (through a link) is searched once, so a
            // link back up the tree cannot make the search endless.
            if (os::GetFileIdentity(subPath, &identity.device, &identity.inode)) {
                // A folder whose identity cannot be read is never marked as seen.
                if (seen.indexOf(identity) >= 0) continue;
                seen.append(identity);
            }
            Directory* listing = new Directory();
            if (listing->getAllContents(subPath))
                listed.append(listing);
            else
                delete listing;
        }
        for (const DirectoryName& file : current->files) {
            if (std::strcmp(file.name, name) == 0) {
                out->printf("%s/%s", current->path, name);
                found = true;
                break;
            }
        }
    }
    for (Directory* d : listed) delete d;
    if (!found) Kernel_Log("file: could not find file %s", name);
    return found;
}

}  // namespace brisvel
