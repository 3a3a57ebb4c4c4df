/*
 * Manages the local user on the null platform and that user's save files, each a container file in
 * the save-data folder. UserNull is built once from the OS account name and fills its list in
 * initSaveFiles from the ".sav" files already on disk, without loading them. Each SaveFile loads
 * and saves at once through a MetaSaveFile container. The asynchronous forms only set flags, which
 * SaveFile::update turns into delegate notifications; UserNull::update calls it for every file, so
 * it has to be called regularly for those notifications to arrive.
 */
#include "brisvel/social/User.h"

#include <cstring>
#include <string>
#include <vector>

#include "brisvel/file/File.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/social/MetaSaveFile.h"
#include "brisvel/util/String.h"
#include "platform/os/Filesystem.h"
#include "platform/os/Os.h"

namespace brisvel {

namespace {

// kMaxOsUserName sizes the buffer handed to os::GetUserName, and kMaxSaveNameLength is the longest
// stem IsValidName accepts.
enum { kMaxPath = 260, kMaxSaveNameLength = 21, kMaxOsUserName = 258 };

const char kSaveExtension[] = "sav";

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// Collects the names of a folder listing that are not folders.
void AddFileName(void* user, const char* name, bool isDirectory) {
    if (!isDirectory) static_cast<std::vector<std::string>*>(user)->push_back(name);
}

// The extension of a file name (after its last '.'), or null.
const char* GetExtension(const char* name) {
    const char* dot = std::strrchr(name, '.');
    return dot ? dot + 1 : nullptr;
}

}  // namespace

// User --------------------------------------------------------------------

User::User(const char* userName) { String_Copy(name, userName ? userName : "", int(sizeof(name))); }

// SaveFile ------------------------------------------------------------------

bool SaveFile::IsValidName(const char* text) {
    // The name must pass the character check first, so the reserved-prefix test below only ever
    // sees name characters. For example, "Sce_a" lowercases to "sce_" and is refused, while
    // "scene" differs at '_' and is accepted.
    if (!text) return false;
    size_t length = std::strlen(text);
    if (length > kMaxSaveNameLength) return false;
    for (size_t i = 0; i < length; ++i)
        if (!IsNameChar(text[i])) return false;
    static const char kReserved[] = "sce_";
    // Names shorter than the four-character prefix cannot start with it; the empty name also ends
    // here and passes.
    if (length < 4) return true;
    for (size_t i = 0; i < 4; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != kReserved[i]) return true;
    }
    return false;
}

void SaveFile::setTitle(const char* text) { String_Copy(title, text ? text : "", int(sizeof(title))); }

void SaveFile::setDescription(const char* text) {
    String_Copy(description, text ? text : "", int(sizeof(description)));
}

void SaveFile::setIcon(const Data* newIcon) {
    // Any previous icon is released first; with a null argument the file is left with no icon.
    SafeRelease(icon);
    if (newIcon) icon = newIcon->createDuplicate();
}

void SaveFile::setData(const void* bytes, unsigned size) {
    SafeRelease(data);
    data = Data::CreateWithCopy(bytes, size);
}

bool SaveFile::getFilePath(char* out, int size) const {
    const char* folder = File_GetSaveDataDirectory();
    // An empty save-data folder means there is nowhere to write, so no path is built.
    if (!folder[0]) return false;
    return String_Printf(out, size, "%s/%s.%s", folder, name, extension);
}

bool SaveFile::save() {
    char path[kMaxPath];
    if (!getFilePath(path, kMaxPath)) {
        Kernel_Log("SaveFile: no path for %s", name);
        return false;
    }
    MetaSaveFile container(title, description, icon, data);
    return container.writeToFile(path);
}

bool SaveFile::load() {
    char path[kMaxPath];
    if (!getFilePath(path, kMaxPath)) {
        Kernel_Log("SaveFile: no path for %s", name);
        return false;
    }
    // Read into a container of its own first, so that a file that cannot be
    // read leaves what this save file holds untouched.
    MetaSaveFile container;
    // Nothing held by this object is touched until the read has succeeded.
    if (!container.readFromFile(path)) return false;
    SafeRelease(icon);
    SafeRelease(data);
    // Duplicates are kept, so the blobs held here stay independent of the local container, which
    // goes away when this method returns.
    if (container.getIconData()) icon = container.getIconData()->createDuplicate();
    if (container.getSaveData()) data = container.getSaveData()->createDuplicate();
    setTitle(container.getTitle());
    setDescription(container.getDescription());
    return true;
}

bool SaveFile::saveAsync() {
    bool ok = save();
    // After success, saving stays true, and isSaving reports it, until update sends the
    // notification. A failure sets saveFailed instead, so each call leads to exactly one
    // notification.
    saving = ok;
    saveFailed = !ok;
    return ok;
}

bool SaveFile::loadAsync() {
    bool ok = load();
    loading = ok;
    loadFailed = !ok;
    return ok;
}

void SaveFile::update() {
    // Each flag is cleared before its delegates run, so an operation a delegate starts from the
    // callback keeps its own flags.
    if (saving) {
        saving = false;
        Social_NotifyDelegates([this](ISocialDelegate* d) { d->notifySaveFileDidSave(this); });
    }
    if (saveFailed) {
        saveFailed = false;
        Social_NotifyDelegates([this](ISocialDelegate* d) { d->notifySaveFileFailedToSave(this, kSaveFileErrorFailed); });
    }
    if (loading) {
        loading = false;
        Social_NotifyDelegates([this](ISocialDelegate* d) { d->notifySaveFileDidLoad(this); });
    }
    if (loadFailed) {
        loadFailed = false;
        Social_NotifyDelegates([this](ISocialDelegate* d) { d->notifySaveFileFailedToLoad(this, kSaveFileErrorFailed); });
    }
}

