// libFuzzer target: the save container reader. Any input must be refused or
// read without touching memory outside it, and whatever is read must write
// back into a container that reads again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "brisvel/social/MetaSaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size > brisvel::MetaSaveFile::kMaxFileSize) return 0;
    brisvel::MetaSaveFile file;
    if (!file.readFromMemory(bytes, unsigned(size))) return 0;
    brisvel::Data* written = file.writeToMemory();
    if (!written) std::abort();
    brisvel::MetaSaveFile again;
    if (!again.readFromMemory(written->bytes, written->size)) std::abort();
    written->release();
    return 0;
}
