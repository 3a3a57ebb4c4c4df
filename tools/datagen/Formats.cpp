/*
 * Serialises the game's binary formats (textures, sprite sheets, text tables, shaders and the
 * package table of contents) into Bytes buffers. Most writers compute record offsets in advance
 * from the counts, emit the fields in exactly that order, and patch size or offset fields once the
 * final position is known. Offsets are absolute within the buffer and pass through Offset32.
 * CompareNoCase gives the case-insensitive order used to sort texture sections and to reject names
 * that differ only in case, both in sections and in the package tree.
 */
#include "Formats.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <map>

namespace datagen {

std::vector<uint8_t> Compress(const std::vector<uint8_t>& raw) {
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) throw Error("zlib failed to start");
    // Output is a four-byte little-endian raw size followed by the deflate stream; sizing for
    // deflateBound's worst case lets a single Z_FINISH call finish. For 1000 raw bytes the prefix
    // is E8 03 00 00.
    std::vector<uint8_t> out(4 + deflateBound(&z, static_cast<uLong>(raw.size())));
    uint32_t n = Offset32(raw.size());
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(n >> (8 * i));
    z.next_in = const_cast<Bytef*>(raw.data());
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = out.data() + 4;
    z.avail_out = static_cast<uInt>(out.size() - 4);
    int rc = deflate(&z, Z_FINISH);
    size_t produced = z.total_out;
    // The stream is freed before the result is checked, so the throw leaks nothing.
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw Error("zlib failed to compress");
    out.resize(4 + produced);
    return out;
}

// Lowercases byte by byte; when one name is a prefix of the other, the shorter sorts first, so
// "ab" comes before "ABC".
int CompareNoCase(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int ca = std::tolower(static_cast<unsigned char>(a[i]));
        int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

size_t AppendTextureData(Bytes& out, int width, int height, const TextureParams& p,
                         std::vector<Section> sections, const std::vector<uint8_t>& imageFile) {
    if (width < 1 || height < 1 || width > 16384 || height > 16384) throw Error("texture size out of range");
    // After the case-insensitive sort, names that differ only in case sit next to each other, so
    // comparing neighbours finds every such pair.
    std::sort(sections.begin(), sections.end(),
              [](const Section& a, const Section& b) { return CompareNoCase(a.name, b.name) < 0; });
    for (size_t i = 1; i < sections.size(); ++i)
        if (CompareNoCase(sections[i - 1].name, sections[i].name) == 0)
            throw Error("sections '" + sections[i - 1].name + "' and '" + sections[i].name +
                        "' differ only in case");
    out.align(4);
    const size_t base = out.size();
    // The header is 48 bytes, followed by an 8-byte image locator, 48-byte section records and the
    // 4-aligned image. With base 0 and two sections: locator 48, sections 56, image 152.
    const size_t locator = base + 48;
    const size_t sectionAt = locator + 8;
    size_t imageAt = sectionAt + 48 * sections.size();
    imageAt = (imageAt + 3) & ~size_t(3);
    const size_t end = imageAt + imageFile.size();

    out.tag("QZTX");
    out.i32(12);                         // version
    out.u32(Offset32(end - base));       // size of the whole block
    out.i16(static_cast<int16_t>(p.format));
    out.i16(0);
    out.i16(static_cast<int16_t>(width));
    out.i16(static_cast<int16_t>(height));
    out.i16(static_cast<int16_t>(p.filter));
    out.i16(static_cast<int16_t>(p.wrap));
    out.f32(0.0f);                       // mip-map bias
    out.u32(0);
    out.i32(p.mipLevels);
    // The offset is zero when there are no sections.
    out.u32(sections.empty() ? 0 : Offset32(sectionAt));
    out.i32(static_cast<int32_t>(sections.size()));
    out.u32(Offset32(locator));
    out.u32(Offset32(imageAt));          // image locator: offset, size
    out.u32(Offset32(imageFile.size()));
    for (const Section& s : sections) {
        out.name(s.name, 32);
        out.i32(s.x);
        out.i32(s.y);
        out.i32(s.width);
        out.i32(s.height);
    }
    out.align(4);
    out.raw(imageFile);
    // Returns the block's start so the caller can point to it, as the font writer does.
    return base;
}

std::vector<uint8_t> WriteQzTex(const Image& img, const TextureParams& p, const std::vector<Section>& sections) {
    Bytes b;
    AppendTextureData(b, img.width(), img.height(), p, sections, EncodeTga(img));
    return Compress(b.data());
}

std::vector<uint8_t> WriteSpriteSheet(const std::string& textureName, const std::vector<SheetFrame>& frames) {
    Bytes b;
    b.tag("SSHT");
    b.name(textureName, 64);
    b.u32(Offset32(frames.size()));
    for (const SheetFrame& f : frames) {
        b.name(f.name, 64);
        b.i32(f.x);
        b.i32(f.y);
        b.i32(f.width);
        b.i32(f.height);
        b.i32(f.offsetX);
        b.i32(f.offsetY);
        // Each frame record is 100 bytes: a 64-byte name, six 32-bit values and 12 zero bytes.
        b.zeros(12);
    }
    return b.data();
}

std::vector<uint8_t> WriteLocalisation(const std::vector<std::pair<std::string, std::string>>& entries) {
    Bytes b;
    b.tag("TEXT");
    b.u32(1);  // layout version of this writer
    b.u32(Offset32(entries.size()));
    for (const auto& e : entries) {
        b.name(e.first, 32);
        b.name(e.second, 128);
    }
    return b.data();
}

std::vector<uint8_t> WriteNames(const std::vector<std::string>& names) {
    Bytes b;
    b.tag("NAME");
    b.u32(Offset32(names.size()));
    for (const std::string& n : names) b.name(n, 48);
    return b.data();
}

std::vector<uint8_t> WriteStringTable(std::vector<std::pair<std::string, std::string>> entries) {
    // The engine's binary search expects the names in descending byte order.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return std::strcmp(a.first.c_str(), b.first.c_str()) > 0;
    });
    Bytes b;
    b.tag("QSTR");
    b.u32(1);                          // layout version of this writer
    size_t sizeAt = b.size();
    b.u32(0);                          // file size, patched below
    b.u32(16);                         // offset of the locale header
    b.u32(1);                          // locale header: language (1 = English)
    b.u32(0);
    b.u32(32);                         // first string record
    b.u32(Offset32(entries.size()));
    // The header and locale header take 32 bytes and each record 36 (32-byte name plus offset).
    // Each text then takes its length plus a NUL, so "hi" and "x" land at 104 and 107.
    size_t textAt = 32 + 36 * entries.size();
    for (const auto& e : entries) {
        b.name(e.first, 32);
        b.u32(Offset32(textAt));
        textAt += e.second.size() + 1;
    }
    for (const auto& e : entries) {
        // The offsets above already count size + 1 for each text, and an embedded NUL would cut
        // that text short for a reader.
        if (e.second.find('\0') != std::string::npos) throw Error("string '" + e.first + "' holds a NUL");
        b.raw(e.second.data(), e.second.size());
        b.u8(0);
    }
    b.align(4);
    b.patchU32(sizeAt, Offset32(b.size()));
    return b.data();
}

