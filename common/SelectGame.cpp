#include "SelectGame.h"

#include "Launcher.h"
#include "games/Drossifax/Drossifax.h"
#include "games/Pennet/Pennet.h"
#include "games/Skelvanti/Skelvanti.h"
#include "games/Tamblo/Tamblo.h"
#include "menu/Menu.h"
#include "modules/Cracktro/Cracktro.h"
#include "modules/Logos/Logos.h"
#include "modules/SecretGame/SecretGame.h"
#include "modules/Zonq/Zonq.h"
#include "Sound.h"

namespace Main {
namespace SelectGame {

namespace {
Game currentGame = Zonq;
Game nextGame = Zonq;
}  // namespace

void Begin() {
    switch (currentGame) {
        case Drossifax: ::Drossifax::Begin(nullptr); break;
        case Pennet: ::Pennet::Begin(); break;
        case Skelvanti: ::Skelvanti::Begin(); break;
        case Tamblo: ::Tamblo::Begin(); break;
        case Menu: ::Menu::Begin(); break;
        case Launcher: ::Launcher::Begin(); break;
        case SecretGame: ::SecretGame::Begin(); break;
        case Zonq: ::Zonq::Begin(); break;
        case Cracktro: ::Cracktro::Begin(); break;
        case Logos: ::Logos::Begin(); break;
    }
}

void End() {
    switch (currentGame) {
        case Drossifax: ::Drossifax::End(); break;
        case Pennet: ::Pennet::End(); break;
        case Skelvanti: ::Skelvanti::End(); break;
        case Tamblo: ::Tamblo::End(); break;
        case Menu: ::Menu::End(); break;
        case Launcher: ::Launcher::End(); break;
        case SecretGame: ::SecretGame::End(); break;
        case Zonq: ::Zonq::End(); break;
        case Cracktro: ::Cracktro::End(); break;
        case Logos: ::Logos::End(); break;
    }
}

bool Update() {
    switch (currentGame) {
        case Drossifax: return ::Drossifax::Update();
        case Pennet: return ::Pennet::Update();
        case Skelvanti: return ::Skelvanti::Update();
        case Tamblo: return ::Tamblo::Update();
        case Menu: return ::Menu::Update();
        case Launcher: return ::Launcher::Update();
        case SecretGame: return ::SecretGame::Update();
        case Zonq: return ::Zonq::Update();
        case Cracktro: return ::Cracktro::Update();
        case Logos: return ::Logos::Update();
    }
    return false;
}

void Draw() {
    switch (currentGame) {
        case Drossifax: ::Drossifax::Draw(); break;
        case Pennet: ::Pennet::Draw(); break;
        case Skelvanti: ::Skelvanti::Draw(); break;
        case Tamblo: ::Tamblo::Draw(); break;
        case Menu: ::Menu::Draw(); break;
        case Launcher: ::Launcher::Draw(); break;
        case SecretGame: ::SecretGame::Draw(); break;
        case Zonq: ::Zonq::Draw(); break;
        case Cracktro: ::Cracktro::Draw(); break;
        case Logos: ::Logos::Draw(); break;
    }
}

void LoadComplete() {
    switch (currentGame) {
        case Pennet: ::Pennet::LoadComplete(); break;
        case Skelvanti: ::Skelvanti::LoadComplete(); break;
        case Zonq: ::Zonq::LoadComplete(); break;
        case Cracktro: ::Cracktro::LoadComplete(); break;
        case Logos: ::Logos::LoadComplete(); break;
        default: break;
    }
}

void SystemPause(bool paused) {
    Common::Sound::DuckVolume(paused);
    switch (currentGame) {
        case Drossifax: ::Drossifax::SystemPause(paused); break;
        case Pennet: ::Pennet::SystemPause(paused); break;
        case Skelvanti: ::Skelvanti::SystemPause(paused); break;
        case Tamblo: ::Tamblo::SystemPause(paused); break;
        case SecretGame: ::SecretGame::SystemPause(paused); break;
        case Zonq: ::Zonq::SystemPause(paused); break;
        default: break;
    }
}

void SafeAreaUpdate() {
    switch (currentGame) {
        case Tamblo: ::Tamblo::SafeAreaUpdate(); break;
        case Menu: ::Menu::SafeAreaUpdate(); break;
        default: break;
    }
}

bool ShouldRedraw() {
    if (currentGame == Skelvanti) return ::Skelvanti::ShouldRedraw();
    return true;
}

const char* ShaderPath() {
    switch (currentGame) {
        case SecretGame: return ::SecretGame::ShaderPath();
        case Zonq: return ::Zonq::ShaderPath();
        default: return nullptr;
    }
}

void SetShaderParams(brisvel::RenderScene* scene) {
    switch (currentGame) {
        case SecretGame: ::SecretGame::SetShaderParams(scene); break;
        case Zonq: ::Zonq::SetShaderParams(scene); break;
        default: break;
    }
}

void SelectNextGame(Game game) { nextGame = game; }
Game GetNextGame() { return nextGame; }
Game GetCurrentGame() { return currentGame; }

void GotoNextGame() {
    currentGame = nextGame;
    nextGame = Zonq;
}

const char* GameName(int game) {
    static const char* const names[kGameCount] = {"Drossifax", "Pennet", "Skelvanti", "Tamblo", "Menu",
                                                  "Launcher", "SecretGame", "Zonq", "Cracktro", "Logos"};
    if (game < 0 || game >= kGameCount) return "Invalid Game";
    return names[game];
}

void Reset() {
    currentGame = Zonq;
    nextGame = Zonq;
}

}  // namespace SelectGame
}  // namespace Main
