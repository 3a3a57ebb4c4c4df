// TGA reading and writing: row order, round trips, the run-length writer's
// packets, malformed files, and the file entry points.
#include "ImageTestSupport.h"
#include "TestSupport.h"

using namespace brisvel;
using namespace imagetest;

namespace {

// Tests here check both the results and the log lines that the reader and writer produce.
struct TGA : LogFixture {};

// The bytes one pixel takes in a file of the depth.
Bytes FilePixel(const Image& image, int x, int y, int depth) {
    // Takes the first depth / 8 bytes of the pixel in memory, which is the pixel as a file of that
    // depth holds it. That is B, G, R for 24-bit from a BGRA8 image (dropping its alpha byte),
    // grey and alpha for 16-bit, and grey alone for 8-bit.
    const u8* p = image.pixels + (size_t(y) * size_t(image.width) + size_t(x)) * size_t(image.bytesPerPixel);
    return Bytes(p, p + depth / 8);
}

// The pixels of a top-first image in the file's order (bottom row first when asked).
std::vector<Bytes> FileOrder(const Image& image, bool bottomFirst, int depth) {
    std::vector<Bytes> out;
    for (int r = 0; r < image.height; ++r) {
        // Bottom-first files list the last image row first; within a row, pixels run left to
        // right.
        int y = bottomFirst ? image.height - 1 - r : r;
        for (int x = 0; x < image.width; ++x) out.push_back(FilePixel(image, x, y, depth));
    }
    return out;
}

// An uncompressed body is just the pixel values one after another.
Bytes EncodeRaw(const std::vector<Bytes>& values) {
    Bytes out;
    for (const Bytes& v : values) out.insert(out.end(), v.begin(), v.end());
    return out;
}

// A plain run-length encoder: runs of two or more equal values become run
// packets, the rest raw packets; packets may cross rows.
Bytes EncodeRLE(const std::vector<Bytes>& values) {
    Bytes out;
    size_t i = 0;
    // Each pass emits one packet: a run if the value repeats at once, otherwise a raw packet.
    while (i < values.size()) {
        size_t run = 1;
        while (i + run < values.size() && run < 128 && values[i + run] == values[i]) ++run;
        if (run >= 2) {
            // A run packet header is 0x80 plus the count less one, followed by a single value, so
            // four equal values give 0x83.
            out.push_back(u8(0x80 | (run - 1)));
            out.insert(out.end(), values[i].begin(), values[i].end());
            i += run;
            continue;
        }
        // A raw packet takes values up to, but not including, the next pair of equal ones, at most
        // 128, so that pair can start a run.
        size_t n = 0;
        while (i + n < values.size() && n < 128 &&
               !(i + n + 1 < values.size() && values[i + n + 1] == values[i + n]))
            ++n;
        // Ensures that each pass consumes at least one value, so the loop always advances.
        if (n == 0) n = 1;
        // A raw header is the count less one with the high bit clear, followed by that many
        // values.
        out.push_back(u8(n - 1));
        for (size_t k = 0; k < n; ++k) out.insert(out.end(), values[i + k].begin(), values[i + k].end());
        i += n;
    }
    return out;
}

// Decodes a run-length stream of the pixel size (test side, for checking the writer).
Bytes DecodeRLE(const Bytes& stream, size_t pixelSize, size_t pixelCount) {
    Bytes out;
    size_t i = 0, decoded = 0;
    // Stops after pixelCount values or at the end of the stream, whichever comes first.
    while (decoded < pixelCount && i < stream.size()) {
        u8 h = stream[i++];
        size_t n = (h & 127) + 1;
        for (size_t k = 0; k < n; ++k) {
            // A run packet repeats the single value that follows its header; a raw packet takes
            // its k-th value.
            size_t at = (h & 128) ? i : i + k * pixelSize;
            out.insert(out.end(), stream.begin() + long(at), stream.begin() + long(at + pixelSize));
        }
        // The stream then skips one value for a run, or n values for a raw packet.
        i += (h & 128) ? pixelSize : n * pixelSize;
        decoded += n;
    }
    return out;
}

// A 5 x 4 reference image of the format with some equal neighbours, its rows distinct.
std::unique_ptr<Image> Reference(ImageColorFormat format, bool alpha) {
    // Row y holds three equal pixels of 40y + 3, then 40y + 21 and 40y + 28. Row 0 reads 3, 3, 3,
    // 21, 28 and row 3 reads 123, 123, 123, 141, 148, so each row has a run and no two rows match.
    // Green and blue are v + 1 and v + 2, and alpha is 250 - v, or 255 without alpha.
    std::unique_ptr<Image> image(new Image(5, 4, format, alpha));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            u8 v = u8(x < 3 ? 40 * y + 3 : 40 * y + 7 * x);
            image->setColorAt(x, y, Color32_Make(v, u8(v + 1), u8(v + 2), alpha ? u8(250 - v) : 255));
        }
    return image;
}

}  // namespace