std::vector<uint8_t> WriteShader(const std::string& source, const std::vector<ShaderVariant>& variants,
                                 const std::vector<ShaderSampler>& samplers) {
    Bytes b;
    // The header is seven 32-bit fields (28 bytes); a variant record is 120 bytes and a sampler
    // record 65, unpadded. Every variant points to the same source text.
    const size_t variantAt = 28;
    const size_t samplerAt = variantAt + 120 * variants.size();
    const size_t sourceAt = samplerAt + 65 * samplers.size();
    b.tag("QZSH");
    b.u32(9);  // version
    size_t sizeAt = b.size();
    b.u32(0);  // file size, patched below
    b.u32(Offset32(variantAt));
    b.i32(static_cast<int32_t>(variants.size()));
    b.u32(samplers.empty() ? 0 : Offset32(samplerAt));
    b.i32(static_cast<int32_t>(samplers.size()));
    for (const ShaderVariant& v : variants) {
        b.name(v.name, 32);
        b.u32(Offset32(sourceAt));
        b.u32(Offset32(source.size()));
        // At most 31 characters, so the fixed fields always keep room for a terminator.
        if (v.vertexEntry.size() > 31 || v.pixelEntry.size() > 31)
            throw Error("entry names of variant '" + v.name + "' exceed 31 characters");
        b.name(v.vertexEntry, 40);
        b.name(v.pixelEntry, 32);
        b.i8(static_cast<int8_t>(v.texCoords));
        b.i8(static_cast<int8_t>(v.colors));
        b.i8(static_cast<int8_t>(v.blendIndices));
        b.u8(static_cast<uint8_t>(v.flag));
        b.i8(static_cast<int8_t>(v.pointLights));
        b.i8(static_cast<int8_t>(v.spotLights));
        b.i8(static_cast<int8_t>(v.dirLights));
        b.u8(0);
    }
    for (const ShaderSampler& s : samplers) {
        b.name(s.name, 32);
        b.name(s.usage, 32);
        b.i8(static_cast<int8_t>(s.texMatrix));
    }
    b.raw(source.data(), source.size());
    b.u8(0);  // a terminator after the counted text, for readers that want one
    b.align(4);
    b.patchU32(sizeAt, Offset32(b.size()));
    return b.data();
}

