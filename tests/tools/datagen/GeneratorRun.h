// Runs the built generator on small data-src folders written by a test.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace datacheck {

inline std::string Generator() { return testsupport::DataDir() + "/../tools/datagen/datagen"; }
// The generator that made the build's data folder: an optimised copy beside the
// sanitized one in the test build, else the same one.
inline std::string BuildGenerator() {
    std::string fast = testsupport::DataDir() + "/../tools/datagen/datagen_fast";
    return std::filesystem::is_regular_file(fast) ? fast : Generator();
}

struct RunResult {
    int status = -1;
    std::string output;
};

inline RunResult RunGenerator(const std::string& src, const std::string& out, const std::string& extra = "",
                              const std::string& generator = Generator()) {
    std::string cmd = "'" + generator + "' --src '" + src + "' --out '" + out + "' " + extra + " 2>&1";
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// The generator's Drossifax tables (DrxSprites.* and DrxAttacks.*) for `src`, written
// into a new folder whose path is returned; a failed run fails the test.
inline std::string MakeDrxTables(const std::string& src, const char* tag) {
    std::string gen = testsupport::MakeTempDir(tag);
    std::string cmd = "'" + Generator() + "' --src '" + src + "' --drxsprites '" + gen + "' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return gen;
}

inline std::map<std::string, std::string> ReadTree(const std::string& dir) {
    std::map<std::string, std::string> out;
    for (auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file())
            out[std::filesystem::relative(e.path(), dir).generic_string()] = testsupport::ReadFile(e.path().string());
    return out;
}

// A data-src folder holding one module with the given manifest (and extra files).
inline std::string Sources(const std::string& manifest, const std::map<std::string, std::string>& extra = {}) {
    std::string dir = testsupport::MakeTempDir("datagen-src");
    testsupport::WriteFile(dir + "/mod/manifest.txt", manifest);
    for (const auto& kv : extra) testsupport::WriteFile(dir + "/mod/" + kv.first, kv.second);
    return dir;
}

// A data-src folder holding the given files (paths relative to it).
inline std::string SourceFiles(const std::map<std::string, std::string>& files) {
    std::string dir = testsupport::MakeTempDir("datagen-src");
    for (const auto& kv : files) testsupport::WriteFile(dir + "/" + kv.first, kv.second);
    return dir;
}

}  // namespace datacheck