// Every origin and descriptor combination, uncompressed and run-length, for
// each pixel depth the reader takes: the image comes out top row first, and
// writing it back (both forms) and reading again gives the same image.
TEST_F(TGA, OriginsAndDescriptorsRoundTrip) {
    // Each depth pairs with the image type and alpha bits the reader takes for it, and with the
    // format it loads into: 32 and 24 bits into BGRA8, 16 and 8 bits into grey.
    struct Depth {
        int depth;
        int baseType;  // 2 true colour, 3 grey
        int alphaBits;
        ImageColorFormat format;
        bool alpha;
    };
    const Depth depths[] = {
        {32, 2, 8, kImageColorFormatBGRA8, true},
        {24, 2, 0, kImageColorFormatBGRA8, false},
        {16, 3, 8, kImageColorFormatGrey, true},
        {8, 3, 0, kImageColorFormatGrey, false},
    };
    for (const Depth& d : depths) {
        std::unique_ptr<Image> ref = Reference(d.format, d.alpha);
        for (bool runLength : {false, true})
            for (bool topFirst : {false, true})
                for (int yOrigin : {0, 4}) {
                    SCOPED_TRACE(testing::Message() << "depth " << d.depth << (runLength ? " RLE" : " raw")
                                                    << (topFirst ? " top" : " bottom") << " y origin " << yOrigin);
                    Header h;
                    // Adding 8 to the type selects the run-length form: 10 for true colour, 11 for
                    // grey.
                    h.imageType = d.baseType + (runLength ? 8 : 0);
                    h.width = 5;
                    h.height = 4;
                    h.depth = d.depth;
                    // The low descriptor bits give the alpha bit count, 8 or 0; 0x20 marks the top
                    // row as first.
                    h.descriptor = d.alphaBits | (topFirst ? 0x20 : 0);
                    // Both y origins, 0 and the image height, must give the same image, so only
                    // bit 5 decides the row order.
                    h.yOrigin = yOrigin;
                    // Three bytes of identification text sit between the header and the pixels and
                    // have to be skipped.
                    h.idLength = 3;
                    // The descriptor's bit 5 says which row the file starts with.
                    std::vector<Bytes> values = FileOrder(*ref, !topFirst, d.depth);
                    Bytes file = MakeTGA(h, runLength ? EncodeRLE(values) : EncodeRaw(values));
                    std::unique_ptr<Image> loaded = Load(file);
                    ASSERT_TRUE(loaded) << AllLines();
                    // The loaded image must match the reference exactly, top row first, whatever
                    // the file's layout.
                    ExpectSameImage(*loaded, *ref);

                    // Data is freed through release, so the unique_ptr gets a deleter that calls
                    // it.
                    std::unique_ptr<Data, void (*)(Data*)> raw(loaded->createUncompressedTGAData(),
                                                                         [](Data* p) { p->release(); });
                    std::unique_ptr<Image> again = Load(ToBytes(raw.get()));
                    ASSERT_TRUE(again);
                    ExpectSameImage(*again, *ref);

                    // Room for the 18-byte header plus five bytes for each of the 20 pixels, which
                    // covers a 32-bit pixel together with its own packet header.
                    Data* rle = Data::CreateEmpty(18 + 5 * 4 * 5);
                    // The run-length writer fills the given block and returns whether the output
                    // fitted.
                    EXPECT_TRUE(loaded->writeRunLengthEncodedTGA(rle));
                    again = Load(ToBytes(rle));
                    rle->release();
                    ASSERT_TRUE(again);
                    ExpectSameImage(*again, *ref);
                }
    }
}

