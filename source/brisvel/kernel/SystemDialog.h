// Queued system error dialogs: engine code queues one without blocking at the
// point of the error; the kernel's update shows them later, one at a time, as
// message boxes titled "Error".
#pragma once

#include "brisvel/kernel/Types.h"

namespace brisvel {

enum SystemDialogState {
    kSystemDialogPending = 1,
    kSystemDialogOpen = 2,
    kSystemDialogClosed = 3,
};

class SystemDialog {
public:
    // A queued, pending dialog with the text (cut to 255 characters).
    static SystemDialog* CreateWithMessage(const char* text);
    // A queued, pending dialog showing "Received error 0x%x".
    static SystemDialog* CreateWithErrorCode(unsigned code);
    // The head of the queue, or null.
    static SystemDialog* GetActive();
    // From the kernel's update: opens a pending head, removes a closed one.
    static void Update();
    // Closes and deletes every dialog.
    static void AbortAll();

    virtual ~SystemDialog();

    void setMessage(const char* text);
    void setErrorCode(unsigned code);
    virtual void open() = 0;
    virtual void close() = 0;
    virtual void update() = 0;
    // Closes an open dialog, takes it out of the queue and deletes it.
    void abort();

    const char* getMessage() const { return message; }
    unsigned getErrorCode() const { return errorCode; }
    int getState() const { return state; }

protected:
    SystemDialog();

    char message[256];
    u32 errorCode;
    i32 state;
};

// This platform's dialog: a modal message box.
class SystemDialogWin : public SystemDialog {
public:
    SystemDialogWin() = default;
    void open() override;
    void close() override;
    void update() override;
};

// The number of queued dialogs.
int SystemDialog_GetQueueLength();

}  // namespace brisvel
