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
    int jobs = 1;                        // files made at once
};

// What one module's manifest made.
struct ModuleSummary {
    std::string name;  // the folder under data-src
    size_t files = 0, bytes = 0;
    double seconds = 0;  // time spent making its files (summed over the workers)
};

struct Generated {
    std::map<std::string, std::vector<uint8_t>> files;  // by '/'-separated path, package.toc included
    std::vector<ModuleSummary> modules;                 // in folder order
    std::vector<std::string> inputs;                    // manifests, the sources they name, font files
};

// Every file of the data folder. The bytes depend only on the sources, never on `jobs`.
Generated Generate(const Options& o);

// A make-style dependency file: `target` depends on every input.
std::string DependencyFile(const std::string& target, const std::vector<std::string>& inputs);

// Writes DependencyFile(stamp, inputs) to `depfile`, then (re)writes the stamp, whose time
// tells the build when the data folder was last made.
void WriteDependencies(const std::string& depfile, const std::string& stamp, const std::vector<std::string>& inputs);

// Writes the files into the output folder; files left there by an earlier run that
// are no longer made are removed. package.toc is written last.
void WriteOutput(const std::string& dir, const std::map<std::string, std::vector<uint8_t>>& files);

}  // namespace datagen