// The 12 body bytes are two rows of two 3-byte pixels; the first row in the file, bytes 1 to 6,
// becomes the image's bottom row. Each pixel gains an alpha of 255, and the image is marked as
// without alpha.
TEST_F(TGA, BottomLeftTrueColourHasOpaqueAlpha) {
    // 2 x 2, 24-bit, descriptor 0, y origin 0: the file's first row is the bottom one.
    const Header h = HeaderFor(2, 2, 2, 24, 0);
    std::unique_ptr<Image> image = Load(MakeTGA(h, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->format, kImageColorFormatBGRA8);
    EXPECT_FALSE(image->hasAlpha);
    EXPECT_EQ(PixelBytes(*image), (Bytes{7, 8, 9, 255, 10, 11, 12, 255, 1, 2, 3, 255, 4, 5, 6, 255}));
}

// Descriptor 0x28 asks for 8 alpha bits with the top row first. Alpha comes out 255 for both
// pixels, so the first pixel does not take byte 4 and the second reads nothing past byte 6.
TEST_F(TGA, TwentyFourBitAlphaComesFromNoNeighbour) {
    // The descriptor claims alpha bits but a 24-bit pixel has no alpha byte:
    // nothing is read from the next pixel or past the end of the file.
    const Header h = HeaderFor(2, 2, 1, 24, 0x28);
    std::unique_ptr<Image> image = Load(MakeTGA(h, {1, 2, 3, 4, 5, 6}));
    ASSERT_TRUE(image);
    EXPECT_EQ(PixelBytes(*image), (Bytes{1, 2, 3, 255, 4, 5, 6, 255}));
}

// 0x83 is a run of four 7s and 0x01 is a raw packet of two values. Bottom row first, the file's
// rows are 7, 7, 7 and then 7, 1, 2, so the image holds 7, 1, 2 above 7, 7, 7.
TEST_F(TGA, GreyRunLengthPackets) {
    // 3 x 2 grey, bottom row first: a run of four 7s, then a raw packet of 1, 2.
    const Header h = HeaderFor(11, 3, 2, 8, 0);
    std::unique_ptr<Image> image = Load(MakeTGA(h, {0x83, 7, 0x01, 1, 2}));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->format, kImageColorFormatGrey);
    EXPECT_EQ(PixelBytes(*image), (Bytes{7, 1, 2, 7, 7, 7}));

    // Packets that stop early fail.
    EXPECT_FALSE(Load(MakeTGA(h, {0x83, 7, 0x00, 1})));
    // The short body gives a run of four and a raw packet of one: five pixels of the six the
    // header asks for.
    EXPECT_TRUE(Contains("image: TGA run-length data ends after 5 of 6 pixels"));
}

// A 2 x 2 grey run-length image with the top row first.
TEST_F(TGA, PacketsPastTheLastPixelAreCut) {
    const Header h = HeaderFor(11, 2, 2, 8, 0x20);
    // A run of 128 fills the 4 pixels and stops there.
    std::unique_ptr<Image> image = Load(MakeTGA(h, {0xFF, 9}));
    ASSERT_TRUE(image);
    EXPECT_EQ(PixelBytes(*image), (Bytes{9, 9, 9, 9}));
    // A raw packet announcing 128 values is read for the 4 pixels only.
    image = Load(MakeTGA(h, {0x7F, 1, 2, 3, 4}));
    ASSERT_TRUE(image);
    EXPECT_EQ(PixelBytes(*image), (Bytes{1, 2, 3, 4}));
}

