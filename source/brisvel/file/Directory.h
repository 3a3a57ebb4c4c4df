// Folder listings and file searches.
#pragma once

#include "brisvel/file/FilePath.h"
#include "brisvel/kernel/FlexArray.h"

namespace brisvel {

// A name in a folder listing (names of 64 bytes or more are left out).
struct DirectoryName {
    char name[64];
};

// The sub-folders and files of one folder, each sorted by name. Sub-folders
// whose names start with '.' are skipped; files starting with '.' are listed.
class Directory {
public:
    Directory();
    ~Directory();
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;

    // Lists the folder: true for a folder that can be read (an empty one
    // included), false for one that cannot (the path is then not stored).
    bool getAllContents(const char* path);

    int getNumSubdirectories() const { return subdirectories.count; }
    const char* getSubdirectoryAt(int index) const { return subdirectories[index].name; }
    int getNumFiles() const { return files.count; }
    const char* getFileAt(int index) const { return files[index].name; }
    const char* getPath() const { return path; }

    FlexArray<DirectoryName> subdirectories;
    FlexArray<DirectoryName> files;
    char path[kFilePathMax];
};

// Finds files under a root folder, either directly ("root/name") or, when
// recursive and the name has no folder part, breadth first through every
// sub-folder: a shallower match wins; within one depth folders are searched in
// name order. File names compare exactly.
class FileLocator {
public:
    FileLocator(const char* root, bool recursive) : root(root), recursive(recursive) {}

    bool getFilePath(FilePath* out, const char* name) const;
    bool getRecursiveFilePath(FilePath* out, const char* name) const;

    const char* root;
    bool recursive;
};

}  // namespace brisvel
