#include "platform/os/Filesystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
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

// The folder part of a native path: "." without a separator, "/" for a path
// right under the root.
std::string ParentFolder(const char* path) {
    const char* slash = std::strrchr(path, '/');
    if (!slash) return ".";
    if (slash == path) return "/";
    return std::string(path, size_t(slash - path));
}

// Creates a new file "<folder>/<prefix>XXXXXX" with a unique name (mode
// 0600), puts its path in out and returns its descriptor; -1 (errno set, out
// empty) when it cannot be created or its path does not fit.
int CreateUniqueFile(char* out, size_t size, std::string folder, const char* prefix) {
    out[0] = '\0';
    if (folder.empty()) folder = ".";
    std::string pattern = folder + "/" + (prefix ? prefix : "") + "XXXXXX";
    if (pattern.size() >= size) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(out, pattern.c_str(), pattern.size() + 1);
    int fd = ::mkostemp(out, O_CLOEXEC);
    if (fd < 0) out[0] = '\0';
    return fd;
}

// Makes a rename in the folder of path durable.
void SyncFolderOf(const char* path) {
    int fd = ::open(ParentFolder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Keeps the first failure of a replacement.
void NoteFailure(FileReplacement* r, int error) {
    if (r->error == 0) r->error = error != 0 ? error : EIO;
}

void RemoveTemporary(FileReplacement* r) {
    if (r->tempPath[0]) ::unlink(r->tempPath);
    r->tempPath[0] = '\0';
}

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

int sNoReplaceRefusal = 0;  // a test's stand-in for the system's refusal (0: none)

// renameat2(RENAME_NOREPLACE) through the system call, which older C
// libraries do not wrap. -1 with errno ENOSYS where the kernel lacks it.
int RenameNoReplaceCall(const char* from, const char* to) {
    if (sNoReplaceRefusal) {
        errno = sNoReplaceRefusal;
        return -1;
    }
#ifdef SYS_renameat2
    return int(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE));
#else
    errno = ENOSYS;
    return -1;
#endif
}

// rename() once nothing is seen at the new name. Something made there between
// the look and the rename could still be replaced: the last resort.
bool RenameIfFree(const char* from, const char* to) {
    struct stat st;
    if (::lstat(to, &st) == 0) {
        errno = EEXIST;
        return false;
    }
    if (errno != ENOENT) return false;
    return ::rename(from, to) == 0;
}

// Renames from to to unless something (a file, a folder, a link) holds that
// name: false with errno EEXIST then. Both paths are native.
bool RenameWithoutReplacing(const char* from, const char* to) {
    if (RenameNoReplaceCall(from, to) == 0) return true;
    // The file system refuses the flag (EINVAL), the kernel lacks the call (ENOSYS), or a
    // sandbox's system-call filter refuses it (EPERM). A real lack of permission then
    // fails on the way below as well.
    if (errno != EINVAL && errno != ENOSYS && errno != EPERM) return false;
    struct stat st;
    if (::lstat(from, &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) return RenameIfFree(from, to);
    // A file: a second name for it, which link() never takes from anything
    // else, then the old name goes.
    if (::link(from, to) != 0) {
        // A file system without hard links.
        if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOTSUP) return RenameIfFree(from, to);
        return false;
    }
    if (::unlink(from) != 0) {
        int error = errno;
        ::unlink(to);
        errno = error;
        return false;
    }
    return true;
}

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

bool ReadWholeFile(const char* path, size_t maxBytes, std::vector<unsigned char>* out) {
    out->clear();
    int fd = OpenFileForReading(path);
    if (fd < 0) return false;
    unsigned char chunk[16384];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof(chunk));
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) break;
        int error = n < 0 ? errno : out->size() + size_t(n) > maxBytes ? EFBIG : 0;
        if (error) {
            ::close(fd);
            out->clear();
            errno = error;
            return false;
        }
        out->insert(out->end(), chunk, chunk + n);
    }
    ::close(fd);
    return true;
}

