// The SecretGame module on the shared module fixture, with its switches reset
// and helpers that reach its play state and step it.
#pragma once

#include "../../support/ModuleHarness.h"
#include "modules/SecretGame/Assets.h"
#include "modules/SecretGame/Camera.h"
#include "modules/SecretGame/Dust.h"
#include "modules/SecretGame/Player.h"
#include "modules/SecretGame/PlayState.h"
#include "modules/SecretGame/SecretGame.h"
#include "modules/SecretGame/Sounds.h"
#include "modules/SecretGame/VictoryScene.h"

namespace secretgametest {

class SecretGameModule : public testsupport::ModuleFixture {
protected:
    SecretGameModule() : ModuleFixture(Main::SelectGame::SecretGame, "velmorack-secretgame-module-test") {}

    void ResetModule() override {
        SecretGame::Assets::debug = false;
        SecretGame::PlayedSounds().clear();
        SecretGame::SystemPause(false);
    }

    SecretGame::PlayState* Play() { return SecretGame::GetPlayState(); }

    // Runs the match's own steps (1/240 s each) without drawing.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) Play()->Update();
    }
    // Steps through the opening countdown until both players are active.
    void ToPlay() {
        for (int i = 0; i < 800 && Play()->GetStartTimer() > 0.0f; ++i) Play()->Update();
        ASSERT_EQ(Play()->GetStartTimer(), 0.0f);
    }
    // Plays on to the match and nudges the left player's stick once, so that
    // the world runs (needs a pad).
    void ToMoving() {
        ToPlay();
        pads[0].axis(SDL_CONTROLLER_AXIS_LEFTX, 32767 / 2);
        Frame(1.0 / 60.0);
        pads[0].axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
        ASSERT_FALSE(Play()->GetPlayer(0)->GetPoised());
    }
    // Sounds started whose path contains the text.
    static int Played(const char* text) {
        int n = 0;
        for (const std::string& s : SecretGame::PlayedSounds())
            if (s.find(text) != std::string::npos) ++n;
        return n;
    }
    static brisvel::Color32 Rgba(int r, int g, int b, int a) {
        return (brisvel::Color32(a) << 24) | (brisvel::Color32(r) << 16) | (brisvel::Color32(g) << 8) |
               brisvel::Color32(b);
    }
    // Puts the head of player i on the floor's surface (a pending contact).
    void HeadOnFloor(int i) {
        b2Body* head = Play()->GetPlayer(i)->Head();
        float top = Play()->Floor()->GetPosition().y - 128.0f / 256.0f;
        head->SetTransform(b2Vec2(head->GetPosition().x, top - 0.2f), 0.0f);
        head->SetAwake(true);
    }
};

}  // namespace secretgametest
