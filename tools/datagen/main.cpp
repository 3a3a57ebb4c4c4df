// datagen: writes the game's data folder from the manifests under data-src.
//   datagen --src DATA_SRC --out DATA_DIR [--fonts DIR]...
#include <cstdio>
#include <cstring>
#include <string>

#include "Bytes.h"
#include "Generator.h"

int main(int argc, char** argv) {
    datagen::Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "--src" || a == "--out" || a == "--fonts") && i + 1 < argc) {
            std::string v = argv[++i];
            if (a == "--src") o.sourceDir = v;
            else if (a == "--out") o.outputDir = v;
            else o.fontDirs.push_back(v);
        } else {
            std::fprintf(stderr, "usage: datagen --src DATA_SRC --out DATA_DIR [--fonts DIR]...\n");
            return 2;
        }
    }
    if (o.sourceDir.empty() || o.outputDir.empty()) {
        std::fprintf(stderr, "usage: datagen --src DATA_SRC --out DATA_DIR [--fonts DIR]...\n");
        return 2;
    }
    for (const char* d : {"/usr/share/fonts/truetype/quicksand", "/usr/share/fonts/opentype/quicksand",
                          "/usr/share/fonts/truetype/dejavu"})
        o.fontDirs.push_back(d);
    try {
        auto files = datagen::Generate(o);
        datagen::WriteOutput(o.outputDir, files);
        size_t bytes = 0;
        for (const auto& kv : files) bytes += kv.second.size();
        std::printf("datagen: %zu files, %zu KiB in %s\n", files.size(), bytes / 1024, o.outputDir.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "datagen: error: %s\n", e.what());
        return 1;
    }
    return 0;
}