// Each case must fail to load and log its reason. The sizes in the messages are the bytes present
// against the bytes needed. With an id of 200 that is 18 + 200 + 4 = 222; with an id of 5 it is 18
// + 5 + 8 = 31. A 2 x 2 32-bit image needs 18 + 16 = 34 but has 33.
TEST_F(TGA, MalformedFilesAreRefused) {
    auto file = [](const Header& h, size_t bodyBytes) { return MakeTGA(h, Bytes(bodyBytes, 0x11)); };
    // Resizes a copy, so the original bytes are not changed.
    auto truncated = [](Bytes b, size_t size) {
        b.resize(size);
        return b;
    };
    Header withId = HeaderFor(2, 2, 1, 32, 8);
    withId.idLength = 5;
    Header longId = HeaderFor(2, 1, 1, 32, 8);
    longId.idLength = 200;
    // run200 is a raw packet of 128 four-byte pixels, all 3, followed by a run of 72 (0xC7) whose
    // value has only three of its four bytes, so reading fails at pixel 128.
    Bytes run200(1, 0x7F);
    run200.resize(1 + 128 * 4, 3);
    run200.insert(run200.end(), {0xC7, 1, 2, 3});  // a run whose value is cut off by the end

    struct Case {
        const char* name;
        Bytes bytes;
        const char* log;
        ImageColorFormat format;
    };
    // An 8192 x 8192 grey run-length image needs at least one 2-byte packet per 128 pixels:
    // 67108864 / 128 * 2 + 18 = 1048594 bytes. A 20-byte file is therefore refused as too small.
    // The 8192 x 8192 32-bit file is reported as too large when Float, at 16 bytes a pixel, is the
    // requested format.
    const Case cases[] = {
        {"empty", {}, "image: TGA too small: 0 < 18", kImageColorFormatNone},
        {"truncated header", Bytes(17, 0), "image: TGA too small: 17 < 18", kImageColorFormatNone},
        {"id length past end", truncated(MakeHeader(longId), 28), "image: TGA too small: 28 < 222",
         kImageColorFormatNone},
        // 26 bytes hold a header and 8 pixel bytes, but 5 of them are the id text.
        {"id length counted", truncated(file(withId, 8), 26), "image: TGA too small: 26 < 31", kImageColorFormatNone},
        {"pixels truncated", file(HeaderFor(2, 2, 2, 32, 8), 15), "image: TGA too small: 33 < 34",
         kImageColorFormatNone},
        {"RLE raw packet past input end", MakeTGA(HeaderFor(11, 4, 1, 8, 0), {0x03, 1}),
         "image: TGA run-length packet runs past the end of the data at pixel 1", kImageColorFormatNone},
        {"RLE run value past input end", MakeTGA(HeaderFor(10, 200, 1, 32, 8), run200),
         "image: TGA run-length packet runs past the end of the data at pixel 128", kImageColorFormatNone},
        {"RLE too short for its pixels", MakeTGA(HeaderFor(11, 8192, 8192, 8, 0), {0xFF, 1}),
         "image: TGA too small: 20 < 1048594", kImageColorFormatNone},
        {"huge uncompressed", file(HeaderFor(2, 65535, 65535, 32, 8), 4), "image: TGA too large: 65535 x 65535",
         kImageColorFormatNone},
        {"huge RLE", MakeTGA(HeaderFor(11, 65535, 65535, 8, 0), {0xFF, 1}), "image: TGA too large: 65535 x 65535",
         kImageColorFormatNone},
        {"too large once converted", file(HeaderFor(2, 8192, 8192, 32, 8), 4), "image: TGA too large: 8192 x 8192",
         kImageColorFormatFloat},
        {"zero width", file(HeaderFor(2, 0, 4, 32, 8), 4), "image: invalid TGA size 0 x 4", kImageColorFormatNone},
        {"no image data", file(HeaderFor(0, 1, 1, 32, 8), 4), "image: unsupported TGA type 0 (color map 0)",
         kImageColorFormatNone},
        {"colour mapped", file(HeaderFor(1, 1, 1, 8, 0), 4), "image: unsupported TGA type 1", kImageColorFormatNone},
        {"colour mapped RLE", file(HeaderFor(9, 1, 1, 8, 0), 4), "image: unsupported TGA type 9", kImageColorFormatNone},
        {"unknown type", file(HeaderFor(32, 1, 1, 8, 0), 4), "image: unsupported TGA type 32", kImageColorFormatNone},
        {"true colour with a colour map", [&] {
             // A true-colour file with the colour map type byte set to 1 is refused, although its
             // type is otherwise supported.
             Bytes b = file(HeaderFor(2, 1, 1, 32, 8), 4);
             b[1] = 1;
             return b;
         }(),
         "image: unsupported TGA type 2 (color map 1)", kImageColorFormatNone},
        {"16-bit true colour", file(HeaderFor(2, 1, 1, 16, 1), 4), "image: unsupported TGA bitdepth: 16 (551)",
         kImageColorFormatNone},
        {"16-bit true colour RLE", file(HeaderFor(10, 1, 1, 16, 0), 4), "image: unsupported TGA bitdepth: 16 (732)",
         kImageColorFormatNone},
        {"15-bit true colour", file(HeaderFor(2, 1, 1, 15, 0), 4), "image: unsupported TGA bitdepth: 15 (551)",
         kImageColorFormatNone},
        {"8-bit true colour", file(HeaderFor(2, 1, 1, 8, 0), 4), "image: unsupported TGA bitdepth: 8 (551)",
         kImageColorFormatNone},
        {"24-bit grey", file(HeaderFor(3, 1, 1, 24, 0), 4), "image: unsupported TGA bitdepth: 24 (551)",
         kImageColorFormatNone},
        {"32-bit grey RLE", file(HeaderFor(11, 1, 1, 32, 8), 8), "image: unsupported TGA bitdepth: 32 (732)",
         kImageColorFormatNone},
        {"16-bit grey without alpha", file(HeaderFor(3, 1, 1, 16, 0), 4), "image: unsupported TGA bitdepth: 16 (551)",
         kImageColorFormatNone},
        {"16-bit grey RLE without 8 alpha bits", file(HeaderFor(11, 1, 1, 16, 4), 4),
         "image: unsupported TGA bitdepth: 16 (732)", kImageColorFormatNone},
    };
    // Each case starts from a cleared log, so the reason found belongs to that case. Among the
    // depths, 16-bit grey is taken only with 8 alpha bits in the descriptor, so 0 and 4 are
    // refused.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Lines().clear();
        EXPECT_FALSE(Load(k.bytes, k.format));
        EXPECT_TRUE(Contains(k.log)) << AllLines();
    }
}

