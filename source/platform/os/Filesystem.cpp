#include "platform/os/Filesystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace os {

namespace {

// A native copy of a path on the stack.
struct NativePath {
    char text[kNativePathMax];
    bool ok;
    explicit NativePath(const char* path) { ok = ToNativePath(text, sizeof(text), path); }
};

}  // namespace

bool ToNativePath(char* out, int size, const char* path) {
    if (!out || size <= 0) return false;
    if (!path) {
        out[0] = '\0';
        return false;
    }
    size_t length = std::strlen(path);
    if (length >= size_t(size)) {
        out[0] = '\0';
        return false;
    }
    for (size_t i = 0; i < length; ++i) out[i] = path[i] == '\\' ? '/' : path[i];
    out[length] = '\0';
    return true;
}

bool GetFileStatus(const char* path, FileStatus* status) {
    NativePath native(path);
    struct stat st;
    if (!native.ok || ::stat(native.text, &st) != 0) return false;
    if (status) {
        status->size = uint64_t(st.st_size);
        status->modifiedTime = int64_t(st.st_mtime);
        status->isDirectory = S_ISDIR(st.st_mode);
        status->isRegularFile = S_ISREG(st.st_mode);
    }
    return true;
}

FILE* OpenFile(const char* path, const char* mode) {
    NativePath native(path);
    if (!native.ok) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    return std::fopen(native.text, mode);
}

int OpenFileForReading(const char* path) {
    NativePath native(path);
    if (!native.ok) {
        errno = ENAMETOOLONG;
        return -1;
    }
    return ::open(native.text, O_RDONLY | O_CLOEXEC);
}

void CloseFileDescriptor(int fd) {
    if (fd >= 0) ::close(fd);
}

bool MakeDirectory(const char* path, int* error) {
    NativePath native(path);
    if (!native.ok) {
        if (error) *error = ENAMETOOLONG;
        return false;
    }
    if (::mkdir(native.text, 0777) == 0) {
        if (error) *error = 0;
        return true;
    }
    if (error) *error = errno;
    return false;
}

bool RemoveDirectoryTree(const char* path) {
    NativePath native(path);
    if (!native.ok || native.text[0] == '\0') return false;
    std::error_code ec;
    std::filesystem::path p(native.text);
    // Only real folders: a link to a folder is not followed into.
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(p, ec))) return false;
    std::filesystem::remove_all(p, ec);
    return !ec;
}

bool CopyRegularFile(const char* from, const char* to) {
    NativePath a(from), b(to);
    if (!a.ok || !b.ok) return false;
    std::error_code ec;
    std::filesystem::copy_file(a.text, b.text, std::filesystem::copy_options::overwrite_existing, ec);
    return !ec;
}

bool DeleteFile(const char* path) {
    NativePath native(path);
    return native.ok && ::unlink(native.text) == 0;
}

bool RenameFile(const char* from, const char* to) {
    NativePath a(from), b(to);
    return a.ok && b.ok && std::rename(a.text, b.text) == 0;
}

bool CopyFileMode(const char* from, const char* to) {
    NativePath a(from), b(to);
    struct stat st;
    if (!a.ok || !b.ok || ::stat(a.text, &st) != 0) return false;
    return ::chmod(b.text, st.st_mode & 07777) == 0;
}

bool FlushFileToDisk(FILE* file) {
    if (!file) return false;
    if (std::fflush(file) != 0) return false;
    return ::fsync(::fileno(file)) == 0;
}

bool CreateTemporaryFile(char* out, int size, const char* dir, const char* prefix) {
    if (!out || size <= 0) return false;
    out[0] = '\0';
    std::string folder;
    if (dir) {
        NativePath native(dir);
        if (!native.ok) return false;
        folder = native.text;
    } else {
        const char* tmp = std::getenv("TMPDIR");
        folder = (tmp && tmp[0]) ? tmp : "/tmp";
    }
    if (folder.empty()) folder = ".";
    std::string pattern = folder + "/" + (prefix ? prefix : "") + "XXXXXX";
    if (pattern.size() >= size_t(size)) return false;
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    int fd = ::mkstemp(buffer.data());
    if (fd < 0) return false;
    ::close(fd);
    std::memcpy(out, buffer.data(), buffer.size());
    return true;
}

bool GetWorkingDirectory(char* out, int size) {
    if (!out || size <= 0) return false;
    return ::getcwd(out, size_t(size)) != nullptr;
}

bool ListDirectory(const char* path, ListDirectoryCallback callback, void* user, int* error) {
    NativePath native(path);
    if (!native.ok) {
        if (error) *error = ENAMETOOLONG;
        return false;
    }
    DIR* dir = ::opendir(native.text);
    if (!dir) {
        if (error) *error = errno;
        return false;
    }
    struct Entry {
        std::string name;
        bool isDirectory;
    };
    std::vector<Entry> entries;
    while (struct dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        bool isDirectory = false;
        if (e->d_type == DT_DIR) {
            isDirectory = true;
        } else if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st;
            if (::fstatat(::dirfd(dir), e->d_name, &st, 0) == 0) isDirectory = S_ISDIR(st.st_mode);
        }
        entries.push_back(Entry{e->d_name, isDirectory});
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    for (const Entry& e : entries) callback(user, e.name.c_str(), e.isDirectory);
    if (error) *error = 0;
    return true;
}

bool GetFileIdentity(const char* path, uint64_t* device, uint64_t* inode) {
    NativePath native(path);
    struct stat st;
    if (!native.ok || ::stat(native.text, &st) != 0) return false;
    *device = uint64_t(st.st_dev);
    *inode = uint64_t(st.st_ino);
    return true;
}

}  // namespace os
