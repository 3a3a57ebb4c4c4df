// Writers of the resource formats for the tests: package.toc and string tables.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"

namespace resourcetest {

struct TocDir {
    std::string name;
    std::vector<TocDir> dirs;
    std::vector<std::string> files;
};

inline void PutU32(std::string* s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*s)[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

inline void PlaceDirectory(std::string* toc, const TocDir& dir, size_t record) {
    size_t subOffset = toc->size();
    toc->append(dir.dirs.size() * 48, '\0');
    size_t fileOffset = toc->size();
    for (const std::string& f : dir.files) {
        std::string rec(40, '\0');
        std::memcpy(&rec[0], f.data(), std::min<size_t>(f.size(), 39));
        toc->append(rec);
    }
    std::memcpy(&(*toc)[record], dir.name.data(), std::min<size_t>(dir.name.size(), 31));
    PutU32(toc, record + 32, uint32_t(dir.dirs.size()));
    PutU32(toc, record + 36, dir.dirs.empty() ? 0 : uint32_t(subOffset));
    PutU32(toc, record + 40, uint32_t(dir.files.size()));
    PutU32(toc, record + 44, dir.files.empty() ? 0 : uint32_t(fileOffset));
    for (size_t i = 0; i < dir.dirs.size(); ++i) PlaceDirectory(toc, dir.dirs[i], subOffset + i * 48);
}

// A package.toc of the tree: header, root record at 44, then each directory's
// sub-directory records and file records after it.
inline std::string BuildToc(const TocDir& root, uint32_t version = 3) {
    std::string toc(92, '\0');
    PutU32(&toc, 4, version);
    PlaceDirectory(&toc, root, 44);
    PutU32(&toc, 8, uint32_t(toc.size()));
    return toc;
}

// A data folder with a package.toc of the tree and every listed file written
// (contents "<path>" unless a file is left out on purpose).
inline void WriteTree(const std::string& folder, const TocDir& dir, const std::vector<std::string>& skip = {}) {
    for (const std::string& f : dir.files) {
        std::string path = folder + "/" + f;
        if (std::find(skip.begin(), skip.end(), f) == skip.end()) testsupport::WriteFile(path, "content of " + f);
    }
    for (const TocDir& sub : dir.dirs) WriteTree(folder + "/" + sub.name, sub, skip);
}

inline std::string MakeDataFolder(const char* tag, const TocDir& root, const std::vector<std::string>& skip = {}) {
    std::string folder = testsupport::MakeTempDir(tag) + "/data";
    testsupport::WriteFile(folder + "/package.toc", BuildToc(root));
    WriteTree(folder, root, skip);
    return folder;
}

// A string table: header word at 12 -> locale header at 16, records at 32,
// texts after them. Records sorted by name in descending byte order.
inline std::string BuildStringTable(std::vector<std::pair<std::string, std::string>> strings, bool sort = true) {
    if (sort)
        std::sort(strings.begin(), strings.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::string out(32 + strings.size() * 36, '\0');
    PutU32(&out, 12, 16);
    PutU32(&out, 16 + 8, 32);
    PutU32(&out, 16 + 12, uint32_t(strings.size()));
    for (size_t i = 0; i < strings.size(); ++i) {
        size_t record = 32 + i * 36;
        std::memcpy(&out[record], strings[i].first.data(), std::min<size_t>(strings[i].first.size(), 31));
        PutU32(&out, record + 32, uint32_t(out.size()));
        out += strings[i].second;
        out.push_back('\0');
    }
    return out;
}

}  // namespace resourcetest