// Top row first, the two pixels are B 30, G 60, R 90 and B 0, G 0, R 3. As grey they become (90 +
// 60 + 30) / 3 = 60 and 3 / 3 = 1. As Float, the first reads back as red 90, green 60, blue 30,
// and asking for BGRA8 changes nothing.
TEST_F(TGA, RequestedFormatIsConvertedTo) {
    const Header h = HeaderFor(2, 2, 1, 24, 0x20);
    Bytes file = MakeTGA(h, {30, 60, 90, 0, 0, 3});
    std::unique_ptr<Image> grey = Load(file, kImageColorFormatGrey);
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->format, kImageColorFormatGrey);
    EXPECT_EQ(PixelBytes(*grey), (Bytes{60, 1}));
    std::unique_ptr<Image> f = Load(file, kImageColorFormatFloat);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->getColorAt(0, 0), Color32_Make(90, 60, 30, 255));
    std::unique_ptr<Image> same = Load(file, kImageColorFormatBGRA8);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->getColorAt(1, 0), Color32_Make(3, 0, 0, 255));
}

// The writer's packets are checked byte for byte after the 18-byte header. A run is used only when
// it is long enough for the pixel size and does not reach the row end, and no run exceeds 128.
TEST_F(TGA, RunLengthPacketsFollowTheBlockRule) {
    auto grey = [](const Bytes& row) {
        // Builds a one-row grey image from the bytes, one byte per pixel.
        std::unique_ptr<Image> image(new Image(int(row.size()), 1, kImageColorFormatGrey, false));
        std::memcpy(image->pixels, row.data(), row.size());
        return image;
    };
    auto body = [](const Image& image) {
        // 4096 bytes is ample for these rows, and the header is cut off so that only the packets
        // are compared.
        Data* data = Data::CreateEmpty(4096);
        EXPECT_TRUE(image.writeRunLengthEncodedTGA(data));
        Bytes out = ToBytes(data);
        data->release();
        return Bytes(out.begin() + 18, out.end());
    };
    Bytes row(130, 5);
    row.push_back(7);
    row.push_back(9);
    // 128 equal pixels make a full run; the short rest is raw.
    Lines().clear();
    // For 130 fives followed by 7 and 9, 0xFF is a run of 128 fives and 0x03 is a raw packet of
    // the last four values. The log counts 128 of 132 pixels (96%) in run blocks and 4 (3%) in raw
    // ones.
    EXPECT_EQ(body(*grey(row)), (Bytes{0xFF, 5, 0x03, 5, 5, 7, 9}));
    EXPECT_TRUE(Contains("image: successfully wrote RLE TGA:"));
    EXPECT_TRUE(Contains("identical:     1 blocks ( 50%),    128 pixels ( 96%)\n"
                       "varying  :     1 blocks ( 50%),      4 pixels (  3%)"))
        << AllLines();
    // One-byte pixels need more than 8 in a row to make a run.
    EXPECT_EQ(body(*grey({4, 4, 4, 4, 4, 4, 4, 4, 4, 1, 2})), (Bytes{0x88, 4, 0x01, 1, 2}));
    // Nine 4s make the run 0x88, but eight 4s go into a single raw packet of ten values, 0x09.
    EXPECT_EQ(body(*grey({4, 4, 4, 4, 4, 4, 4, 4, 1, 2})), (Bytes{0x09, 4, 4, 4, 4, 4, 4, 4, 4, 1, 2}));
    // A run that reaches the end of its row is written raw.
    EXPECT_EQ(body(*grey({1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3})),
              (Bytes{0x0B, 1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}));

    // Four-byte pixels need more than 2; without alpha three bytes are written.
    Image bgra(5, 1, kImageColorFormatBGRA8, false);
    // Colours pack alpha, red, green, blue from the high byte, so 0xFF010203 is red 1, green 2,
    // blue 3, written as 3, 2, 1.
    const Color32 colours[5] = {0xFF010203, 0xFF010203, 0xFF010203, 0xFF040506, 0xFF070809};
    for (int x = 0; x < 5; ++x) bgra.setColorAt(x, 0, colours[x]);
    Data* data = Data::CreateEmpty(100);
    ASSERT_TRUE(bgra.writeRunLengthEncodedTGA(data));
    Bytes out = ToBytes(data);
    data->release();
    // The header says type 10, 24 bits and top row first, with no alpha bits since the image has
    // none.
    EXPECT_EQ(out[2], 10);
    EXPECT_EQ(out[16], 24);
    EXPECT_EQ(out[17], 0x20);
    // Three equal pixels make the run 0x82; the last two form the raw packet 0x01.
    EXPECT_EQ(Bytes(out.begin() + 18, out.end()), (Bytes{0x82, 3, 2, 1, 0x01, 6, 5, 4, 9, 8, 7}));
}