bool SaveFile::deleteFile() {
    char path[kMaxPath];
    if (!getFilePath(path, kMaxPath)) {
        Kernel_Log("SaveFile: failed to delete %s", name);
        return false;
    }
    // A file that was never written (or is gone already) counts as deleted.
    if (!os::DeleteFile(path) && File_DoesLocalFileExist(path)) {
        Kernel_Log("SaveFile: failed to delete %s", path);
        return false;
    }
    return true;
}

// SaveFileNull --------------------------------------------------------------

SaveFileNull::SaveFileNull(User* fileOwner, const char* fileName) {
    owner = fileOwner;
    String_MustCopy(name, fileName ? fileName : "", int(sizeof(name)));
    // A trailing ".sav" in any case is cut off the name and kept as the extension. For example,
    // "slot1.SAV" gives the name "slot1" and the extension "SAV", so the path is rebuilt with the
    // case found on disk. Any other name keeps the default "sav".
    const char* ext = GetExtension(name);
    if (ext && String_AreEqualCI(ext, kSaveExtension)) {
        String_Copy(extension, ext, int(sizeof(extension)));
        name[ext - 1 - name] = 0;
    }
}

SaveFileNull::~SaveFileNull() {
    SafeRelease(data);
    SafeRelease(icon);
}

SaveFileNull* SaveFileNull::CreateEmpty(User* fileOwner, const char* fileName) {
    return new SaveFileNull(fileOwner, fileName);
}

// UserNull ------------------------------------------------------------------

UserNull* UserNull::CreateDefault() {
    char userName[kMaxOsUserName];
    int error = 0;
    // If the account name cannot be read, the error is logged and the user is called "default", so
    // a user is still created.
    if (!os::GetUserName(userName, int(sizeof(userName)), &error)) {
        Kernel_Log("user: failed to get user name (0x%x)", unsigned(error));
        String_Copy(userName, "default", int(sizeof(userName)));
    }
    return new UserNull(userName);
}

UserNull::UserNull(const char* userName) : User(userName) { initSaveFiles(); }

UserNull::~UserNull() {
    for (SaveFileNull* file : saveFiles) delete file;
    saveFiles.clear();
}

void UserNull::initSaveFiles() {
    std::string folder = File_GetSaveDataDirectory();
    // Without a save-data folder the list stays empty.
    if (folder.empty()) return;
    std::vector<std::string> entries;
    int error = 0;
    if (!os::ListDirectory(folder.c_str(), AddFileName, &entries, &error)) {
        Kernel_Log("user: failed to get save dir contents");
        return;
    }
    int found = 0;
    for (const std::string& entry : entries) {
        const char* ext = GetExtension(entry.c_str());
        if (!ext || !String_AreEqualCI(ext, kSaveExtension)) continue;
        // Only names this layer could have written are taken: anything else
        // (dots, blanks, too long) would map onto another file or not fit.
        std::string stem = entry.substr(0, entry.size() - 4);
        if (stem.empty() || !SaveFile::IsValidName(stem.c_str())) {
            Kernel_Log("user: skipping save file with invalid name %s", entry.c_str());
            continue;
        }
        std::string path = folder + "/" + entry;
        os::FileStatus status;
        if (!os::GetFileStatus(path.c_str(), &status) || !status.isRegularFile) continue;
        // Files of zero bytes are skipped, because they cannot hold a container.
        if (status.size == 0) {
            Kernel_Log("user: empty save file %s!", entry.c_str());
            continue;
        }
        // The full entry name is passed on, and the constructor splits off the extension again.
        saveFiles.append(new SaveFileNull(this, entry.c_str()));
        ++found;
    }
    Kernel_Log("user: found %d save files", found);
}

SaveFileNull* UserNull::getSaveFileWithName(const char* fileName) const {
    if (!fileName) return nullptr;
    for (SaveFileNull* file : saveFiles)
        if (String_AreEqualCI(file->getName(), fileName)) return file;
    return nullptr;
}

bool UserNull::hasSaveFileWithName(const char* fileName) const { return getSaveFileWithName(fileName) != nullptr; }

SaveFileNull* UserNull::createSaveFileWithName(const char* fileName) {
    if (!File_GetSaveDataDirectory()[0]) return nullptr;
    if (!fileName || !fileName[0] || !SaveFile::IsValidName(fileName)) {
        Kernel_Log("user: invalid save file name %s", fileName ? fileName : "(null)");
        return nullptr;
    }
    // Asking again for a name that is already listed returns that same object, ignoring case, so
    // no duplicate entry is made. A new file exists only in memory until it is saved.
    if (SaveFileNull* existing = getSaveFileWithName(fileName)) return existing;
    SaveFileNull* file = SaveFileNull::CreateEmpty(this, fileName);
    saveFiles.append(file);
    return file;
}

bool UserNull::deleteSaveFileAt(int index) {
    if (index < 0 || index >= saveFiles.count) return false;
    SaveFileNull* file = saveFiles[index];
    // If the file on disk cannot be removed, the entry stays listed and the object is kept.
    if (!file->deleteFile()) return false;
    saveFiles.removeAt(index);
    delete file;
    return true;
}

bool UserNull::deleteSaveFile(SaveFileNull* file) {
    int index = saveFiles.indexOf(file);
    if (index < 0) return false;
    return deleteSaveFileAt(index);
}

SaveFileNull* UserNull::getSaveFileAt(int index) const {
    return index >= 0 && index < saveFiles.count ? saveFiles[index] : nullptr;
}

void UserNull::update() {
    for (i32 i = 0; i < saveFiles.count; ++i) saveFiles[i]->update();
}

}  // namespace brisvel
