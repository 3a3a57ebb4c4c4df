// CPU-side images: a pixel buffer in one of four colour formats, with pixel
// access, conversion, pasting, filling, flipping, and reading and writing of
// TGA files (uncompressed and run-length encoded). PNG and JPG files held in
// memory are decoded separately by Image_DecodeFromMemory.
#pragma once

#include "brisvel/file/Data.h"
#include "brisvel/kernel/Types.h"

namespace brisvel {

// The layout of one pixel.
enum ImageColorFormat {
    kImageColorFormatNone = -1,   // none yet / the same as the source
    kImageColorFormatGrey = 0,    // grey byte, plus an alpha byte when the image has alpha
    kImageColorFormatRGB565 = 1,  // u16: red bits 11-15, green 5-10, blue 0-4
    kImageColorFormatBGRA8 = 2,   // bytes blue, green, red, alpha (a Color32, little endian)
    kImageColorFormatFloat = 3,   // four f32: red, green, blue, alpha, 0..1
};

enum ImageFileType {
    kImageFileTypeByExtension = -1,
    kImageFileTypeTGA = 1,
    kImageFileTypePNG = 2,
};

// The largest pixel block an image may have (256 MiB). Loaders refuse larger
// images; creating one in code stops the program.
enum : u64 { kImageMaxBytes = 0x10000000u };

// The 18-byte header that starts a TGA file (little endian). The image data
// follows the header and idLength bytes of identification text.
struct TGAHeader {
    u8 idLength;          // 0
    u8 colorMapType;      // 1: 0 = no colour map
    u8 imageType;         // 2: 2 true colour, 3 grey; bit 3 (+8) run-length encoded
    u8 colorMapSpec[5];   // 3-7
    u16 xOrigin;          // 8
    u16 yOrigin;          // 10
    u16 width;            // 12
    u16 height;           // 14
    u8 depth;             // 16: bits per pixel
    u8 descriptor;        // 17: bits 0-3 alpha bits, bit 5 top-left origin
};
static_assert(sizeof(TGAHeader) == 18, "TGA header is 18 bytes");

enum : u32 { kTGAHeaderSize = 18 };

// Reads the header from the first 18 bytes of a file (size checked by the caller).
void TGAHeader_Read(TGAHeader* header, const u8* bytes);

class Image {
public:
    Image() = default;
    // An image of w x h pixels of the format (contents undefined).
    Image(int w, int h, ImageColorFormat format, bool alpha);
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    static Image* CreateEmpty(int w, int h, ImageColorFormat format, bool alpha);

    // Bytes of one pixel of the format; 0 for a format that does not exist.
    static int GetBytesPerPixel(ImageColorFormat format, bool alpha);

    // (Re)allocates the pixels. An unknown format stops the program with
    // "image: invalid color format %d"; a negative size or one above
    // kImageMaxBytes with "image: invalid size %d x %d".
    void createData(int w, int h, ImageColorFormat format, bool alpha);
    void destroy();

    // Pixel access without bounds checks.
    Color32 getColorAt(int x, int y) const;
    void setColorAt(int x, int y, Color32 color);

    void flip();
    void fill(Color32 color);
    // Copies src into this image with its top-left corner at (x, y); what falls
    // outside this image is cut off.
    void pasteImage(const Image* src, int x, int y);
    // A copy (format -1 or the same format) or a conversion to the format.
    Image* createDuplicate(ImageColorFormat newFormat) const;
    void removeAlpha();
    void setAlpha(float a);
    void applyExponentToRGB(float e);
    // Flips the rows when the header says the file's rows run the other way
    // from the order in which they were read.
    void flipIfNecessary(const TGAHeader* header);

    // Reading. Failures are logged and give null (or false).
    static Image* LoadFromTGA(const void* bytes, unsigned size, ImageColorFormat format);
    static Image* LoadFromMemory(const void* bytes, unsigned size, ImageFileType type);
    static Image* LoadFromFile(const char* path, ImageColorFormat format);
    static bool GetFileInfo(const char* path, int* w, int* h, ImageColorFormat* format, bool* alpha);
    // PNG files are not supported here: stops the program.
    static Image* LoadFromPNG(const void* bytes, unsigned size, ImageColorFormat format);

    // Writing. The buffers returned are released by the caller. An image
    // without pixels or wider or taller than 65535 pixels is not written
    // (logged; null or false).
    Data* createTGAData() const;
    Data* createUncompressedTGAData() const;
    bool writeRunLengthEncodedTGA(Data* data) const;
    bool writeTGA(const char* path) const;
    Data* writeToMemory(ImageFileType type) const;
    bool writeToFile(const char* path, ImageFileType type) const;
    // Stops the program: PNG files are not supported here.
    bool writePNG(const char* path) const;

    // Finds the next block of identical pixels from pixel index i within i's
    // row: true with its start and length, or false.
    bool getNextIdenticalBlock(int i, int* start, int* length) const;

    u8* pixels = nullptr;  // rows top first, one after another
    i32 bytesPerPixel = 0;
    i32 width = 0;
    i32 height = 0;
    bool hasAlpha = false;
    ImageColorFormat format = kImageColorFormatNone;

private:
    u8* pixelAt(int x, int y) const { return pixels + (i64(y) * width + x) * bytesPerPixel; }
    bool arePixelsEqual(const u8* a, const u8* b) const;
};

// Decodes a PNG or JPG file held in memory into a new image of the format
// (-1: BGRA8, with alpha when the file has an alpha channel). Null, logged,
// when the bytes are not a PNG or JPG file, are damaged, or the image is
// larger than kImageMaxBytes.
Image* Image_DecodeFromMemory(const void* bytes, unsigned size, ImageColorFormat format = kImageColorFormatNone);

}  // namespace brisvel
