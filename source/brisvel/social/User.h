// Local users and their save files. On the null platform the one user is named
// after the operating-system account and its save files are ".sav" containers
// in the per-user save-data folder. Saves and loads run at once; their
// asynchronous forms report to the social delegates at the next Social_Update.
#pragma once

#include "brisvel/file/Data.h"
#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/social/Social.h"

namespace brisvel {

class User {
public:
    explicit User(const char* name);  // the name cut to 31 characters
    virtual ~User() = default;
    User(const User&) = delete;
    User& operator=(const User&) = delete;

    const char* getName() const { return name; }
    int getIndex() const { return index; }

    // Null-platform answers: no achievement service, no overlays, one save
    // device that is always valid.
    bool hasUnlockedAchievement(const Achievement*) const { return false; }
    void unlockAchievement(Achievement*) {}
    void invalidateSaveDevice() {}
    void showAchievementsOverlay() {}
    void showUserOverlay(int) {}
    void setPresence(unsigned) {}
    bool hasValidSaveDevice() const { return true; }
    void selectSaveDeviceAsync(int) {}

protected:
    char name[32];
    void* platformHandle = nullptr;
    int index = 0;
    u8 flag = 0;
};

class SaveFile {
public:
    virtual ~SaveFile() = default;
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    // At most 21 characters, each alphanumeric, '-' or '_', and not starting
    // with "sce_" in any case. The empty name passes.
    static bool IsValidName(const char* name);

    User* getOwner() const { return owner; }
    const char* getName() const { return name; }
    const char* getTitle() const { return title; }
    const char* getDescription() const { return description; }
    void setTitle(const char* text);        // cut to 31 characters
    void setDescription(const char* text);  // cut to 63 characters
    // The icon blob and the data blob (null when none).
    const Data* getIcon() const { return icon; }
    const Data* getData() const { return data; }
    // Keeps a duplicate of the icon (none for null).
    void setIcon(const Data* newIcon);
    // Keeps a copy of the bytes.
    void setData(const void* bytes, unsigned size);

    // "<save-data folder>/<name>.sav"; false when there is no save-data folder
    // or the path does not fit.
    bool getFilePath(char* out, int size) const;

    // Writes the container; true when it is on disk whole.
    bool save();
    // Loads the container; on failure everything held before is kept.
    bool load();
    // The same, finished (and reported to the delegates) at the next update.
    bool saveAsync();
    bool loadAsync();
    bool isSaving() const { return saving; }
    bool isLoading() const { return loading; }
    // Sends the notifications of finished asynchronous saves and loads.
    void update();
    // Deletes the file on disk; a file that was never written counts as
    // deleted.
    bool deleteFile();

protected:
    SaveFile() = default;

    User* owner = nullptr;
    Data* data = nullptr;
    Data* icon = nullptr;
    char name[32] = "";
    char title[32] = "";
    char description[64] = "";
    bool saving = false;
    bool loading = false;
    // Finished asynchronous operations that failed, reported at the next update.
    bool saveFailed = false;
    bool loadFailed = false;
    // The extension of the file on disk ("sav", in the case the folder has it).
    char extension[4] = "sav";
};

class SaveFileNull : public SaveFile {
public:
    // The name must fit in 31 characters; a trailing ".sav" (any case) is the
    // file's extension and not part of the name.
    SaveFileNull(User* owner, const char* name);
    ~SaveFileNull() override;
    static SaveFileNull* CreateEmpty(User* owner, const char* name);
};

class UserNull : public User {
public:
    // A user named after the current account ("default" when the account's
    // name cannot be found), with the save files of the save-data folder.
    static UserNull* CreateDefault();
    explicit UserNull(const char* name);
    ~UserNull() override;

    // Lists the ".sav" files of the save-data folder (not loading them).
    void initSaveFiles();

    SaveFileNull* getSaveFileWithName(const char* name) const;  // ignoring case
    bool hasSaveFileWithName(const char* name) const;
    // The file of that name, or a new empty one (written when saved). Null
    // without a save-data folder or for a name that is not valid (or empty).
    SaveFileNull* createSaveFileWithName(const char* name);
    // Deletes the file on disk and, when that succeeded, the entry (the
    // object is freed: pointers to it are no longer valid).
    bool deleteSaveFileAt(int index);
    bool deleteSaveFile(SaveFileNull* file);
    int getNumSaveFiles() const { return saveFiles.count; }
    SaveFileNull* getSaveFileAt(int index) const;  // null out of range
    void update();

private:
    FlexArray<SaveFileNull*> saveFiles;
};

}  // namespace brisvel
