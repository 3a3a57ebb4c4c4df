/*
 * Sends the main loop's and the system delegate's calls to one module, chosen from a table of
 * entry-function rows indexed by Game id. Two ids are kept: the current module, which receives
 * every call, and the next one, which SelectNextGame names and GotoNextGame makes current. Each
 * dispatcher looks up the current row and skips a null entry; where a value is expected it gives a
 * default instead: Update false, ShouldRedraw true, ShaderPath null. SetModule swaps whole rows,
 * so any row can be replaced at run time.
 */
#include "SelectGame.h"

#include "Launcher.h"
#include "Sound.h"
#include "brisvel/kernel/Kernel.h"
#include "games/Drossifax/Drossifax.h"
#include "games/Pennet/Pennet.h"
#include "games/Skelvanti/Skelvanti.h"
#include "games/Tamblo/Tamblo.h"
#include "menu/Menu.h"
#include "modules/Cracktro/Cracktro.h"
#include "modules/Logos/Logos.h"
#include "modules/SecretGame/SecretGame.h"
#include "modules/Zonq/Zonq.h"

namespace Main {
namespace SelectGame {

namespace {

// Drossifax starts from a settings record; the selector passes none.
void BeginDrossifax() { ::Drossifax::Begin(nullptr); }

// Indexed by Game. Columns: Begin, End, Update, Draw, LoadComplete,
// SystemPause, SafeAreaUpdate, ShouldRedraw, ShaderPath, SetShaderParams.
Module sModules[kGameCount] = {
    {BeginDrossifax, ::Drossifax::End, ::Drossifax::Update, ::Drossifax::Draw, nullptr, ::Drossifax::SystemPause,
     nullptr, nullptr, nullptr, nullptr},
    {::Pennet::Begin, ::Pennet::End, ::Pennet::Update, ::Pennet::Draw, ::Pennet::LoadComplete, ::Pennet::SystemPause,
     nullptr, nullptr, nullptr, nullptr},
    {::Skelvanti::Begin, ::Skelvanti::End, ::Skelvanti::Update, ::Skelvanti::Draw, ::Skelvanti::LoadComplete,
     ::Skelvanti::SystemPause, nullptr, ::Skelvanti::ShouldRedraw, nullptr, nullptr},
    {::Tamblo::Begin, ::Tamblo::End, ::Tamblo::Update, ::Tamblo::Draw, nullptr, ::Tamblo::SystemPause,
     ::Tamblo::SafeAreaUpdate, nullptr, nullptr, nullptr},
    {::Menu::Begin, ::Menu::End, ::Menu::Update, ::Menu::Draw, nullptr, nullptr, ::Menu::SafeAreaUpdate, nullptr,
     nullptr, nullptr},
    {::Launcher::Begin, ::Launcher::End, ::Launcher::Update, ::Launcher::Draw, nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr},
    {::SecretGame::Begin, ::SecretGame::End, ::SecretGame::Update, ::SecretGame::Draw, nullptr,
     ::SecretGame::SystemPause, nullptr, nullptr, ::SecretGame::ShaderPath, ::SecretGame::SetShaderParams},
    {::Zonq::Begin, ::Zonq::End, ::Zonq::Update, ::Zonq::Draw, ::Zonq::LoadComplete, ::Zonq::SystemPause, nullptr,
     nullptr, ::Zonq::ShaderPath, ::Zonq::SetShaderParams},
    {::Cracktro::Begin, ::Cracktro::End, ::Cracktro::Update, ::Cracktro::Draw, ::Cracktro::LoadComplete, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {::Logos::Begin, ::Logos::End, ::Logos::Update, ::Logos::Draw, ::Logos::LoadComplete, nullptr, nullptr, nullptr,
     nullptr, nullptr},
};

// Both ids start on Zonq, the same value as kBootGame; Reset puts them back there.
Game currentGame = Zonq;
Game nextGame = Zonq;

// Takes an int so that a value cast from outside the enum's range, including a negative one, is
// checked before it indexes the table.
bool IsValid(int game) { return game >= 0 && game < kGameCount; }

// Guards the table index: an out-of-range current id yields null, and every dispatcher then does
// nothing or gives its default.
const Module* Current() { return IsValid(currentGame) ? &sModules[currentGame] : nullptr; }

}  // namespace

void Begin() {
    if (const Module* m = Current())
        if (m->begin) m->begin();
}

void End() {
    if (const Module* m = Current())
        if (m->end) m->end();
}

bool Update() {
    const Module* m = Current();
    // With no row or no update entry the answer is false.
    return m && m->update ? m->update() : false;
}

void Draw() {
    if (const Module* m = Current())
        if (m->draw) m->draw();
}

void LoadComplete() {
    if (const Module* m = Current())
        if (m->loadComplete) m->loadComplete();
}

void SystemPause(bool paused) {
    // The sound is ducked or restored even when the current module has no systemPause entry.
    Common::Sound::DuckVolume(paused);
    if (const Module* m = Current())
        if (m->systemPause) m->systemPause(paused);
}

void SafeAreaUpdate() {
    if (const Module* m = Current())
        if (m->safeAreaUpdate) m->safeAreaUpdate();
}

bool ShouldRedraw() {
    const Module* m = Current();
    // No entry means redraw every frame.
    return m && m->shouldRedraw ? m->shouldRedraw() : true;
}

const char* ShaderPath() {
    const Module* m = Current();
    return m && m->shaderPath ? m->shaderPath() : nullptr;
}

void SetShaderParams(brisvel::RenderScene* scene) {
    if (const Module* m = Current())
        if (m->setShaderParams) m->setShaderParams(scene);
}

void SelectNextGame(Game game) {
    // A refused id leaves nextGame unchanged, so a later GotoNextGame still goes to the module
    // chosen before.
    if (!IsValid(game)) {
        brisvel::Kernel_Log("SelectGame: no module with id %d", int(game));
        return;
    }
    nextGame = game;
}

Game GetNextGame() { return nextGame; }
Game GetCurrentGame() { return currentGame; }

void GotoNextGame() {
    currentGame = nextGame;
    // The choice is used once: unless SelectNextGame is called again, the following GotoNextGame
    // makes Zonq current.
    nextGame = Zonq;
}

const char* GameName(int game) {
    static const char* const names[kGameCount] = {"Drossifax", "Pennet", "Skelvanti", "Tamblo", "Menu",
                                                  "Launcher", "SecretGame", "Zonq", "Cracktro", "Logos"};
    if (!IsValid(game)) return "Invalid Game";
    return names[game];
}

void Reset() {
    currentGame = Zonq;
    nextGame = Zonq;
}

const Module& GetModule(Game game) {
    // An all-null row, returned for an invalid id so that callers see a module with no entry
    // functions.
    static const Module none = {};
    return IsValid(game) ? sModules[game] : none;
}

Module SetModule(Game game, const Module& module) {
    // An invalid id leaves the table unchanged and returns an all-null row.
    if (!IsValid(game)) return Module();
    // The old row is returned by value, so a caller can put it back with a second SetModule.
    Module previous = sModules[game];
    sModules[game] = module;
    return previous;
}

}  // namespace SelectGame
}  // namespace Main
