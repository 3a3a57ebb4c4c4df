#include "modules/SecretGame/Sounds.h"

#include "Sound.h"

namespace SecretGame {

NamedEffect::NamedEffect(const char* path)
    : effect(new Common::Sound::Effect(path, Common::Sound::kPriorityNormal)), name(path) {}

NamedEffect::~NamedEffect() = default;

void NamedEffect::Play(float volume, float pan, float pitch) {
    // The log keeps the latest entries only, so a long session does not grow it.
    std::vector<std::string>& log = PlayedSounds();
    if (log.size() >= 1024) log.erase(log.begin(), log.begin() + 512);
    log.push_back(name);
    effect->Play(volume, pan, pitch);
}

std::vector<std::string>& PlayedSounds() {
    static std::vector<std::string> played;
    return played;
}

}  // namespace SecretGame
