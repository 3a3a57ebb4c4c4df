// Fuzzes the string-table reader: a table that passes the check is loaded and
// every one of its names is looked up; nothing may read outside the buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "brisvel/file/Data.h"
#include "brisvel/resource/StringTableResource.h"

using namespace brisvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    if (size > 0xFFFFFF) return 0;
    // A private copy at the alignment files are read into.
    Data* data = Data::CreateEmpty(unsigned(size));
    if (size > 0) std::memcpy(data->bytes, input, size);
    data->size = unsigned(size);
    const char* reason = nullptr;
    if (StringTableResource::CheckData(data->bytes, data->size, &reason)) {
        StringTableResource table(0);
        table.loadFromData(data);
        for (int i = 0; i < table.getNumStrings(); ++i) {
            const char* name = reinterpret_cast<const char*>(table.strings[i].record);
            const char* text = table.getStringWithName(name);
            volatile size_t length = std::strlen(text);
            (void)length;
        }
        table.getStringWithName("not a name in any table");
        // The table applied over itself names only known strings.
        table.addOverrideStrings(data);
    }
    data->release();
    return 0;
}
