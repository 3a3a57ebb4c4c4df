// One asynchronous read from an open file (POSIX AIO), polled each frame.
//
// A request that may still be running must be cancelled and waited for
// (AsyncRead_CancelAndWait) before its buffer is freed or its descriptor closed:
// the system may write into the buffer until it reports the request finished.
#pragma once

#include <aio.h>

#include <cstddef>
#include <cstdint>

namespace os {

struct AsyncRead {
    struct aiocb control;
    bool active;  // submitted and not yet collected
};

enum AsyncReadStatus {
    kAsyncReadIdle,      // nothing submitted
    kAsyncReadPending,   // still running
    kAsyncReadFinished,  // *bytes holds the count read (0 at the end of the file)
    kAsyncReadFailed,    // *error holds errno
};

void AsyncRead_Init(AsyncRead* read);
// Starts reading size bytes at offset into buffer. False (and *error) when the
// request cannot be submitted.
bool AsyncRead_Start(AsyncRead* read, int fd, void* buffer, size_t size, int64_t offset, int* error);
// Collects a finished request; a pending one stays pending.
AsyncReadStatus AsyncRead_Poll(AsyncRead* read, size_t* bytes, int* error);
// Blocks until the request is no longer pending (it is then collected by the
// next poll).
void AsyncRead_Wait(AsyncRead* read);
// Cancels a running request and waits until the system has let go of the
// buffer; the request is then collected and the read idle.
void AsyncRead_CancelAndWait(AsyncRead* read);

}  // namespace os
