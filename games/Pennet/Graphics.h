// The stage: a drifting background, seven animated musicians (one per seat),
// the banner, big centred messages, the track title, confetti for the winner
// and the intro logo.
#pragma once

#include <memory>
#include <string>

#include "SpriteSheet.h"
#include "brisvel/kernel/Types.h"

namespace brisvel {
class FontResource;
}

namespace Pennet {

struct Setup;

namespace Graphics {

enum Player : int {
    kNotConnected = 0,
    kConnected = 1,
    kJoined = 2,
    kFast = 3,
    kSlow = 4,
    kDanger = 5,
    kInvincible = 6,
    kRespawning = 7,
    kDead = 8,
    kWinner = 9,
    kDecide = 10,
};

enum Message : int { kMessageNone = 11, kMessageCount = 11 };
enum BannerMsg : int { kBannerNone = 9, kBannerCount = 9 };
enum IntroStep : int { kIntroNone = 4 };

struct SeatState {
    int state = kNotConnected;
    int team = 0;
    int colour = 0;
    int badge = 0;
    int score = 0;
    int lives = 1;
    bool pad = false;
};

struct GameState {
    SeatState seats[7];
    float tempo = 1.0f;
    std::string trackName;
    int message = kMessageNone;
    int banner = kBannerNone;
    int introStep = kIntroNone;
    int winningTeam = -1;
    int winningColour = 8;
    bool newRound = false;
    bool intro = false;
    bool postRound = false;
};

// A musician's frames: an off frame and six animations (idle, slow, fast,
// danger, death, win), each a frame-name prefix and a count.
struct Character {
    const char* off;
    const char* prefix[6];
    int count[6];
};
enum Animation : int { kIdle = 0, kAnimSlow = 1, kAnimFast = 2, kAnimDanger = 3, kAnimDeath = 4, kAnimWin = 5 };
extern const Character cello, violin, flute, guitar, piano, harp, trumpet;

// The frame names of the messages, and the banner and colour keys.
const char* MessageFrame(int message);
const char* BannerKey(int banner);
const char* ColourKey(int colour, int teamMode);

struct Piece {
    float x = 0, y = 0, vx = 0, vy = 0, angle = 0, spin = 0;
    int shape = 0;
    brisvel::Color32 colour = 0;
    static constexpr float kMinX = -1083.0f, kMaxX = 2420.0f, kMinY = -1164.0f, kMaxY = 1580.0f;
    void _NewShape();
};

struct ConfettiPiece {
    float x = 0, y = 0, fall = 0, side = 0, flip = 0, flipRate = 0, alpha = 1, scale = 1;
    int shape = 0, shade = 0;
    bool quarterTurn = false;
    void Init();
    void Update(float dt);
};

// The confetti's colour: shade 0 to 4 of a winner colour 0 to 8.
brisvel::Color32 ConfettiColour(int colour, int shade);

class Column {
public:
    Column(const Character* character, const char* sheetPath, int seat);
    void Update(float dt, const SeatState& seat, float tempo);
    float Scale() const { return scale; }
    int CurrentAnimation() const { return animation; }
    // The frame name this column shows now.
    std::string FrameName() const;
    void Draw(float x, float width, SpriteSheet* colourSheet, brisvel::FontResource* font);
    SpriteSheet& Sheet() { return *sheet; }
    const SeatState& Seat() const { return seatState; }

private:
    const Character* character;
    std::unique_ptr<SpriteSheet> sheet;
    int seat;
    int animation = kIdle;
    float progress = 0.0f;
    SeatState seatState;
    float deadTimer = 0.0f;
    float scale = 0.25f;
    bool changing = false;
};

class Graphics {
public:
    Graphics();
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    void Update(float dt, float stepTime, const GameState& state);
    void Draw(const Setup& setup);

    // Tests.
    const Column& GetColumn(int seat) const { return *columns[seat]; }
    int ShownBanner() const { return banner; }
    int ShownBannerColour() const { return bannerColour; }
    // The banner's text as it is drawn, with the winner's colour named.
    std::string BannerLine(int teamMode) const;
    float TitleVisibility() const { return titleVisibility; }
    float BannerFade() const { return bannerFade; }
    bool ConfettiActive() const { return confettiActive; }
    const ConfettiPiece& GetConfetti(int i) const { return confetti[i]; }
    ConfettiPiece& EditConfetti(int i) { return confetti[i]; }
    int ConfettiColourId() const { return confettiColour; }
    float ColumnX(int seat) const { return columnX[seat]; }
    float ColumnWidth(int seat) const { return columnWidth[seat]; }
    int ScreenOrder(int slot) const { return order[slot]; }

private:
    void UpdateGrid(float dt);
    void LayoutGrid();
    void DrawBackground();
    void DrawTitleLine();
    void DrawGrid();
    void DrawBanner(const Setup& setup);
    void DrawMessage();
    void DrawConfetti();
    void DrawIntro();

    std::unique_ptr<SpriteSheet> colourSheet;
    std::unique_ptr<SpriteSheet> bgSheets[2];
    std::unique_ptr<SpriteSheet> messageSheet;
    Piece pieces[64];
    int banner = kBannerNone;
    int bannerColour = 8;
    float bannerFade = 0.0f;
    ConfettiPiece confetti[256];
    int confettiColour = 8;
    bool confettiActive = false;
    bool lastPostRound = false;
    std::unique_ptr<Column> columns[7];
    int order[7] = {0, 1, 2, 3, 4, 5, 6};  // seat of each screen slot
    float columnX[7] = {};
    float columnWidth[7] = {};
    float swapTimer = 0.0f;
    int message = kMessageNone;
    float messageT = 0.0f;
    float titleVisibility = 0.0f;
    int introStep = kIntroNone;
    float introValue = 0.0f;
    float introShown[4] = {};
    GameState state;
    brisvel::FontResource* font = nullptr;
};

}  // namespace Graphics
}  // namespace Pennet
