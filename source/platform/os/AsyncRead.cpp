/*
 * Wraps one POSIX aiocb per AsyncRead. Start submits a read and sets active, Poll checks aio_error
 * and collects the result with aio_return once the read is done, and CancelAndWait cancels, blocks
 * and collects. The active flag refuses a second submission (EBUSY) and keeps a request from being
 * collected twice.
 */
#include "platform/os/AsyncRead.h"

#include <cerrno>
#include <cstring>

namespace os {

void AsyncRead_Init(AsyncRead* read) {
    std::memset(&read->control, 0, sizeof(read->control));
    read->active = false;
}

bool AsyncRead_Start(AsyncRead* read, int fd, void* buffer, size_t size, int64_t offset, int* error) {
    if (read->active) {
        if (error) *error = EBUSY;
        return false;
    }
    std::memset(&read->control, 0, sizeof(read->control));
    read->control.aio_fildes = fd;
    read->control.aio_buf = buffer;
    read->control.aio_nbytes = size;
    read->control.aio_offset = off_t(offset);
    // Without a notification, completion is seen only by polling aio_error.
    read->control.aio_sigevent.sigev_notify = SIGEV_NONE;
    if (aio_read(&read->control) != 0) {
        if (error) *error = errno;
        return false;
    }
    read->active = true;
    if (error) *error = 0;
    return true;
}

AsyncReadStatus AsyncRead_Poll(AsyncRead* read, size_t* bytes, int* error) {
    if (!read->active) return kAsyncReadIdle;
    int status = aio_error(&read->control);
    if (status == EINPROGRESS) return kAsyncReadPending;
    ssize_t result = aio_return(&read->control);
    // Cleared right after aio_return, so later polls report Idle rather than collecting the
    // request again.
    read->active = false;
    if (status != 0 || result < 0) {
        if (error) *error = status != 0 ? status : errno;
        return kAsyncReadFailed;
    }
    if (bytes) *bytes = size_t(result);
    if (error) *error = 0;
    return kAsyncReadFinished;
}

void AsyncRead_Wait(AsyncRead* read) {
    if (!read->active) return;
    const struct aiocb* list[1] = {&read->control};
    while (aio_error(&read->control) == EINPROGRESS) aio_suspend(list, 1, nullptr);
}

void AsyncRead_CancelAndWait(AsyncRead* read) {
    if (!read->active) return;
    // The cancel result is ignored: a request it cannot stop is still waited for below.
    aio_cancel(read->control.aio_fildes, &read->control);
    AsyncRead_Wait(read);
    // Collects the finished or cancelled request and discards its result.
    aio_return(&read->control);
    read->active = false;
}

}  // namespace os
