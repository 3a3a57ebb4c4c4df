// Queued system dialogs: one shown per frame, removed the frame after.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "brisvel/kernel/SystemDialog.h"

using namespace brisvel;

namespace {

// Each test starts with no recorded message boxes and ends by aborting every dialog left, so
// queued dialogs cannot carry into the next test.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override { testsupport::ClearBoxes(); }
    void TearDown() override { SystemDialog::AbortAll(); }
};

TEST_F(Dialogs, TwoQueuedDialogsTakeThreeFrames) {
    // Creating a dialog only queues it: nothing is shown before Update, and the first dialog
    // created is the active one.
    SystemDialog* first = SystemDialog::CreateWithMessage("disk full");
    SystemDialog::CreateWithMessage("try again");
    EXPECT_EQ(SystemDialog::GetActive(), first);
    EXPECT_EQ(first->getState(), kSystemDialogPending);
    EXPECT_TRUE(testsupport::Boxes().empty());

    SystemDialog::Update();  // frame n: the first is shown
    ASSERT_EQ(testsupport::Boxes().size(), 1u);
    EXPECT_EQ(testsupport::Boxes()[0].title, "Error");
    EXPECT_EQ(testsupport::Boxes()[0].text, "disk full");
    EXPECT_EQ(testsupport::Boxes()[0].kind, os::kMessageBoxInformation);
    // After the first Update the dialog is Closed but still counted in the queue; it leaves on the
    // next Update.
    EXPECT_EQ(first->getState(), kSystemDialogClosed);
    EXPECT_EQ(SystemDialog_GetQueueLength(), 2);

    SystemDialog::Update();  // n + 1: the first goes, the second is shown
    ASSERT_EQ(testsupport::Boxes().size(), 2u);
    EXPECT_EQ(testsupport::Boxes()[1].text, "try again");
    EXPECT_EQ(SystemDialog_GetQueueLength(), 1);

    SystemDialog::Update();  // n + 2: the second goes
    EXPECT_EQ(SystemDialog_GetQueueLength(), 0);
    EXPECT_EQ(SystemDialog::GetActive(), nullptr);
    // An Update on an empty queue shows nothing more.
    SystemDialog::Update();
    EXPECT_EQ(testsupport::Boxes().size(), 2u);
}

TEST_F(Dialogs, ErrorCodesShowInLowerCaseHex) {
    // getErrorCode returns the value as given; only the shown text renders it in lower-case hex
    // with a 0x prefix.
    SystemDialog* d = SystemDialog::CreateWithErrorCode(0x1F);
    EXPECT_EQ(d->getErrorCode(), 0x1Fu);
    SystemDialog::CreateWithErrorCode(0xDEADBEEF);
    // One dialog is shown per Update, so two calls show both codes.
    SystemDialog::Update();
    SystemDialog::Update();
    ASSERT_EQ(testsupport::Boxes().size(), 2u);
    EXPECT_EQ(testsupport::Boxes()[0].text, "Received error 0x1f");
    EXPECT_EQ(testsupport::Boxes()[1].text, "Received error 0xdeadbeef");
}

TEST_F(Dialogs, LongMessagesAreCut) {
    std::string longText(400, 'x');
    SystemDialog* d = SystemDialog::CreateWithMessage(longText.c_str());
    // The 400 characters are cut to 255.
    EXPECT_EQ(std::string(d->getMessage()), std::string(255, 'x'));
    // A nullptr message is stored as an empty string.
    SystemDialog* empty = SystemDialog::CreateWithMessage(nullptr);
    EXPECT_STREQ(empty->getMessage(), "");
}

TEST_F(Dialogs, AbortTakesADialogOutOfTheQueue) {
    SystemDialog* a = SystemDialog::CreateWithMessage("a");
    SystemDialog* b = SystemDialog::CreateWithMessage("b");
    SystemDialog::CreateWithMessage("c");
    // Abort removes a queued dialog at once, before any Update: three queued minus b leaves two.
    b->abort();
    EXPECT_EQ(SystemDialog_GetQueueLength(), 2);
    a->abort();
    EXPECT_EQ(SystemDialog_GetQueueLength(), 1);
    // With a and b gone, the first box shown is c.
    SystemDialog::Update();
    ASSERT_EQ(testsupport::Boxes().size(), 1u);
    EXPECT_EQ(testsupport::Boxes()[0].text, "c");
    SystemDialog::CreateWithMessage("d");
    // AbortAll empties the queue, so the later Update shows nothing new.
    SystemDialog::AbortAll();
    EXPECT_EQ(SystemDialog_GetQueueLength(), 0);
    SystemDialog::Update();
    EXPECT_EQ(testsupport::Boxes().size(), 1u);
}

}  // namespace
