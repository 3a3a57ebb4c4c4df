// Builds the whole data folder from the manifests under data-src.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace datagen {

struct Options {
    std::string sourceDir;               // data-src
    std::string outputDir;               // the data folder to write
    std::vector<std::string> fontDirs;   // where typefaces are searched, in order
};

// Every file of the data folder (package.toc included), by '/'-separated path.
std::map<std::string, std::vector<uint8_t>> Generate(const Options& o);

// Writes the files into the output folder; files left there by an earlier run that
// are no longer made are removed. package.toc is written last.
void WriteOutput(const std::string& dir, const std::map<std::string, std::vector<uint8_t>>& files);

}  // namespace datagen