// All 16 bytes of each Float pixel are compared. The first three pixels share red 1.0 but differ
// in green, so decoding the stream with 16-byte pixels must give the image's own bytes back.
TEST_F(TGA, RunLengthWriterComparesWholePixels) {
    // Float pixels whose red channels match but the rest differ stay distinct.
    Image f(4, 1, kImageColorFormatFloat, true);
    f.setColorAt(0, 0, Color32_Make(255, 0, 0, 255));
    f.setColorAt(1, 0, Color32_Make(255, 128, 0, 255));
    f.setColorAt(2, 0, Color32_Make(255, 255, 0, 255));
    f.setColorAt(3, 0, Color32_Make(0, 0, 0, 0));
    Data* data = Data::CreateEmpty(1000);
    ASSERT_TRUE(f.writeRunLengthEncodedTGA(data));
    Bytes out = ToBytes(data);
    data->release();
    EXPECT_EQ(DecodeRLE(Bytes(out.begin() + 18, out.end()), 16, 4), PixelBytes(f));
}

TEST_F(TGA, RunLengthWriterStaysInsideItsBuffer) {
    std::unique_ptr<Image> ref = Reference(kImageColorFormatBGRA8, true);
    // Every capacity from nothing to enough: the writer either fits or fails,
    // never writing past the block (which is exactly the capacity).
    bool fitted = false;
    // Capacities are tried from 0 upwards until the first one fits; 150 must be enough for the 5 x
    // 4 reference at 32 bits, as the final check requires.
    for (unsigned capacity = 0; capacity <= 150 && !fitted; ++capacity) {
        // The block holds exactly the capacity, and its size after writing must not exceed it.
        Data* data = Data::CreateEmpty(capacity);
        Lines().clear();
        fitted = ref->writeRunLengthEncodedTGA(data);
        EXPECT_LE(data->size, capacity);
        if (!fitted) {
            // A failed fit names the capacity in the log.
            EXPECT_TRUE(Contains("image: failed to fit RLE TGA into " + std::to_string(capacity) + " bytes:"));
        } else {
            // Once the output fits, it must load back to the reference.
            std::unique_ptr<Image> again = Load(ToBytes(data));
            ASSERT_TRUE(again);
            ExpectSameImage(*again, *ref);
        }
        data->release();
    }
    EXPECT_TRUE(fitted);
}

