// The SecretGame sounds: one-shot effects under "Sound/", each with its name,
// and a log of every sound the game started (for tests and tools to read).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Common {
namespace Sound {
class Effect;
}
}  // namespace Common

namespace SecretGame {

class NamedEffect {
public:
    // Loads "Sound/<path>" with normal priority; a sound that fails to load
    // plays nothing.
    explicit NamedEffect(const char* path);
    ~NamedEffect();
    NamedEffect(const NamedEffect&) = delete;
    NamedEffect& operator=(const NamedEffect&) = delete;

    void Play(float volume, float pan, float pitch);
    const std::string& Name() const { return name; }

private:
    std::unique_ptr<Common::Sound::Effect> effect;
    std::string name;
};

// Paths of the sounds started since the log was last cleared, in order.
std::vector<std::string>& PlayedSounds();

}  // namespace SecretGame
