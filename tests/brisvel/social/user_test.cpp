/*
 * Tests save-file handling for the null platform's UserNull and SaveFileNull. They cover which
 * names are accepted, which .sav files a user lists from the save directory when constructed, and
 * how save, load, delete and their async forms behave. Files are written to disk through
 * MetaSaveFile, so listing and loading read real containers. The Users fixture adds helpers for
 * writing containers and reading back names and data. SaveDelegate counts the four save and load
 * notifications delivered through Social_Update.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SocialTestSupport.h"
#include "brisvel/social/MetaSaveFile.h"
#include "brisvel/social/Social.h"
#include "brisvel/social/User.h"

using namespace brisvel;
namespace fs = std::filesystem;

namespace {

struct SaveDelegate : ISocialDelegate {
    void notifySaveFileDidSave(SaveFile*) override { ++didSave; }
    void notifySaveFileFailedToSave(SaveFile*, SaveFileError) override { ++failedToSave; }
    void notifySaveFileDidLoad(SaveFile*) override { ++didLoad; }
    void notifySaveFileFailedToLoad(SaveFile*, SaveFileError) override { ++failedToLoad; }
    int didSave = 0, failedToSave = 0, didLoad = 0, failedToLoad = 0;
};

class Users : public socialtest::Fixture {
protected:
    // A valid container with the given title and data.
    void WriteContainer(const std::string& fileName, const char* title, const std::string& data) {
        Data* blob = Data::CreateWithCopy(data.data(), u32(data.size()));
        MetaSaveFile file(title, "", nullptr, blob);
        blob->release();
        ASSERT_TRUE(file.writeToFile(SavePath(fileName).c_str()));
    }
    // Null data and empty data both come back as "".
    static std::string DataOf(const SaveFile* file) {
        const Data* d = file->getData();
        return d ? std::string((const char*)d->bytes, d->size) : std::string();
    }
    static std::vector<std::string> Names(const UserNull& user) {
        std::vector<std::string> names;
        // Names in the user's list order, as returned by getSaveFileAt.
        for (int i = 0; i < user.getNumSaveFiles(); ++i) names.push_back(user.getSaveFileAt(i)->getName());
        return names;
    }
};

}  // namespace

TEST(SaveFileName, ValidNames) {
    struct Case {
        const char* name;
        bool valid;
    };
    // The cases show these rules: only letters, digits, '-' and '_' are allowed, and a name may
    // have at most 21 characters. An empty name is allowed. A "sce_" prefix is refused in any
    // letter case, while "sce" and "scene" alone pass.
    const Case cases[] = {
        {"my-save_01", true},      {"", true},          {"sce", true},       {"scene", true},
        {"xsce_data", true},       {"my save", false},  {"my.save", false},  {"SCE_data", false},
        {"sce_", false},           {"../x", false},     {"a/b", false},      {"a\\b", false},
        {"abcdefghijklmnopqrstu", true},                {"abcdefghijklmnopqrstuv", false},
    };
    for (const Case& c : cases) EXPECT_EQ(SaveFile::IsValidName(c.name), c.valid) << c.name;
}

TEST_F(Users, ConstructorDropsOnlyTheSavExtension) {
    UserNull user("tester");
    // Only a final ".sav" in any case is removed, so "a.b.sav" keeps "a.b". getFilePath keeps the
    // file name as found, including "SAV".
    SaveFileNull plain(&user, "slot1.sav");
    EXPECT_STREQ(plain.getName(), "slot1");
    SaveFileNull upper(&user, "slot2.SAV");
    EXPECT_STREQ(upper.getName(), "slot2");
    SaveFileNull dotted(&user, "a.b.sav");
    EXPECT_STREQ(dotted.getName(), "a.b");
    char path[260];
    ASSERT_TRUE(upper.getFilePath(path, sizeof(path)));
    EXPECT_EQ(std::string(path), SavePath("slot2.SAV"));
    ASSERT_TRUE(plain.getFilePath(path, sizeof(path)));
    EXPECT_EQ(std::string(path), SavePath("slot1.sav"));
}

TEST_F(Users, StartListsOnlyUsableSaveFiles) {
    WriteContainer("slot1.sav", "one", "1");
    WriteContainer("UPPER.SAV", "upper", "U");
    WriteContainer("a.b.sav", "dotted", "dotted data");
    WriteContainer(std::string(40, 'x') + ".sav", "long", "L");
    WriteContainer(std::string(22, 'y') + ".sav", "too long a name", "Y");
    WriteContainer("sce_sys.sav", "reserved", "R");
    WriteContainer("notes.txt", "not a save", "N");
    testsupport::WriteFile(SavePath("a.sav"), "");
    fs::create_directory(SavePath("folder.sav"));

    UserNull user("tester");
    // Only slot1 and UPPER pass. a.b and the 40-x and 22-y names break the name rules, sce_sys has
    // the reserved prefix, notes.txt lacks .sav, the empty a.sav is logged and skipped, and the
    // directory is not listed.
    EXPECT_EQ(Names(user), std::vector<std::string>({"UPPER", "slot1"}));
    EXPECT_TRUE(Logged("user: empty save file a.sav!"));
    EXPECT_TRUE(Logged("user: skipping save file with invalid name a.b.sav"));
    EXPECT_TRUE(Logged("user: skipping save file with invalid name " + std::string(40, 'x') + ".sav"));
    EXPECT_TRUE(Logged("user: found 2 save files"));

    // The upper-case file is read and written under its own name.
    SaveFileNull* upper = user.getSaveFileWithName("upper");
    // Looking up "upper" found the UPPER entry, so lookup by name ignores case.
    ASSERT_NE(upper, nullptr);
    ASSERT_TRUE(upper->load());
    EXPECT_STREQ(upper->getTitle(), "upper");
    EXPECT_EQ(DataOf(upper), "U");
    upper->setData("V", 1);
    ASSERT_TRUE(upper->save());
    // Saving writes back to UPPER.SAV; no file with a lower-case name or extension appears.
    EXPECT_FALSE(fs::exists(SavePath("UPPER.sav")));
    EXPECT_FALSE(fs::exists(SavePath("upper.sav")));
}

TEST_F(Users, ADottedNameNeverReachesAnotherFile) {
    WriteContainer("a.sav", "plain a", "A");
    WriteContainer("a.b.sav", "dotted", "B");
    UserNull user("tester");
    ASSERT_EQ(Names(user), std::vector<std::string>({"a"}));
    // Since a.b.sav is not listed, the dotted name can be neither looked up nor created. Deleting
    // "a" then removes a.sav only.
    EXPECT_FALSE(user.hasSaveFileWithName("a.b"));
    EXPECT_EQ(user.createSaveFileWithName("a.b"), nullptr);
    ASSERT_TRUE(user.deleteSaveFile(user.getSaveFileWithName("a")));
    EXPECT_FALSE(fs::exists(SavePath("a.sav")));
    EXPECT_TRUE(fs::exists(SavePath("a.b.sav")));
}

TEST_F(Users, CreateChecksTheName) {
    UserNull user("tester");
    // Each bad name is refused and logged, and the check below confirms "../escape" wrote nothing
    // outside the save directory.
    for (const char* bad : {"../escape", "a/b", "", "my save", "sce_x", "abcdefghijklmnopqrstuv"}) {
        EXPECT_EQ(user.createSaveFileWithName(bad), nullptr) << bad;
        EXPECT_TRUE(Logged(std::string("user: invalid save file name ") + bad)) << bad;
    }
    // A null name also returns null.
    EXPECT_EQ(user.createSaveFileWithName(nullptr), nullptr);
    EXPECT_EQ(user.getNumSaveFiles(), 0);
    EXPECT_FALSE(fs::exists(home + "/escape.sav"));

    SaveFileNull* slot = user.createSaveFileWithName("Slot-1");
    ASSERT_NE(slot, nullptr);
    // Names compare without case, so "slot-1" returns the existing "Slot-1" entry instead of
    // adding a second one.
    EXPECT_EQ(user.createSaveFileWithName("slot-1"), slot);
    EXPECT_EQ(user.getNumSaveFiles(), 1);
    EXPECT_FALSE(fs::exists(SavePath("Slot-1.sav")));  // nothing is written until saved
}

TEST_F(Users, SaveAndLoadRoundTrip) {
    {
        UserNull user("tester");
        SaveFileNull* slot = user.createSaveFileWithName("slot1");
        // This title is longer than 31 characters and comes back cut to 31 after reloading.
        slot->setTitle("A title that is much longer than thirty-one characters");
        slot->setDescription("desc");
        slot->setData("game state", 10);
        Data* icon = Data::CreateWithCopy("png", 3);
        slot->setIcon(icon);
        icon->release();
        ASSERT_TRUE(slot->save());
        // 120 header bytes + 3 icon bytes + 10 data bytes = 133.
        EXPECT_EQ(fs::file_size(SavePath("slot1.sav")), 120u + 3u + 10u);
    }
    UserNull user("tester");
    ASSERT_EQ(Names(user), std::vector<std::string>({"slot1"}));
    SaveFileNull* slot = user.getSaveFileAt(0);
    EXPECT_EQ(slot->getData(), nullptr);  // listed, not loaded
    ASSERT_TRUE(slot->load());
    EXPECT_STREQ(slot->getTitle(), "A title that is much longer tha");
    EXPECT_STREQ(slot->getDescription(), "desc");
    EXPECT_EQ(DataOf(slot), "game state");
    ASSERT_NE(slot->getIcon(), nullptr);
    EXPECT_EQ(slot->getIcon()->size, 3u);
}

TEST_F(Users, AFailedLoadKeepsWhatWasHeld) {
    UserNull user("tester");
    SaveFileNull* slot = user.createSaveFileWithName("slot1");
    slot->setTitle("kept");
    slot->setData("kept data", 9);
    // No file exists yet, so load fails and the title and data set earlier are kept.
    EXPECT_FALSE(slot->load());  // never written
    EXPECT_STREQ(slot->getTitle(), "kept");
    EXPECT_EQ(DataOf(slot), "kept data");

    // 200 bytes of 0x7f give the version word 0x7f7f7f7f, which is refused as an invalid version.
    testsupport::WriteFile(SavePath("slot1.sav"), std::string(200, '\x7f'));
    EXPECT_FALSE(slot->load());
    EXPECT_TRUE(Logged("SaveFile: invalid version"));
    EXPECT_EQ(DataOf(slot), "kept data");
}

TEST_F(Users, DeletingRemovesTheFileAndTheEntry) {
    WriteContainer("one.sav", "1", "1");
    WriteContainer("two.sav", "2", "2");
    UserNull user("tester");
    ASSERT_EQ(user.getNumSaveFiles(), 2);
    // An index equal to the count, and a negative index, are both refused.
    EXPECT_FALSE(user.deleteSaveFileAt(2));
    EXPECT_FALSE(user.deleteSaveFileAt(-1));
    ASSERT_TRUE(user.deleteSaveFileAt(0));
    EXPECT_EQ(Names(user), std::vector<std::string>({"two"}));
    EXPECT_FALSE(fs::exists(SavePath("one.sav")));
    EXPECT_TRUE(fs::exists(SavePath("two.sav")));

    // An entry that was never saved can be deleted too.
    SaveFileNull* fresh = user.createSaveFileWithName("fresh");
    ASSERT_TRUE(user.deleteSaveFile(fresh));
    EXPECT_EQ(Names(user), std::vector<std::string>({"two"}));
    EXPECT_FALSE(user.deleteSaveFile(fresh));
}

TEST_F(Users, AsyncOperationsNotifyOnTheNextUpdate) {
    SaveDelegate* delegate = new SaveDelegate();
    SocialConfig config;
    config.delegate = delegate;
    Social_Begin(config);
    // The null platform's user is a UserNull, and the cast gives access to its save-file methods.
    UserNull* user = static_cast<UserNull*>(Social_GetUserAt(0));
    SaveFileNull* slot = user->createSaveFileWithName("async");
    slot->setData("x", 1);

    // saveAsync returns at once with isSaving set. The delegate hears about it only on the next
    // Social_Update, and only once.
    EXPECT_TRUE(slot->saveAsync());
    EXPECT_TRUE(slot->isSaving());
    EXPECT_EQ(delegate->didSave, 0);
    Social_Update();
    EXPECT_EQ(delegate->didSave, 1);
    EXPECT_FALSE(slot->isSaving());
    Social_Update();
    EXPECT_EQ(delegate->didSave, 1);

    EXPECT_TRUE(slot->loadAsync());
    Social_Update();
    EXPECT_EQ(delegate->didLoad, 1);

    // Failures are reported too, once.
    fs::remove(SavePath("async.sav"));
    // With the file gone, loadAsync returns false without setting isLoading. A blocked .tmp name
    // also makes saveAsync return false. Both failures are still delivered once through the
    // updates that follow.
    EXPECT_FALSE(slot->loadAsync());
    EXPECT_FALSE(slot->isLoading());
    fs::create_directory(SavePath("async.sav.tmp"));
    EXPECT_FALSE(slot->saveAsync());
    Social_Update();
    Social_Update();
    EXPECT_EQ(delegate->failedToLoad, 1);
    EXPECT_EQ(delegate->failedToSave, 1);
    EXPECT_EQ(delegate->didLoad, 1);
    EXPECT_EQ(delegate->didSave, 1);
    Social_End();
}
