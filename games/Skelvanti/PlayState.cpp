// The match: construction, scoring, shock waves, the result and the awards.
#include "games/Skelvanti/PlayState.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "Save.h"
#include "Session.h"
#include "Social.h"
#include "Sound.h"
#include "SpriteSheet.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/kernel/Time.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/util/Random.h"
#include "brisvel/util/String.h"
#include "games/Skelvanti/Assets.h"
#include "games/Skelvanti/Ball.h"
#include "games/Skelvanti/Camera.h"
#include "games/Skelvanti/DebugRender.h"
#include "games/Skelvanti/Levels.h"
#include "games/Skelvanti/Player.h"
#include "games/Skelvanti/Pole.h"

namespace Skelvanti {

// Indexed by SoundId, so the order must match the enum.
const char* const PlayState::kSoundPaths[kSoundCount] = {
    "skelvanti/Fanfare.ogg",    "skelvanti/Goal1A.ogg", "skelvanti/Goal1B.ogg", "skelvanti/Goal2A.ogg",
    "skelvanti/Goal2B.ogg",     "skelvanti/GoldenGoal.ogg", "skelvanti/fart.ogg", "menu/Secret.ogg"};

// Box2D removes the joints of a body it destroys; a player whose grip joint
// went that way forgets it, so it is never destroyed again.
class PlayState::JointWatcher : public b2DestructionListener {
public:
    explicit JointWatcher(PlayState* owner) : owner(owner) {}
    void SayGoodbye(b2Joint* joint) override {
        for (std::unique_ptr<Player>& p : owner->players)
            if (p) p->JointGone(joint);
    }
    // Fixtures that go with a body need no bookkeeping here.
    void SayGoodbye(b2Fixture*) override {}

private:
    PlayState* owner;
};

PlayState::PlayState(bool unlockingMode_) : unlockingMode(unlockingMode_) {
    using namespace Assets;
    // 1. Flags and clock.
    brisvel::srand(unsigned(brisvel::Time_GetHighResTimer()));
    // The clock starts full; it counts only once EnableTimer has run.
    timeLeft = roundTime;

    // 2. Calendar and rare looks.
    chineseNewYear = _CalculateChineseNewYear();
    christmas = _CalculateChristmas();
    // Pencil draws its own roll and is refused when snake won, so the two never both hold.
    snake = float(brisvel::rand()) / 32767.0f < 0.0001f;
    pencil = float(brisvel::rand()) / 32767.0f < 0.0011f && !snake;

    // 3. The world.
    _SetupWorld();

    // 4. The arena. The number built is written back, so everything that
    // reads the current arena sees the one that stands.
    level = ArenaNumber(currentLevel);
    currentLevel = level;
    const LevelParameters& a = ArenaParameters(level);
    levelWidth = a.levelWidth;
    targetWidth = a.targetWidth;
    ballHeight = a.ballHeight;
    spawnHeight = a.spawnHeight;
    spawnBoost = a.spawnBoost;
    // Builds the arena's static bodies into the world, so _SetupWorld must run first.
    levelBodies.reset(MakeLevel(level, world.get()));
    // The level was already brought into 1..5 by ArenaNumber, so the default is arena 1.
    switch (level) {
        case 2: background.reset(new Background_Level2); break;
        case 3: background.reset(new Background_Level3); break;
        case 4: background.reset(new Background_Level4); break;
        case 5: background.reset(new Background_Level5); break;
        default: background.reset(new Background); break;
    }

    // 5, 6. Camera and targets.
    camera.reset(new Camera((-levelWidth / 2.0f - 150.0f) / 64.0f, (levelWidth / 2.0f + 150.0f) / 64.0f,
                            a.cameraZoom));
    // Goals stand at the ends of the target width, 20 px below the ball's height (y down). In
    // arena 1 that is -1299/64 and 1303/64 m across, at -374/64 m.
    targets[0].reset(new Target((-targetWidth / 2.0f + 4.0f) / 64.0f, (ballHeight + 20.0f) / 64.0f, false));
    targets[1].reset(new Target((targetWidth / 2.0f) / 64.0f, (ballHeight + 20.0f) / 64.0f, true));

    // 7. Sheets and particles.
    spritesSheet.reset(new SpriteSheet("Textures/skelvanti/sprites.ssht"));
    {
        char shader[512];
        brisvel::String_Printf(shader, sizeof shader, "%s/Shaders/kvtshader.qzshader",
                               brisvel::Resource_GetBaseDirectory());
        spritesSheet->SetShader(shader);
    }
    messagesSheet.reset(new SpriteSheet("Textures/skelvanti/messages.ssht"));
    numbersSheet.reset(new SpriteSheet("Textures/skelvanti/numbers.ssht"));
    arrowSheet.reset(new SpriteSheet("Textures/skelvanti/scorearrow.ssht"));
    shockSheet.reset(new SpriteSheet("Textures/skelvanti/shockwave.ssht"));
    shockSheet->SetBlendMode(brisvel::FragmentBlendMode(2));
    additiveSheet.reset(new SpriteSheet("Textures/skelvanti/additive.ssht"));
    additiveSheet->SetBlendMode(brisvel::FragmentBlendMode(2));
    wireSheet.reset(new SpriteSheet("Textures/skelvanti/wire.ssht"));
    dust.reset(new Dust(spritesSheet.get()));
    sparks.reset(new Sparks(additiveSheet.get()));
    flare.reset(new Flare(additiveSheet.get()));

    // 8. Saved switches.
    Common::Save::Game* save = Common::Save::Get();
    // With no save, arena 5 stays locked and the icons are shown.
    level5unlocked = save && save->skelvantiLevel5Unlocked != 0;
    showIcons = !save || save->skelvantiShowIcons != 0;

    // 9. Players: left-team records take slots 0 and 2, right-team ones 1 and
    // 3; a further record of a full team is left out.
    Common::Session::Data* session = Common::Session::Get();
    for (int i = 0; i < 4; ++i) {
        // A side of 0 is no player, -1 is the left team, and any other value is the right team.
        // For example, sides -1, -1, -1, 1 put records 0 and 1 in slots 0 and 2, leave record 2
        // out, and put record 3 in slot 1.
        int side = session->players[i].side;
        if (side == 0) continue;
        int team = side == -1 ? 0 : 1;
        int slot = -1;
        if (!players[team]) slot = team;
        else if (!players[team + 2]) slot = team + 2;
        if (slot < 0) {
            ++playersLeftOut;
            brisvel::Kernel_Log("skelvanti: player record %d left out, its team is full", i);
            continue;
        }
        players[slot].reset(new Player(world.get(), i, slot, team, 0, spritesSheet.get(), dust.get()));
        ++playerCount;
    }
    // Partners are the teammates 0 and 2, and 1 and 3, linked only once every slot is filled.
    for (int slot = 0; slot < 4; ++slot)
        if (players[slot]) players[slot]->SetPartner(players[(slot + 2) % 4].get());
    for (int slot = 0; slot < 4; ++slot) {
        if (!players[slot]) continue;
        bool shortPole = false;
        // PoleLength reads the player's head, so this loop runs after all players exist.
        float length = PoleLength(slot, &shortPole);
        float side = _TeamOf(slot) == 0 ? -1.0f : 1.0f;
        // Teams spawn mirrored about x = 0; the second teammate (slot 2 or 3) stands 256 further
        // out.
        float x = side * (a.firstSpawnX + (slot >= 2 ? 256.0f : 0.0f));
        players[slot]->Respawn(x, -5.0f, false, length, false, shortPole);
        respawnTimers[slot] = 0.0f;
    }

    // 10. Boxing Day.
    _CalculateBoxingDay();

    // 11. Animations.
    arrows[0].Play(&scoreArrow1idle);
    arrows[1].Play(&scoreArrow2idle);
    gull.Play(&gullIdle);

    // 12. The ball.
    _MakeBall();

    // 13. Sounds; a shock wave for every slot, so a hit or goal of any slot
    // has one.
    for (int i = 0; i < kSoundCount; ++i)
        sounds[i].reset(new Common::Sound::Effect(kSoundPaths[i], Common::Sound::kPriorityNormal));
    // Every shock wave draws from the one shared sheet.
    for (std::unique_ptr<ShockWave>& s : shockWaves) s.reset(new ShockWave(shockSheet.get()));

    // 14. Debug drawing.
    if (debug) {
        // Shapes and joints only; the destructor detaches the drawer before the world goes.
        debugRender.reset(new DebugRender());
        debugRender->SetFlags(b2Draw::e_shapeBit | b2Draw::e_jointBit);
        world->SetDebugDraw(debugRender.get());
    }

    // 15. Effects on the whole sound.
    Common::Sound::SetReverb(true, -12.0f, 0.2f);
    Common::Sound::SetCompressor(true, -10.0f, 5.0f);
}

// The listeners are detached first, so tearing down bodies cannot call back into a state that is
// half gone.
PlayState::~PlayState() {
    if (world) {
        world->SetDebugDraw(nullptr);
        world->SetContactListener(nullptr);
    }
    // Partners first, so no player reaches one already gone.
    for (std::unique_ptr<Player>& p : players)
        if (p) p->SetPartner(nullptr);
    // Far-end holders first: the owners then take their poles with them.
    for (std::unique_ptr<Player>& p : players)
        if (p && !p->OwnsPole()) p.reset();
    // Second pass: the pole owners and any players left.
    for (std::unique_ptr<Player>& p : players) p.reset();
    // The ball is released before the world, and the joint watcher after the world that points at
    // it.
    ball.reset();
    world.reset();
    jointWatcher.reset();
}

void PlayState::_SetupWorld() {
    // Gravity is 20 m/s² along +y, which points down.
    world.reset(new b2World(b2Vec2(0.0f, 20.0f)));
    world->SetAllowSleeping(true);
    world->SetContactListener(this);
    jointWatcher.reset(new JointWatcher(this));
    world->SetDestructionListener(jointWatcher.get());
}

void PlayState::_MakeBall() {
    // The old ball goes before the new one is made; ballsMade counts every build.
    ball.reset();
    ball.reset(new Ball(0.0f, ballHeight, world.get(), spritesSheet.get(), additiveSheet.get(), levelWidth));
    ball->CreateBody();
    ++ballsMade;
}

float PlayState::PoleLength(int slot, bool* shortPole) const {
    *shortPole = false;
    const Player* p = GetPlayer(slot);
    // Head 7 always gets the short pole; otherwise arena 5 has its own length.
    if (p && p->GetHeadNumber() == 7) {
        *shortPole = true;
        return Assets::shortPoleLength;
    }
    return level == 5 ? Assets::rainbowPoleLength : Assets::standardPoleLength;
}

int PlayState::_TeamOf(int slot) const {
    const Player* p = GetPlayer(slot);
    return p ? p->Team() : -1;
}

void PlayState::LoadComplete() {
    // Later calls return at once, so the fanfare and the players' start run once.
    if (loadCompleteRuns > 0) return;
    ++loadCompleteRuns;
    _PlaySound(kFanfare, 0.8f, 0.0f, 1.0f);
    for (std::unique_ptr<Player>& p : players)
        if (p) p->LoadComplete();
    if (background) background->LoadComplete();
}

void PlayState::_PlaySound(SoundId id, float volume, float pan, float pitch) {
    // Counts each request even when the sound did not load.
    ++soundPlays[id];
    if (sounds[id]) sounds[id]->Play(volume, pan, pitch);
}

void PlayState::DisableScreenShake() {
    if (camera) camera->Shake(0.0f, 0.0f, 0.0f);
}

void PlayState::Silence() {
    for (std::unique_ptr<Player>& p : players)
        if (p) p->Silence();
}

void PlayState::_ScoreGoal(int team) {
    // A goal counts nothing while a ball reset is pending, the fade has begun, or the win caption
    // has started (captions rest at -1).
    if (ballResetTimer > 0.0f || fade > 0.0f || captions[kCaptionWin] >= 0.0f) return;
    leftScoredLast = team == 0;
    bool even = brisvel::rand() % 2 == 0;
    if (team == 0) {
        ++leftScore;
        _PlaySound(even ? kGoal1A : kGoal1B, 0.8f, 0.0f, 1.0f);
        arrows[0].Play(&scoreArrow1);
    } else {
        ++rightScore;
        _PlaySound(even ? kGoal2A : kGoal2B, 0.8f, 0.0f, 1.0f);
        arrows[1].Play(&scoreArrow2);
    }
    captions[kCaptionGoal] = 0.0f;
    // The target on the scored-on side plays its goal effect: a left goal marks target 1.
    targets[team == 0 ? 1 : 0]->GoalScored();
    for (std::unique_ptr<Player>& p : players)
        if (p) p->RumbleBump(0.6f, 0.5f);
    // The last toucher gets a goal if on the scoring team, else an own goal; with no toucher
    // nobody is credited.
    if (Player* toucher = GetPlayer(lastTouch)) {
        if (toucher->Team() == team)
            toucher->GetStats()->AddGoal();
        else
            toucher->GetStats()->AddOwnGoal();
    }
    if (suddenDeath) {
        // In sudden death the first goal ends the match; a saved time of 0 makes the clock show 0
        // once timeLeft is 1 or less.
        savedTimeLeft = 0.0f;
        timeLeft = 1.0f;
        captions[kCaptionWin] = 0.0f;
        timerRunning = true;
        for (std::unique_ptr<Player>& p : players)
            if (p) p->GetStats()->SetTimeLeft(0.0f);
        return;
    }
    // On reaching maxScore, the winners' stats keep the real time left and the losers get 0. A
    // time above 1 is saved for the clock, and the clock is cut to 1.
    int winner = leftScore >= Assets::maxScore ? 0 : rightScore >= Assets::maxScore ? 1 : -1;
    if (winner >= 0) {
        for (std::unique_ptr<Player>& p : players)
            if (p) p->GetStats()->SetTimeLeft(p->Team() == winner ? timeLeft : 0.0f);
        if (timeLeft > 1.0f) savedTimeLeft = timeLeft;
        timeLeft = 1.0f;
        captions[kCaptionWin] = 0.0f;
        return;
    }
    // Otherwise the ball resets after 1.4 s, and further goals are ignored until then.
    ballResetTimer = 1.4f;
}

void PlayState::_ShockwaveAt(int index, b2Vec2 at, b2Vec2 from) {
    // An index outside 0..3 gets no wave, but the sparks, shake and time punch still happen.
    if (ShockWave* s = GetShockWave(index)) s->Trigger(at, from);
    b2Vec2 d = UnitOrSame(at - from);
    // 40 to 90 sparks, fanned across the line from `from` to `at`.
    sparks->AddParticle(at, std::atan2(d.y, d.x), brisvel::rand() % 51 + 40);
    camera->Shake(80.0f * d.x, 80.0f * d.y, 0.2f);
    _PunchTime();
}

void PlayState::_PunchTime() {
    // Each hit adds 2. From 0, the first two hits (2, 4) freeze 7 frames, and a third at 6 does
    // not.
    punchBudget += 2.0f;
    if (punchBudget < 5.0f) hitStopFrames = 7;
}

Result PlayState::GetResult() {
    Result r = {};
    r.leftScore = leftScore;
    r.rightScore = rightScore;
    // A tied score reports the right team as winner.
    r.rightWon = leftScore <= rightScore ? 1 : 0;
    // With no players only the scores are filled; awards and heads stay 0 for empty slots.
    if (playerCount == 0) return r;
    r.fourPlayers = playerCount > 2 ? 1 : 0;
    for (int slot = 0; slot < 4; ++slot) {
        if (!players[slot]) continue;
        r.awards[slot] = CalculateAward(slot);
        r.heads[slot] = players[slot]->GetHeadNumber();
    }
    return r;
}

int PlayState::CalculateAward(int i) {
    Player* me = GetPlayer(i);
    if (!me) return 0;
    const Stats& S = *me->GetStats();
    const int n = playerCount;
    const float T = Assets::roundTime;
    const float M = float(Assets::maxScore);

    // Denominators below 2 become 1, so 5 kicks with 0 jumps give 5.
    float a = float(S.Kicks()) / float(S.Jumps() <= 1 ? 1 : S.Jumps());
    float o = S.OffenseRatio() / 360.0f + 0.5f;
    float e = S.TimeInEndzone();
    float g = S.TimeInGoal();
    float k = float(S.Kills()) / float(S.Deaths() <= 1 ? 1 : S.Deaths());
    int killPoints = 0, deathPoints = 0;
    for (int j = 0; j < 4; ++j) {
        Player* other = GetPlayer(j);
        if (j == i || !other) continue;
        const Stats& O = *other->GetStats();
        killPoints += O.Kills() > S.Kills() ? 2 : O.Kills() == S.Kills() ? 1 : 0;
        deathPoints += O.Deaths() > S.Deaths() ? 2 : O.Deaths() == S.Deaths() ? 1 : 0;
    }
    // Each other player with more kills adds 2 and each tie adds 1, so the factor is 1 only when
    // this player strictly leads in kills, and likewise for deaths. With no others both factors
    // are 1.
    float killFactor = n == 4 ? 1.0f - float(killPoints) / 6.0f : 1.0f - float(killPoints) * 0.5f;
    float deathFactor = n == 4 ? 1.0f - float(deathPoints) / 6.0f : 1.0f - float(deathPoints) * 0.5f;
    float q = (n >= 3 && M != 0.0f) ? float(S.Goals()) / M : 0.0f;
    float u = M != 0.0f ? float(S.OwnGoals()) / M : 0.0f;
    int myScore = me->Team() == 0 ? leftScore : rightScore;
    int theirScore = me->Team() == 0 ? rightScore : leftScore;
    float w = (myScore > theirScore && T != 0.0f) ? S.TimeLeft() / T : 0.0f;
    float s = std::min(1.0f, float(S.Suicides()) / 20.0f);
    float nearSum = 0.0f;
    for (int j = 0; j < (n >= 3 ? 4 : 2); ++j)
        if (Player* p = GetPlayer(j)) nearSum += p->GetStats()->TimeNearestBall();
    // The share of the nearest-ball time; with 1 or 2 players only slots 0 and 1 are summed.
    float b = nearSum > 0.0f ? S.TimeNearestBall() / nearSum : 0.0f;

    // Each later test that holds replaces the award, so the last matching one wins, and the
    // idle-player test at the end overrides all.
    int award = deathFactor == 1.0f ? 3 : 0;
    if (killFactor == 1.0f) award = 2;
    if (s >= 1.0f) award = 4;
    if (n >= 3 && !suddenDeath && S.Goals() == myScore) award = 16;
    if (b > 0.9f) award = 9;
    if (T != 0.0f && e / T > 0.9f) award = 18;
    if (T != 0.0f && g / T > 0.7f) award = 17;
    // For example, 30 kicks over 20 jumps give a = 1.5, so 13 holds unless a later test matches.
    if (a > 1.0f) award = 13;
    if (a != 0.0f && a < 0.02f) award = 1;
    if (w > 0.7f) award = 10;
    if (k > (n >= 3 ? 3.0f : 5.0f)) award = 12;
    if (o > 0.9f) award = 7;
    if (o < 0.1f) award = 8;
    if (q >= 0.7f) award = 6;
    if (u >= 0.6f) award = 11;
    if (n >= 3 && S.Goals() == 5 && theirScore == 0) award = 14;
    if (n >= 3 && S.OwnGoals() == 5 && myScore == 0) award = 15;
    if (e == 0.0f && k == 0.0f && S.Kicks() == 0 && q == 0.0f && u == 0.0f && S.Jumps() < 2) award = 5;

    // Logs the ratios for slot 1 only.
    if (i == 1) {
        brisvel::Kernel_Log("accuracyRatio: %f", double(a));
        brisvel::Kernel_Log("endzoneTime: %f", double(e));
        brisvel::Kernel_Log("killDeathRatio: %f", double(k));
        brisvel::Kernel_Log("ownGoalScore: %f", double(u));
    }
    return award;
}

namespace {
// Uses POSIX localtime_r and shifts tm's year from 1900 and its month to 1-12; false when the
// conversion fails.
bool SystemDate(int* year, int* month, int* day) {
    std::time_t now = std::time(nullptr);
    std::tm local;
    if (!localtime_r(&now, &local)) return false;
    *year = local.tm_year + 1900;
    *month = local.tm_mon + 1;
    *day = local.tm_mday;
    return true;
}
// Starts on the system clock; SetDateSource replaces it, and a null source returns to it.
PlayState::DateSource dateSource = SystemDate;
bool LocalDate(int* year, int* month, int* day) { return dateSource(year, month, day); }
}  // namespace

void PlayState::SetDateSource(DateSource source) { dateSource = source ? source : SystemDate; }

// Each calendar test is false when the date is unknown.
bool PlayState::_CalculateChristmas() {
    int y, m, d;
    return LocalDate(&y, &m, &d) && m == 12 && d == 25;
}

// Matches only four listed days; any other year gives false.
bool PlayState::_CalculateChineseNewYear() {
    int y, m, d;
    if (!LocalDate(&y, &m, &d)) return false;
    return (y == 2014 && m == 1 && d == 31) || (y == 2015 && m == 2 && d == 18) || (y == 2016 && m == 2 && d == 8) ||
           (y == 2017 && m == 1 && d == 28);
}

void PlayState::_CalculateBoxingDay() {
    int y, m, d;
    // Only on that day and only in arena 4, for each player's controller.
    if (!LocalDate(&y, &m, &d) || m != 12 || d != 26 || Assets::currentLevel != 4) return;
    for (std::unique_ptr<Player>& p : players)
        if (p) Common::Achievements::UnlockAchievement(Common::Achievements::kAchievement2, p->ControllerNum());
}

}  // namespace Skelvanti
