// Fuzz target for image reading: arbitrary bytes as a TGA file (and, when they
// start like one, as a PNG or JPG file). Whatever loads must write back to TGA
// and read again to the same pixels, both through the automatic choice of form
// and through the run-length writer.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "brisvel/image/Image.h"

using namespace brisvel;

namespace {

bool SamePixels(const Image* a, const Image* b) {
    if (a->format != b->format || a->width != b->width || a->height != b->height ||
        a->bytesPerPixel != b->bytesPerPixel || a->hasAlpha != b->hasAlpha)
        return false;
    size_t n = size_t(a->width) * size_t(a->height) * size_t(a->bytesPerPixel);
    return n == 0 || std::memcmp(a->pixels, b->pixels, n) == 0;
}

void CheckRoundTrip(const Image* image, Data* data) {
    Image* again = Image::LoadFromTGA(data->bytes, data->size, kImageColorFormatNone);
    if (!again || !SamePixels(image, again)) std::abort();
    delete again;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size > 1u << 24) return 0;
    const unsigned n = unsigned(size);

    if (Image* image = Image::LoadFromTGA(bytes, n, kImageColorFormatNone)) {
        Data* data = image->createTGAData();
        if (!data) std::abort();
        CheckRoundTrip(image, data);
        data->release();
        u64 capacity = 18 + u64(image->width) * u64(image->height) * u64(image->bytesPerPixel + 1);
        if (capacity <= 1u << 26) {
            data = Data::CreateEmpty(unsigned(capacity));
            if (!image->writeRunLengthEncodedTGA(data)) std::abort();
            CheckRoundTrip(image, data);
            data->release();
        }
        delete image;
    }
    // The same bytes asked for as other formats exercise the conversions.
    if (Image* grey = Image::LoadFromTGA(bytes, n, kImageColorFormatGrey)) delete grey;

    bool png = size >= 4 && bytes[0] == 0x89 && bytes[1] == 'P';
    bool jpg = size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
    if (png || jpg) {
        if (Image* decoded = Image_DecodeFromMemory(bytes, n)) delete decoded;
    }
    return 0;
}
