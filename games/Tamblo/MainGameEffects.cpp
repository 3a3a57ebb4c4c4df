// The match's sound bank and its effect objects: floor blocks, the after-match
// wave, ball trails and particle bursts.
#include <algorithm>
#include <cmath>

#include "brisvel/util/Random.h"
#include "games/Tamblo/MainGame.h"

namespace Tamblo {

// There is one path per sound slot, indexed by the sound enum from 0 through kSndEditorSelect, so
// the order must follow that enum. Some slots share the same file.
const char* const kSoundFiles[kSndEditorSelect + 1] = {
    "TambloAudio/catch.wav",         "TambloAudio/woosh1_new.wav",      "TambloAudio/woosh1_new.wav",
    "TambloAudio/woosh2_new.wav",    "TambloAudio/woosh2_new.wav",      "TambloAudio/entergoal.wav",
    "TambloAudio/player_pop_end.wav", "TambloAudio/steal1.wav",         "TambloAudio/steal2.wav",
    "TambloAudio/tackle.wav",        "TambloAudio/tackle_rumble.wav",   "TambloAudio/3-2-1_chirp2.wav",
    "TambloAudio/throw1_new.wav",    "TambloAudio/throw2.wav",          "TambloAudio/throw3.wav",
    "TambloAudio/throw4.wav",        "TambloAudio/wallhit_1.wav",       "TambloAudio/wallhit_2.wav",
    "TambloAudio/wallhit_3.wav",     "TambloAudio/wallhit_4.wav",       "TambloAudio/wallhit_inner.wav",
    "TambloAudio/start_puckgather2.wav", "TambloAudio/interception2.wav", "TambloAudio/ole_robot.wav",
    "TambloAudio/stats_display2.wav", "TambloAudio/cantplace.wav",      "TambloAudio/editor_select.wav",
};

namespace {

// Erases the first match of p and deletes it only when it was found. A pointer that is not in the
// list is neither erased nor deleted.
template <typename T>
void Remove(std::vector<T*>& list, T* p) {
    auto it = std::find(list.begin(), list.end(), p);
    if (it == list.end()) return;
    list.erase(it);
    delete p;
}

}  // namespace

void MainGame::LoadSounds() {
    // Loads every slot from 0 through kSndEditorSelect, which is exactly the length of
    // kSoundFiles.
    for (int i = 0; i <= kSndEditorSelect; ++i) sounds[i].Load(kSoundFiles[i]);
    loops[kLoopInGoal].Load("TambloAudio/inGoal_138.wav", true, false);
    loops[kLoopAmbience].Load("TambloAudio/tamblo_ambience2_FINAL.wav", true, true);
    loops[kLoopOneTeam].Load("TambloAudio/end_oneteam2_lengthcorrected.wav", true, true);
    loops[kLoopTwoTeam].Load("TambloAudio/end_twoteams2.wav", true, true);
    loops[kLoopPostGame].Load("TambloAudio/tamblo_postgame_loop_FINAL_928.wav", true, true);
    loops[kLoopTaunt].Load("TambloAudio/taunt.wav", true, false);
    // The editor loop is loaded only when the game was launched from the editor, yet InitSounds
    // sets its volume in every case.
    if (editorLaunch) loops[kLoopEditor].Load("TambloAudio/BrommelsLoop2.ogg", true, true);
}

// Ambience and both end loops start silent. LateGameSoundLogic raises them as the scores climb,
// and InGoalSoundLogic takes over the in-goal volume.
void MainGame::InitSounds() {
    loops[kLoopInGoal].SetVolume(0.28f);
    loops[kLoopAmbience].SetVolume(0.0f);
    loops[kLoopOneTeam].SetVolume(0.0f);
    loops[kLoopTwoTeam].SetVolume(0.0f);
    loops[kLoopPostGame].SetVolume(1.0f);
    loops[kLoopTaunt].SetVolume(0.06f);
    loops[kLoopEditor].SetVolume(1.0f);
}

// ---------------------------------------------------------------- floor blocks

void MainGame::BackgroundBlockLogic() {
    // The glow countdown is the floor-block countdown of the step.
    int n = brisvel::rand() % 5 + 6;
    // Makes 6 to 10 attempts (rand() % 5 + 6). Each attempt is dropped when its cell is taken, so
    // fewer blocks may appear.
    for (int i = 0; i < n; ++i) CreateRandomBackgroundBlock();
    // The next countdown is between 3 and 15 (rand() % 13 + 3).
    floorBlockCountdown = brisvel::rand() % 13 + 3;
}

void MainGame::CreateRandomBackgroundBlock() {
    // A random cell with X in 0..90 and Y in 0..36.
    Point cell(brisvel::rand() % 91, brisvel::rand() % 37);
    if (BackgroundBlockIsPositionTaken(cell)) return;
    floorBlocks.push_back(new BackgroundBlock(cell, colours.glow, BackgroundBlock::kGlow));
}

void MainGame::CreateNonRandomBackgroundBlock(Vector2 position, brisvel::Color32 colour) {
    // Maps a world position to a 20-unit cell after shifting by 1. For example, (39, 59) becomes
    // (40/20, 60/20) = (2, 3), while (38, 58) truncates 1.95 and 2.95 to (1, 2).
    Point cell(int((position.X + 1.0f) / 20.0f), int((position.Y + 1.0f) / 20.0f));
    // A trail block is skipped only if one of the five newest blocks of the same colour already
    // sits on that cell. Older blocks are not checked, so a cell can still get a second trail
    // block.
    if (BackgroundBlockIsPositionTakenSameColorLast5(cell, colour)) return;
    floorBlocks.push_back(new BackgroundBlock(cell, colour, BackgroundBlock::kTrail));
}

void MainGame::RemoveBackgroundBlock(BackgroundBlock* block) { Remove(floorBlocks, block); }

// A cell counts as taken when any block is on it, directly above or below it, or directly left or
// right of it. Diagonals are free: a block at (5,5) blocks (5,4), (5,5), (5,6), (4,5) and (6,5),
// but not (6,6).
bool MainGame::BackgroundBlockIsPositionTaken(Point c) const {
    for (const BackgroundBlock* b : floorBlocks) {
        int dx = std::abs(b->cell.X - c.X), dy = std::abs(b->cell.Y - c.Y);
        if ((dx == 0 && dy <= 1) || (dy == 0 && dx == 1)) return true;
    }
    return false;
}

bool MainGame::BackgroundBlockIsPositionTakenSameColorLast5(Point c, brisvel::Color32 colour) const {
    int seen = 0;
    // Walks from the newest block to the oldest. Only blocks of a matching colour count towards
    // the limit of five.
    for (auto it = floorBlocks.rbegin(); it != floorBlocks.rend() && seen < 5; ++it) {
        const BackgroundBlock* b = *it;
        // Only the low 24 bits are compared, so colours that differ only in the top byte count as
        // the same colour.
        if ((b->colour & 0xFFFFFFu) != (colour & 0xFFFFFFu)) continue;
        ++seen;
        if (b->cell.X == c.X && b->cell.Y == c.Y) return true;
    }
    return false;
}

void MainGame::AddBackgroundBlock(Point cell, brisvel::Color32 colour) {
    // The array holds exactly one wave; a block past its end is not made.
    if (gameOverBlocksUsed >= kGameOverBlocks) return;
    // Blocks are handed out from the fixed gameOverBlocks array in order. gameOverBlocksInUse
    // holds pointers into that array rather than heap objects, so they must not go through Remove.
    BackgroundBlockGameOver* b = &gameOverBlocks[size_t(gameOverBlocksUsed++)];
    // When game is null, the block is given a null texture.
    b->Init(cell, colour, game ? game->square16 : nullptr);
    gameOverBlocksInUse.push_back(b);
}

// Ring i grows two L shapes from opposite corners of the 80 by 45 grid. Ring 0 adds only (0,0) and
// (79,44). Ring 1 adds (0,1), (1,1) and (1,0) at the top left, plus (79,43), (78,43) and (78,44)
// at the bottom right.
void MainGame::CreateBackgroundBlockGameOverSet(int i, brisvel::Color32 colour) {
    const int lastX = 79, lastY = 44;
    // A team 2 win mirrors the wave horizontally, so it grows from the top-right and bottom-left
    // corners instead.
    if (state == kStateTeam2Won) {
        for (int x = lastX; x >= lastX - i; --x) AddBackgroundBlock(Point(x, i), colour);
        for (int y = 0; y <= i - 1; ++y) AddBackgroundBlock(Point(lastX - i, y), colour);
        for (int x = 0; x <= i; ++x) AddBackgroundBlock(Point(x, lastY - i), colour);
        for (int y = lastY; y >= lastY + 1 - i; --y) AddBackgroundBlock(Point(i, y), colour);
    } else {
        for (int x = 0; x <= i; ++x) AddBackgroundBlock(Point(x, i), colour);
        for (int y = 0; y <= i - 1; ++y) AddBackgroundBlock(Point(i, y), colour);
        for (int x = lastX; x >= lastX - i; --x) AddBackgroundBlock(Point(x, lastY - i), colour);
        for (int y = lastY; y >= lastY + 1 - i; --y) AddBackgroundBlock(Point(lastX - i, y), colour);
    }
}

void MainGame::BackgroundBlockGameOverLogic() {
    // The wave takes the winner's fill colour, or tieGrey for a tie, with its top byte cleared
    // before any block gets it.
    brisvel::Color32 c = state == kStateTeam1Won   ? colours.Fill(1)
                         : state == kStateTeam2Won ? colours.Fill(2)
                                                   : colours.tieGrey;
    c &= 0x00FFFFFFu;
    // waveRing rises by exactly 1 per call, so ring i is built on the call where waveRing equals
    // i. Once it passes 79, nothing more is added. If it ever held a fractional value, no ring
    // would match.
    for (int i = 0; i < 80; ++i)
        if (float(i) == waveRing) CreateBackgroundBlockGameOverSet(i, c);
    waveRing += 1.0f;
}

// ---------------------------------------------------------------- trails and particles

void MainGame::CreateFoxTrax(Vector2 position, double speed, bool, bool, Vector2 velocity) {
    // Every square of the trail is placed relative to this origin, shifted by 2 on each axis.
    Vector2 origin(position.X + 2.0f, position.Y + 2.0f);
    const SpriteFrame* six = LoadTexture("Images/Square6x6");
    ballTrails.push_back(new FoxTrax(six, origin, speed));
    // Above speed 9, four extra squares go back along the path, spaced a fifth of the velocity
    // apart. Above 5, three extra squares go back spaced a third apart. Otherwise there are none.
    // Example: speed 10 with velocity (10,0) adds squares at origin.X minus 2, 4, 6 and 8.
    int extra = speed > 9.0 ? 4 : speed > 5.0 ? 3 : 0;
    float div = speed > 9.0 ? 5.0f : 3.0f;
    for (int k = 1; k <= extra; ++k)
        ballTrails.push_back(new FoxTrax(
            six, Vector2(origin.X - velocity.X / div * float(k), origin.Y - velocity.Y / div * float(k)), speed));
    // A small square is added at the origin after the large ones.
    ballTrails.push_back(new FoxTrax(LoadTexture("Images/Square3x3"), origin, speed));
}

// Looks in the ball trails first, then in the player trails. The trail is deleted only if it is
// found in one of them.
void MainGame::RemoveFoxTrax(FoxTrax* t) {
    auto it = std::find(ballTrails.begin(), ballTrails.end(), t);
    if (it != ballTrails.end()) {
        ballTrails.erase(it);
        delete t;
        return;
    }
    Remove(playerTrails, t);
}

void MainGame::CreateBallCreationParticles(Ball* b) {
    if (!b) return;
    // Makes eight particles numbered 1 to 8. A null ball makes none, but the steal and explosion
    // versions have no such check.
    for (int i = 1; i <= 8; ++i) ballCreationParticles.push_back(new BallCreationParticle(b, i));
}

void MainGame::CreateStealBallParticles(Human* h) {
    for (int i = 1; i <= 8; ++i) stealParticles.push_back(new StealBallParticle(h, i));
}

void MainGame::CreateExplosionParticles(Vector2 position, brisvel::Color32 colour) {
    for (int i = 1; i <= 8; ++i) explosionParticles.push_back(new ExplosionParticle(position, i, colour));
}

void MainGame::CreateGoalFillerParticles(GoalFiller* f) {
    // Big squares are used only while the member ball is held by a style-0 player on the filler's
    // team. Otherwise 6x6 squares are used.
    bool big = ball && ball->held && ball->holder && ball->holder->playerStyle == 0 && ball->holder->team == f->team;
    const SpriteFrame* frame = LoadTexture(big ? "Images/Square10x10" : "Images/Square6x6");
    Point size = big ? Point(10, 10) : Point(6, 6);
    // Makes one particle per corner, numbered 1 to 4, all sharing the same frame and size.
    for (int corner = 1; corner <= 4; ++corner)
        goalFillerParticles.push_back(new GoalFillerParticle(f, corner, frame, size));
}

void MainGame::RemoveBallCreationParticle(BallCreationParticle* p) { Remove(ballCreationParticles, p); }
void MainGame::RemoveStealBallParticle(StealBallParticle* p) { Remove(stealParticles, p); }
void MainGame::RemoveExplosionParticle(ExplosionParticle* p) { Remove(explosionParticles, p); }
void MainGame::RemoveGoalFillerParticle(GoalFillerParticle* p) { Remove(goalFillerParticles, p); }

}  // namespace Tamblo
