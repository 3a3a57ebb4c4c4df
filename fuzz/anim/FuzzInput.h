// The inputs of the animation and effects fuzz targets: an input whose version
// word (bytes 4-7) is the reader's is a file as it is; any other input is a
// list of edits (u16 offset, byte) applied to a valid built-in file, so that
// deep records are reached without a seed corpus. The file is then copied to
// a buffer at the alignment files are read into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "brisvel/file/Data.h"

namespace fuzzinput {

inline brisvel::Data* FileFromInput(const uint8_t* input, size_t size, uint32_t version,
                                    const std::vector<uint8_t>& valid) {
    std::vector<uint8_t> file;
    uint32_t word = 0;
    if (size >= 8) std::memcpy(&word, input + 4, 4);
    if (word == version) {
        file.assign(input, input + size);
    } else {
        file = valid;
        for (size_t i = 0; i + 3 <= size; i += 3) {
            size_t at = (size_t(input[i]) | size_t(input[i + 1]) << 8) % file.size();
            file[at] = input[i + 2];
        }
    }
    brisvel::Data* data = brisvel::Data::CreateEmpty(unsigned(file.size()));
    if (!file.empty()) std::memcpy(data->bytes, file.data(), file.size());
    data->size = unsigned(file.size());
    return data;
}

}  // namespace fuzzinput
