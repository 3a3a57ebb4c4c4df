/*
 * Keeps every dialog in one static list from construction to destruction, with the head as the
 * active dialog. The factories queue a pending dialog without showing it. Update, called
 * repeatedly, opens the head while it is pending and deletes it once it is closed, so dialogs
 * appear one at a time. Leaving the list happens in the destructor, which is why abort and
 * AbortAll just delete.
 */
#include "brisvel/kernel/SystemDialog.h"

#include "brisvel/kernel/FlexArray.h"
#include "brisvel/util/String.h"
#include "platform/os/Os.h"

namespace brisvel {

namespace {

// Creation order; index 0 is the active dialog.
FlexArray<SystemDialog*> sDialogList;

}  // namespace

SystemDialog::SystemDialog() : errorCode(0), state(kSystemDialogPending) {
    message[0] = 0;
    sDialogList.append(this);
}

SystemDialog::~SystemDialog() {
    // A dialog deleted while still queued leaves the queue.
    int i = sDialogList.indexOf(this);
    if (i >= 0) sDialogList.removeAt(i);
}

SystemDialog* SystemDialog::CreateWithMessage(const char* text) {
    SystemDialog* dialog = new SystemDialogWin();
    dialog->setMessage(text);
    return dialog;
}

SystemDialog* SystemDialog::CreateWithErrorCode(unsigned code) {
    SystemDialog* dialog = new SystemDialogWin();
    dialog->setErrorCode(code);
    return dialog;
}

SystemDialog* SystemDialog::GetActive() { return sDialogList.count > 0 ? sDialogList[0] : nullptr; }

void SystemDialog::setMessage(const char* text) { String_Copy(message, text ? text : "", int(sizeof(message))); }

void SystemDialog::setErrorCode(unsigned code) { errorCode = code; }

void SystemDialog::abort() {
    if (state == kSystemDialogOpen) close();
    delete this;  // leaves the queue
}

void SystemDialog::AbortAll() {
    if (sDialogList.count == 0) return;
    // Only the head is closed before deletion; each delete takes itself out of the list through
    // the destructor, so the loop empties the list from the back.
    sDialogList[0]->close();
    while (sDialogList.count > 0) delete sDialogList[sDialogList.count - 1];
}

void SystemDialog::Update() {
    if (sDialogList.count == 0) return;
    SystemDialog* head = sDialogList[0];
    switch (head->state) {
        case kSystemDialogPending:
            head->open();
            break;
        case kSystemDialogClosed:
            // The destructor drops the head from the list, and the next dialog, if any, opens in
            // this same call rather than on the next Update.
            delete head;
            if (sDialogList.count > 0) sDialogList[0]->open();
            break;
        default:
            head->update();
            break;
    }
}

int SystemDialog_GetQueueLength() { return sDialogList.count; }

// The box blocks until it is closed (os::ShowMessageBox never blocks a
// headless run).
void SystemDialogWin::open() {
    char text[256];
    if (errorCode == 0)
        String_Copy(text, message, int(sizeof(text)));
    else
        String_Printf(text, 64, "Received error 0x%x", errorCode);
    // The message box blocks, so the state reads Open only while it shows; on return it is Closed
    // and the next Update deletes this dialog.
    state = kSystemDialogOpen;
    os::ShowMessageBox("Error", text, os::kMessageBoxInformation);
    state = kSystemDialogClosed;
}

void SystemDialogWin::close() {}
void SystemDialogWin::update() {}

}  // namespace brisvel
