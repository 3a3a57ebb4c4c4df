// The sounds a module plays, in order, by file name ("ball_bounce1.wav"): recorded
// through the shared sound layer's play hook for as long as the log lives. One log at
// a time; it sees every effect and persistent sound that starts on a channel, so a
// sound whose file failed to load is not in it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "Sound.h"

namespace testsupport {

class SoundLog {
public:
    SoundLog() {
        EXPECT_EQ(Current(), nullptr) << "one sound log at a time";
        Current() = this;
        Common::Sound::SetPlayHook(&SoundLog::Record);
    }
    ~SoundLog() {
        Common::Sound::SetPlayHook(nullptr);
        Current() = nullptr;
    }
    SoundLog(const SoundLog&) = delete;
    SoundLog& operator=(const SoundLog&) = delete;

    const std::vector<std::string>& Played() const { return played; }
    // How many times the file of that name was played since the log began or was
    // cleared.
    int Count(const std::string& file) const { return int(std::count(played.begin(), played.end(), file)); }
    // How many times any of the files was played.
    int Count(std::initializer_list<const char*> files) const {
        int n = 0;
        for (const char* f : files) n += Count(f);
        return n;
    }
    void Clear() { played.clear(); }

private:
    static SoundLog*& Current() {
        static SoundLog* log = nullptr;
        return log;
    }
    static void Record(const char* path) {
        const char* slash = std::strrchr(path, '/');
        if (SoundLog* log = Current()) log->played.emplace_back(slash ? slash + 1 : path);
    }
    std::vector<std::string> played;
};

}  // namespace testsupport
