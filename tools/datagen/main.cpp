// datagen: writes the game's data folder from the manifests under data-src.
//   datagen --src DATA_SRC --out DATA_DIR [--fonts DIR]... [--jobs N] [--depfile FILE --stamp FILE]
// With --depfile it writes a make-style list of everything it read (manifests, the
// sources they name, font files) as the stamp's dependencies, and touches the stamp.
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "Bytes.h"
#include "DrxSprites.h"
#include "Generator.h"

// Parses the flags into datagen::Options plus the depfile, stamp and sprite-folder strings, then
// takes one of two paths. With both --drxsprites and --src it only writes the sprite tables and
// exits, never checking --out, --jobs or the depfile/stamp pair. Otherwise it requires --src and
// --out, validates the worker count and flag pairing, then generates, writes the output, prints a
// per-module table with totals and optionally writes dependencies. Exit codes are 2 for usage
// errors, 1 for any caught exception and 0 on success.
int main(int argc, char** argv) {
    datagen::Options o;
    std::string depfile, stamp, drxDir;
    unsigned cores = std::thread::hardware_concurrency();
    // Default worker count is the core count capped at 8, so 12 cores give 8; an unknown count,
    // reported as 0, gives 2.
    o.jobs = cores ? static_cast<int>(std::min(cores, 8u)) : 2;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // A value flag given as the last argument, or any unrecognised argument, falls through to
        // the usage error. Repeated flags overwrite earlier values, except --fonts, which
        // accumulates.
        if ((a == "--src" || a == "--out" || a == "--fonts" || a == "--jobs" || a == "--depfile" || a == "--stamp" ||
             a == "--drxsprites") &&
            i + 1 < argc) {
            std::string v = argv[++i];
            if (a == "--src") o.sourceDir = v;
            else if (a == "--out") o.outputDir = v;
            else if (a == "--depfile") depfile = v;
            else if (a == "--stamp") stamp = v;
            else if (a == "--drxsprites") drxDir = v;
            else if (a == "--jobs") o.jobs = std::atoi(v.c_str());
            else o.fontDirs.push_back(v);
        } else {
            std::fprintf(stderr, "usage: datagen --src DATA_SRC --out DATA_DIR [--fonts DIR]... [--jobs N] [--depfile FILE --stamp FILE]\n");
            return 2;
        }
    }
    if (!drxDir.empty() && !o.sourceDir.empty()) {
        // Only Drossifax's sprite tables, for the game library.
        for (const char* d : {"/usr/share/fonts/truetype/quicksand", "/usr/share/fonts/opentype/quicksand",
                              "/usr/share/fonts/truetype/dejavu"})
            o.fontDirs.push_back(d);
        try {
            datagen::WriteDrxSprites(o.sourceDir, drxDir, o.fontDirs);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "datagen: error: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    if (o.sourceDir.empty() || o.outputDir.empty()) {
        std::fprintf(stderr, "usage: datagen --src DATA_SRC --out DATA_DIR [--fonts DIR]... [--jobs N] [--depfile FILE --stamp FILE]\n");
        return 2;
    }
    // The system folders are appended after any --fonts folders, so the user's folders come first
    // in the list.
    for (const char* d : {"/usr/share/fonts/truetype/quicksand", "/usr/share/fonts/opentype/quicksand",
                          "/usr/share/fonts/truetype/dejavu"})
        o.fontDirs.push_back(d);
    // The inequality rejects a depfile without a stamp and a stamp without a depfile.
    if (o.jobs < 1 || o.jobs > 64 || depfile.empty() != stamp.empty()) {
        std::fprintf(stderr, "usage: datagen --src DATA_SRC --out DATA_DIR [--fonts DIR]... [--jobs N] [--depfile FILE --stamp FILE]\n");
        return 2;
    }
    try {
        auto start = std::chrono::steady_clock::now();
        datagen::Generated g = datagen::Generate(o);
        datagen::WriteOutput(o.outputDir, g.files);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        size_t bytes = 0;
        for (const auto& kv : g.files) bytes += kv.second.size();
        std::printf("datagen: %-12s %6s %12s %8s\n", "module", "files", "bytes", "seconds");
        for (const datagen::ModuleSummary& m : g.modules)
            std::printf("datagen: %-12s %6zu %12zu %8.2f\n", m.name.c_str(), m.files, m.bytes, m.seconds);
        // MiB is bytes divided by 1048576, so 3145728 bytes prints as 3.0.
        std::printf("datagen: %zu files, %zu bytes (%.1f MiB) in %s, %.2f s with %d workers\n", g.files.size(), bytes,
                    bytes / 1048576.0, o.outputDir.c_str(), seconds, o.jobs);
        // Dependencies are written only after the output has been written. Because this is inside
        // the try block, a failure here also returns 1.
        if (!depfile.empty()) datagen::WriteDependencies(depfile, stamp, g.inputs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "datagen: error: %s\n", e.what());
        return 1;
    }
    return 0;
}
