/*
 * File and buffer helpers for the social layer on POSIX systems. Data is a byte buffer with a
 * separate size and capacity, allocated through Memory_Alloc. The socialfs functions find and
 * create the save-data folder under the OS local app-data folder. They read a whole regular file
 * up to a size cap and replace a file atomically through a temporary file. The rest are thin
 * wrappers for getting a file's size, deleting, renaming, listing a folder and reading the
 * account's user name.
 */
#include "brisvel/social/SocialPlatform.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "brisvel/memory/Memory.h"
#include "brisvel/util/String.h"
#include "platform/os/Os.h"

namespace brisvel {

namespace social_local {

// With zero capacity, bytes stays null. In every case the size starts at zero until a caller sets
// it.
Data* Data::CreateEmpty(unsigned newCapacity) {
    Data* data = new Data();
    if (newCapacity > 0) {
        data->bytes = static_cast<u8*>(Memory_Alloc(newCapacity, __FILE__, __LINE__));
        data->capacity = newCapacity;
    }
    return data;
}

Data::~Data() { Memory_Free(bytes); }

// Keeps the source's capacity but copies only the bytes in use.
Data* Data::createDuplicate() const {
    Data* copy = CreateEmpty(capacity);
    if (size > 0) std::memcpy(copy->bytes, bytes, size);
    copy->size = size;
    return copy;
}

}  // namespace social_local

namespace socialfs {

namespace {

const char kApplicationFolder[] = "velmorack";

// write may take fewer bytes than asked, so the loop resumes at the first unwritten byte. EINTR is
// retried and any other error fails. A size of zero returns true without writing.
bool WriteAll(int fd, const void* bytes, u32 size) {
    const u8* p = static_cast<const u8*>(bytes);
    u32 left = size;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= u32(n);
    }
    return true;
}

}  // namespace

// With null bytes or a zero size, the result has capacity size but size 0.
Data* CreateDataWithCopy(const void* bytes, u32 size) {
    Data* data = Data::CreateEmpty(size);
    if (size > 0 && bytes) {
        std::memcpy(data->bytes, bytes, size);
        data->size = size;
    }
    return data;
}

// Returns an empty string on failure. It makes the folder tree on every call, so the folder exists
// whenever a path is returned.
std::string GetSaveDataDirectory() {
    char base[512];
    if (!os::GetLocalAppDataFolder(base, int(sizeof(base)))) return std::string();
    std::string folder = std::string(base) + "/" + kApplicationFolder;
    if (!os::CreateFolderTree(folder.c_str())) return std::string();
    return folder;
}

ReadResult ReadWholeFile(const char* path, u32 maxSize, Data** out) {
    *out = nullptr;
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    // Only a file that does not exist counts as missing; any other open error is a failure.
    if (fd < 0) return errno == ENOENT ? kReadMissing : kReadFailed;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return kReadFailed;
    }
    // Compared as 64 bits before the cast to u32, so a large file is refused instead of being cut
    // down. For example, 5 GiB against a cap of 0x4000000 gives kReadTooLarge.
    if (u64(st.st_size) > maxSize) {
        ::close(fd);
        return kReadTooLarge;
    }
    u32 size = u32(st.st_size);
    Data* data = Data::CreateEmpty(size);
    u32 got = 0;
    while (got < size) {
        ssize_t n = ::read(fd, data->bytes + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        // A read of zero bytes, such as a file that shrank after fstat, ends the loop. The size
        // check below then turns it into kReadFailed.
        if (n <= 0) break;
        got += u32(n);
    }
    ::close(fd);
    if (got != size) {
        data->release();
        return kReadFailed;
    }
    data->size = size;
    *out = data;
    return kReadOk;
}

bool WriteFileAtomically(const char* path, const void* bytes, u32 size) {
    if (!path || !*path) return false;
    // Writes to path plus ".tmp", truncating any earlier temporary file. Because the rename only
    // happens after a full write, fsync and close, a failure leaves the old file intact and
    // removes the temporary file.
    std::string temp = std::string(path) + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes, size) && fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(temp.c_str(), path) != 0) ok = false;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    std::string folder(path);
    size_t slash = folder.find_last_of('/');
    // The parent folder of the path: "a/b.dat" gives "a", "/b.dat" gives "/", and "b.dat" gives
    // ".".
    folder = slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : folder.substr(0, slash));
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A directory that cannot be opened or synced does not change the result; the rename has
    // already happened.
    if (dirFd >= 0) {
        fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool GetFileSize(const char* path, u64* size) {
    struct stat st;
    if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    *size = u64(st.st_size);
    return true;
}

bool DeleteFile(const char* path, bool* wasMissing) {
    *wasMissing = false;
    // A file that is already gone counts as success, reported through wasMissing.
    if (::unlink(path) == 0) return true;
    if (errno == ENOENT) {
        *wasMissing = true;
        return true;
    }
    return false;
}

bool RenameFile(const char* from, const char* to) { return std::rename(from, to) == 0; }

bool ListFiles(const char* folder, std::vector<std::string>* names) {
    names->clear();
    DIR* dir = ::opendir(folder);
    if (!dir) return false;
    std::string base(folder);
    while (struct dirent* entry = ::readdir(dir)) {
        std::string full = base + "/" + entry->d_name;
        struct stat st;
        // stat follows links, so a link to a regular file is listed, while "." and ".." are
        // skipped as folders. Only bare names are stored, sorted in byte order.
        if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names->push_back(entry->d_name);
    }
    ::closedir(dir);
    std::sort(names->begin(), names->end());
    return true;
}

bool GetOsUserName(char* out, int size, int* error) {
    *error = 0;
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may give -1 for no limit, in which case the buffer starts at 1024 bytes.
    size_t bufferSize = suggested > 0 ? size_t(suggested) : 1024;
    for (;;) {
        std::vector<char> buffer(bufferSize);
        struct passwd pw;
        struct passwd* result = nullptr;
        int rc = getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &result);
        // ERANGE doubles the buffer (1024, 2048, and so on). Once it reaches 1 MiB, a further
        // ERANGE falls through as an error.
        if (rc == ERANGE && bufferSize < (1u << 20)) {
            bufferSize *= 2;
            continue;
        }
        if (rc != 0 || !result || !result->pw_name || !result->pw_name[0]) {
            *error = rc != 0 ? rc : ENOENT;
            return false;
        }
        // The name is copied into out, limited to size bytes.
        String_Copy(out, result->pw_name, size);
        return true;
    }
}

}  // namespace socialfs

}  // namespace brisvel
