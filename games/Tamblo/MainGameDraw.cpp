// Drawing a match: its layers back to front in each state, then the masks
// that hide what lies outside the field in the widened view.
#include "PopUp.h"
#include "games/Tamblo/MainGame.h"

namespace Tamblo {

namespace {

template <typename T>
void DrawAll(const std::vector<T*>& list) {
    for (T* p : list) p->Draw();
}

}  // namespace

// Layers go back to front: non-trail floor blocks, then goals, fillers and obstacles, then trails
// and particles, then players, balls and marsh. The game-over states stack their own layers after
// those.
void MainGame::Draw() {
    current = this;
    // Trail blocks are skipped here and drawn only during play, after the goals and fillers, so
    // trails sit above those pieces.
    for (BackgroundBlock* b : floorBlocks)
        if (b->blockType != BackgroundBlock::kTrail) b->Draw();
    // Countdown and play both show the field, the players and the marsh. Only play adds the trail
    // blocks, the particles and the balls.
    bool live = state == kStateCountdown || state == kStatePlay;
    if (live) {
        DrawAll(team1Goals);
        DrawAll(team2Goals);
        DrawAll(team1Fillers);
        DrawAll(team2Fillers);
        DrawAll(obstacles);
    }
    if (state == kStatePlay) {
        for (BackgroundBlock* b : floorBlocks)
            if (b->blockType == BackgroundBlock::kTrail) b->Draw();
        DrawAll(stealParticles);
        DrawAll(playerTrails);
        DrawAll(ballTrails);
        DrawAll(goalFillerParticles);
    }
    if (live) {
        DrawAll(ballCreationParticles);
        DrawAll(team1Players);
        DrawAll(team2Players);
    }
    if (state == kStatePlay) DrawAll(balls);
    if (live) DrawAll(marshTiles);
    if (state == kStateCountdown && currentDigit) currentDigit->Draw();
    if (state == kStateEditor && editor) editor->Draw();
    // Every state whose value lies from kStateTeam1Won through kStateTie counts as over, so this
    // test depends on the order of the state enum.
    if (state >= kStateTeam1Won && state <= kStateTie) {
        DrawAll(gameOverBlocksInUse);
        if (showField) {
            DrawAll(team1Goals);
            DrawAll(team2Goals);
            DrawAll(team1Fillers);
            DrawAll(team2Fillers);
            DrawAll(obstacles);
            DrawAll(marshTiles);
        }
        DrawAll(explosionParticles);
        if (showPlayers) {
            DrawAll(team1Players);
            DrawAll(team2Players);
            DrawAll(balls);
        }
        // Past statsDelay the players are drawn a second time, after the stats background, so they
        // stay visible on the panel.
        if (postGameSteps > statsDelay) {
            if (statsBackground) statsBackground->Draw();
            DrawAll(team1Players);
            DrawAll(team2Players);
            DrawAll(postGameObjects);
        }
    }
    for (auto& m : masks) {
        if (!m) continue;
        // The shake offset is added only for this draw, and the mask's stored position is put back
        // afterwards, so repeated frames never add up the shake.
        float x = m->X, y = m->Y;
        m->X += shakeX;
        m->Y += shakeY;
        m->Draw();
        m->X = x;
        m->Y = y;
    }
}

void MainGame::DrawTexts() {
    // Texts follow the same gate as the panel in Draw: a game-over state and postGameSteps beyond
    // statsDelay.
    if (state < kStateTeam1Won || state > kStateTie || postGameSteps <= statsDelay) return;
    for (PostGameObject* o : postGameObjects) o->DrawText();
}

void MainGame::DrawOverlay() {
    if (popUp) popUp->Draw();
}

}  // namespace Tamblo