// createTGAData chooses between run-length and uncompressed output. A 32 x 32 BGRA8 image has 4096
// pixel bytes, and run-length output must fit in half of them, 2048. The flat image's rows all go
// raw, so the uncompressed file of 18 + 4096 = 4114 bytes is written instead, as type 2 with
// descriptor 0x28.
TEST_F(TGA, ChoosingTheWrittenForm) {
    // One colour in 32 x 32: every run reaches its row end, so the rows go raw,
    // which does not fit in half the pixel bytes: the uncompressed form is used.
    Image flat(32, 32, kImageColorFormatBGRA8, true);
    flat.fill(0x80112233);
    Data* data = flat.createTGAData();
    EXPECT_TRUE(Contains("image: failed to fit RLE TGA into 2048 bytes:"));
    EXPECT_EQ(data->size, 4114u);
    EXPECT_EQ(data->bytes[2], 2);
    EXPECT_EQ(data->bytes[17], 0x28);
    data->release();

    // Fewer than 10% equal neighbours: uncompressed with the log line.
    Lines().clear();
    // A 16 x 16 grey image of 256 different values has no equal neighbours. Run-length is skipped,
    // and the file is 18 + 256 bytes of type 3, 8 bits, top row first.
    Image noisy(16, 16, kImageColorFormatGrey, false);
    for (int i = 0; i < 256; ++i) noisy.pixels[i] = u8(i);
    data = noisy.createTGAData();
    EXPECT_TRUE(Contains("image: less than 10% identical; skipping RLE"));
    EXPECT_EQ(data->size, 18u + 256u);
    EXPECT_EQ(data->bytes[2], 3);
    EXPECT_EQ(data->bytes[16], 8);
    EXPECT_EQ(data->bytes[17], 0x20);
    data->release();

    // Long runs inside the rows compress.
    Lines().clear();
    // Each row of this grey-with-alpha image holds 60 pixels of the row number followed by 60 to
    // 63. Its runs end before the row end, so it is written as type 11 in less than half of its
    // 512 pixel bytes and loads back unchanged.
    Image banded(64, 4, kImageColorFormatGrey, true);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 64; ++x) banded.setColorAt(x, y, Color32_Make(u8(x < 60 ? y : x), 0, 0, 255));
    data = banded.createTGAData();
    EXPECT_EQ(data->bytes[2], 11);
    EXPECT_LT(data->size, 64u * 4u * 2u / 2u);
    std::unique_ptr<Image> again = Load(ToBytes(data));
    data->release();
    ASSERT_TRUE(again);
    ExpectSameImage(*again, banded);
}

// Writing picks TGA from the extension, even in capitals. GetFileInfo reads the size, format and
// alpha back from the file and accepts null outputs.
TEST_F(TGA, FilesAndMemory) {
    std::string dir = testsupport::MakeTempDir("tga");
    std::unique_ptr<Image> ref = Reference(kImageColorFormatBGRA8, true);
    std::string path = dir + "/picture.TGA";
    EXPECT_TRUE(ref->writeToFile(path.c_str(), kImageFileTypeByExtension));
    std::unique_ptr<Image> loaded(Image::LoadFromFile(path.c_str(), kImageColorFormatNone));
    ASSERT_TRUE(loaded);
    ExpectSameImage(*loaded, *ref);

    int w = 0, h = 0;
    ImageColorFormat format = kImageColorFormatNone;
    bool alpha = false;
    EXPECT_TRUE(Image::GetFileInfo(path.c_str(), &w, &h, &format, &alpha));
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 4);
    EXPECT_EQ(format, kImageColorFormatBGRA8);
    EXPECT_TRUE(alpha);
    EXPECT_TRUE(Image::GetFileInfo(path.c_str(), nullptr, nullptr, nullptr, nullptr));

    std::string typed = dir + "/typed.bin";
    EXPECT_TRUE(ref->writeToFile(typed.c_str(), kImageFileTypeTGA));
    std::string bytes = testsupport::ReadFile(typed);
    // With the type given, memory loading does not look at any name. The same bytes read as PNG
    // fail and are logged as type 2.
    loaded.reset(Image::LoadFromMemory(bytes.data(), unsigned(bytes.size()), kImageFileTypeTGA));
    ASSERT_TRUE(loaded);
    ExpectSameImage(*loaded, *ref);
    EXPECT_FALSE(Image::LoadFromMemory(bytes.data(), unsigned(bytes.size()), kImageFileTypePNG));
    EXPECT_TRUE(Contains("ERROR image: can't load file type 2"));
    // The extension decides when reading files.
    EXPECT_FALSE(Image::LoadFromFile(typed.c_str(), kImageColorFormatNone));
    EXPECT_FALSE(Image::GetFileInfo(typed.c_str(), &w, &h, &format, &alpha));

    std::string shortFile = dir + "/short.tga";
    // A 17-byte file is one byte short of a header, so both info and loading fail, as they do for
    // a missing file and an empty one.
    testsupport::WriteFile(shortFile, std::string(17, '\0'));
    EXPECT_FALSE(Image::GetFileInfo(shortFile.c_str(), &w, &h, &format, &alpha));
    EXPECT_FALSE(Image::LoadFromFile(shortFile.c_str(), kImageColorFormatNone));
    EXPECT_FALSE(Image::GetFileInfo((dir + "/missing.tga").c_str(), &w, &h, &format, &alpha));
    EXPECT_FALSE(Image::LoadFromFile((dir + "/missing.tga").c_str(), kImageColorFormatNone));
    std::string empty = dir + "/empty.tga";
    testsupport::WriteFile(empty, "");
    EXPECT_FALSE(Image::LoadFromFile(empty.c_str(), kImageColorFormatNone));

    Lines().clear();
    // A path inside a directory that does not exist fails, with a log line from the data layer.
    EXPECT_FALSE(ref->writeTGA((dir + "/no/such/dir/x.tga").c_str()));
    EXPECT_TRUE(Contains("data: could not create file"));
}

