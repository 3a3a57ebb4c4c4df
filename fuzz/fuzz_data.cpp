// Fuzzes the compressed-data reader: any buffer is either inflated to exactly
// its stated size or refused and left unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "brisvel/file/Data.h"

using namespace brisvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size > 0xFFFFFFFFu) return 0;
    Data* data = Data::CreateFromMemoryWithoutCopying(bytes, unsigned(size));
    unsigned stated = data->GetDecompressedSize();
    if (data->Decompress()) {
        if (data->size != stated || !data->owns) std::abort();
        // Every byte of the result is readable.
        volatile uint8_t sum = 0;
        for (unsigned i = 0; i < data->size; ++i) sum = uint8_t(sum + data->bytes[i]);
    } else if (data->bytes != bytes || data->size != size) {
        std::abort();
    }
    data->release();
    return 0;
}