namespace {

struct Dir {
    // The map keeps subdirectories in byte order; files are sorted after the tree is built.
    std::map<std::string, Dir> dirs;      // by name, byte order
    std::vector<std::string> files;       // sorted, byte order
};

// Pairwise, so every pair of names that differ only in case is found, not just adjacent ones.
void CheckUnique(const std::vector<std::string>& names, const std::string& where) {
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = i + 1; j < names.size(); ++j)
            if (CompareNoCase(names[i], names[j]) == 0)
                throw Error("'" + names[i] + "' and '" + names[j] + "' in " + where + " differ only in case");
}

// Writes the records of `d`'s children at the end of `b` and fills in the four
// fields of d's own record at `recordAt`.
void WriteChildren(Bytes& b, const Dir& d, size_t recordAt) {
    // A directory's child records are written contiguously as 48-byte entries whose last 16 bytes
    // stay zero until the recursive call fills them, followed by its 40-byte file names. Recursion
    // comes afterwards, so a subdirectory's children follow all of its siblings' entries.
    std::vector<std::string> dirNames;
    for (const auto& kv : d.dirs) dirNames.push_back(kv.first);
    const size_t subAt = b.size();
    std::vector<size_t> subRecords;
    for (const std::string& n : dirNames) {
        subRecords.push_back(b.size());
        b.name(n, 32);
        b.zeros(16);
    }
    const size_t fileAt = b.size();
    for (const std::string& f : d.files) b.name(f, 40);
    b.patchU32(recordAt + 32, Offset32(dirNames.size()));
    b.patchU32(recordAt + 36, dirNames.empty() ? 0 : Offset32(subAt));
    b.patchU32(recordAt + 40, Offset32(d.files.size()));
    b.patchU32(recordAt + 44, d.files.empty() ? 0 : Offset32(fileAt));
    size_t i = 0;
    // The index pairs each subdirectory with its record, because map iteration repeats the order
    // of the loop that wrote them.
    for (const auto& kv : d.dirs) WriteChildren(b, kv.second, subRecords[i++]);
}

void CheckTree(const Dir& d, const std::string& where) {
    std::vector<std::string> all = d.files;
    for (const auto& kv : d.dirs) all.push_back(kv.first);
    CheckUnique(all, where);
    // The path grows with each level, e.g. "data/textures/", so errors name the directory.
    for (const auto& kv : d.dirs) CheckTree(kv.second, where + kv.first + "/");
}

}  // namespace

std::vector<uint8_t> WritePackageToc(const std::vector<std::string>& files) {
    Dir root;
    // Every segment before the last '/' is a directory, created on demand by the map; the rest is
    // the file name, so "a/b/c.png" gives directories a and b and file c.png. The 31 and 39 limits
    // leave room for a terminator in the 32- and 40-byte fields.
    for (const std::string& path : files) {
        Dir* d = &root;
        size_t start = 0;
        for (;;) {
            size_t slash = path.find('/', start);
            if (slash == std::string::npos) break;
            std::string part = path.substr(start, slash - start);
            if (part.size() > 31) throw Error("directory name '" + part + "' is longer than 31 characters");
            d = &d->dirs[part];
            start = slash + 1;
        }
        std::string name = path.substr(start);
        if (name.size() > 39) throw Error("file name '" + name + "' is longer than 39 characters");
        d->files.push_back(name);
    }
    std::function<void(Dir&)> sortAll = [&](Dir& d) {
        std::sort(d.files.begin(), d.files.end());
        for (auto& kv : d.dirs) sortAll(kv.second);
    };
    sortAll(root);
    CheckTree(root, "data/");

    Bytes b;
    b.tag("VTOC");
    b.u32(3);           // version
    b.u32(0);           // file size, patched below
    b.name("base", 32); // package name (not read)
    // The root record starts after the tag, version, size and package name, at 44, with the same
    // 48-byte layout that WriteChildren patches.
    const size_t rootAt = b.size();
    b.name("data", 32);
    b.zeros(16);
    WriteChildren(b, root, rootAt);
    // The total size goes into the field at offset 8, reserved after the tag and version.
    b.patchU32(8, Offset32(b.size()));
    return b.data();
}

}  // namespace datagen