// 70000 does not fit the header's 16-bit width, so every TGA writer refuses the image and logs its
// size. A default-constructed image is 0 x 0 and is refused the same way.
TEST_F(TGA, ImagesATGACannotHoldAreNotWritten) {
    // The header's sizes are 16-bit: a wider image would be written with a cut width.
    Image wide(70000, 1, kImageColorFormatGrey, false);
    wide.fill(0);
    EXPECT_EQ(wide.createTGAData(), nullptr);
    EXPECT_EQ(wide.createUncompressedTGAData(), nullptr);
    Data* data = Data::CreateEmpty(1000);
    EXPECT_FALSE(wide.writeRunLengthEncodedTGA(data));
    data->release();
    std::string dir = testsupport::MakeTempDir("wide");
    EXPECT_FALSE(wide.writeTGA((dir + "/wide.tga").c_str()));
    EXPECT_TRUE(Contains("image: can't write a 70000 x 1 image as TGA"));
    Image empty;
    EXPECT_EQ(empty.writeToMemory(kImageFileTypeTGA), nullptr);
    EXPECT_TRUE(Contains("image: can't write a 0 x 0 image as TGA"));
}

// Without PNG support these calls panic with the messages given. Writing with an unknown extension
// or type panics naming the path, and invalid file types and colour formats have their own
// messages.
TEST_F(TGA, PngAndUnknownTypesStopTheProgram) {
    std::unique_ptr<Image> ref = Reference(kImageColorFormatGrey, false);
    std::string dir = testsupport::MakeTempDir("png");
    const std::string png = "image: PNG not supported in this configuration";
    std::string bmpPath = dir + "/x.bmp";
    std::string pngPath = dir + "/x.PNG";
    struct Case {
        std::function<void()> run;
        std::string message;
    };
    const Case cases[] = {
        {[&] { ref->writeToFile(pngPath.c_str(), kImageFileTypeByExtension); }, png},
        {[&] { ref->writeToFile(bmpPath.c_str(), kImageFileTypeByExtension); }, "image: failed to write to " + bmpPath},
        {[&] { ref->writeToFile(bmpPath.c_str(), kImageFileTypePNG); }, png},
        {[&] { ref->writeToFile(bmpPath.c_str(), ImageFileType(7)); }, "image: failed to write to " + bmpPath},
        {[&] { ref->writePNG(pngPath.c_str()); }, png},
        {[&] { ref->writeToMemory(kImageFileTypePNG); }, png},
        {[&] { ref->writeToMemory(ImageFileType(3)); }, "image: invalid image file type 3"},
        {[&] { Image::LoadFromFile(pngPath.c_str(), kImageColorFormatNone); }, png},
        {[&] { Image::LoadFromPNG("x", 1, kImageColorFormatNone); }, png},
        {[&] { Image::LoadFromTGA("x", 1, ImageColorFormat(4)); }, "image: invalid color format 4"},
    };
    for (const Case& k : cases) {
        std::string message;
        EXPECT_TRUE(testsupport::CatchPanic(k.run, &message)) << k.message;
        EXPECT_EQ(message, k.message);
    }
    // Loading a .bmp file, by contrast, returns null without panicking.
    EXPECT_FALSE(testsupport::CatchPanic([&] { EXPECT_FALSE(Image::LoadFromFile(bmpPath.c_str(), kImageColorFormatNone)); }));
    // writeToMemory with the TGA type gives a file that loads back as the reference.
    Data* data = ref->writeToMemory(kImageFileTypeTGA);
    std::unique_ptr<Image> again = Load(ToBytes(data));
    data->release();
    ASSERT_TRUE(again);
    ExpectSameImage(*again, *ref);
}
