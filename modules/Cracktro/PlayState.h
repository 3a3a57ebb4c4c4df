// The intro scroller: a waving one-line text moving left over a shader
// background, with the logo and looping music. Once loaded it steps at 1/60 s.
#pragma once

#include <memory>

class SpriteSheet;

namespace brisvel {
class Material;
}

namespace Common {
namespace Sound {
class Persistent;
}
}  // namespace Common

namespace Cracktro {

// The scroll text, one line of 2,178 characters.
extern const char kScrollText[];
enum { kScrollLength = 2178 };

// The index of a character in the font ("font_%03d"); 0 (the blank) for any
// character the font lacks, the tab included.
int FontIndex(char c);

class PlayState {
public:
    PlayState();
    ~PlayState();
    PlayState(const PlayState&) = delete;
    PlayState& operator=(const PlayState&) = delete;

    void LoadComplete();
    void Update();
    void Draw();
    void DrawText();

    bool Loaded() const { return loaded; }
    float Time() const { return time; }
    // The music's last volume.
    float MusicVolume() const { return musicVolume; }
    // Characters drawn by the last DrawText.
    int CharactersDrawn() const { return charactersDrawn; }

private:
    std::unique_ptr<Common::Sound::Persistent> music;
    float step = 0.016666668f;
    std::unique_ptr<SpriteSheet> sprites;
    std::unique_ptr<SpriteSheet> font;
    brisvel::Material* background = nullptr;
    bool reverbOn = false, compressorOn = false;
    bool loaded = false;
    float time = 0.0f;
    float musicVolume = 0.0f;
    int charactersDrawn = 0;
};

}  // namespace Cracktro