int MakeMemoryFile(const char* name, const void* bytes, size_t size, char* path, int pathSize) {
    if (path && pathSize > 0) path[0] = '\0';
    int fd = ::memfd_create(name, MFD_CLOEXEC);
    if (fd < 0) return -1;
    const char* at = static_cast<const char*>(bytes);
    size_t left = size;
    int error = 0;
    while (left > 0 && !error) {
        ssize_t n = ::write(fd, at, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        at += n;
        left -= size_t(n);
    }
    int length = std::snprintf(path, size_t(std::max(pathSize, 0)), "/proc/self/fd/%d", fd);
    if (!error && (length < 0 || length >= pathSize)) error = ENAMETOOLONG;
    // Without procfs the path names nothing.
    if (!error && ::access(path, R_OK) != 0) error = errno;
    if (error) {
        ::close(fd);
        if (path && pathSize > 0) path[0] = '\0';
        errno = error;
        return -1;
    }
    return fd;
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

bool MoveToFreeName(const char* from, const char* to, char* chosen, int size) {
    if (chosen && size > 0) chosen[0] = '\0';
    NativePath a(from), b(to);
    if (!a.ok || !b.ok) {
        errno = ENAMETOOLONG;
        return false;
    }
    char name[kNativePathMax];
    for (int n = 0; n <= 99; n++) {
        int length = n == 0 ? std::snprintf(name, sizeof(name), "%s", b.text)
                            : std::snprintf(name, sizeof(name), "%s.%d", b.text, n);
        if (length < 0 || length >= int(sizeof(name))) {
            errno = ENAMETOOLONG;
            return false;
        }
        if (RenameWithoutReplacing(a.text, name)) {
            if (chosen && size > 0 && !ToNativePath(chosen, size, name)) chosen[0] = '\0';
            SyncFolderOf(name);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;  // errno stays EEXIST
}

void SetNoReplaceRenameRefused(int error) { sNoReplaceRefusal = error; }

bool CopyFileMode(const char* from, const char* to) {
    NativePath a(from), b(to);
    struct stat st;
    if (!a.ok || !b.ok || ::stat(a.text, &st) != 0) return false;
    return ::chmod(b.text, st.st_mode & 07777) == 0;
}

bool FileReplacement_Begin(FileReplacement* r, const char* path, const char* tempPrefix, bool keepMode) {
    r->file = nullptr;
    r->error = 0;
    r->keepMode = keepMode;
    r->finished = false;
    r->tempPath[0] = '\0';
    if (!ToNativePath(r->path, sizeof(r->path), path) || r->path[0] == '\0') {
        NoteFailure(r, path && path[0] ? ENAMETOOLONG : ENOENT);
        return false;
    }
    int fd = -1;
    if (!tempPrefix) {
        if (std::snprintf(r->tempPath, sizeof(r->tempPath), "%s.tmp", r->path) >= int(sizeof(r->tempPath))) {
            r->tempPath[0] = '\0';
            NoteFailure(r, ENAMETOOLONG);
            return false;
        }
        fd = ::open(r->tempPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } else {
        fd = CreateUniqueFile(r->tempPath, sizeof(r->tempPath), ParentFolder(r->path), tempPrefix);
    }
    if (fd < 0) {
        // Nothing was created: a "<path>.tmp" that could not be opened is not ours to remove.
        NoteFailure(r, errno);
        r->tempPath[0] = '\0';
        return false;
    }
    r->file = ::fdopen(fd, "wb");
    if (!r->file) {
        NoteFailure(r, errno);
        ::close(fd);
        RemoveTemporary(r);
        return false;
    }
    return true;
}

bool FileReplacement_Write(FileReplacement* r, const void* bytes, size_t size) {
    if (!r->file) {
        NoteFailure(r, EBADF);
        return false;
    }
    if (size == 0) return true;
    errno = 0;
    if (std::fwrite(bytes, 1, size, r->file) == size) return true;
    NoteFailure(r, errno);
    return false;
}

bool FileReplacement_Finish(FileReplacement* r) {
    if (r->finished) return true;
    if (!r->file) {
        NoteFailure(r, EBADF);
        RemoveTemporary(r);
        return false;
    }
    bool ok = true;
    // A write error earlier on the stream leaves its errno behind unless a
    // later call failed too.
    if (std::fflush(r->file) != 0 || std::ferror(r->file)) {
        NoteFailure(r, errno);
        ok = false;
    } else if (::fsync(::fileno(r->file)) != 0) {
        NoteFailure(r, errno);
        ok = false;
    }
    if (std::fclose(r->file) != 0 && ok) {
        NoteFailure(r, errno);
        ok = false;
    }
    r->file = nullptr;
    if (!ok) {
        RemoveTemporary(r);
        return false;
    }
    r->finished = true;
    return true;
}

bool FileReplacement_Commit(FileReplacement* r) {
    if (!FileReplacement_Finish(r)) return false;
    if (r->keepMode) CopyFileMode(r->path, r->tempPath);  // no file to replace: the new one keeps its own
    if (std::rename(r->tempPath, r->path) != 0) {
        NoteFailure(r, errno);
        RemoveTemporary(r);
        return false;
    }
    r->tempPath[0] = '\0';
    SyncFolderOf(r->path);
    return true;
}

void FileReplacement_Abort(FileReplacement* r) {
    if (r->file) std::fclose(r->file);
    r->file = nullptr;
    r->finished = false;
    RemoveTemporary(r);
}

bool WriteFileAtomically(const char* path, const void* bytes, size_t size, int* error) {
    FileReplacement r;
    bool ok = FileReplacement_Begin(&r, path, nullptr, false);
    if (ok && !FileReplacement_Write(&r, bytes, size)) {
        FileReplacement_Abort(&r);
        ok = false;
    } else if (ok) {
        ok = FileReplacement_Commit(&r);
    }
    if (error) *error = ok ? 0 : r.error;
    return ok;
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
    int fd = CreateUniqueFile(out, size_t(size), folder, prefix);
    if (fd < 0) return false;
    ::close(fd);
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
