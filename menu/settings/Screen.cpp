/*
 * Runs the settings screen as a single table of rows indexed by a fixed row id. Build creates
 * every row once and binds it to a field of the edited save record or to a slot of the screen's
 * own flags and options arrays. Enter copies the live record into the edited copy, and Pull moves
 * the record's bytes and words into those slots. _UpdateEnabled then chooses the page's rows for
 * the current game and orders them by id. Each Update passes input to the selected row and writes
 * the slots back with Push, and the record is saved on leaving or when the secret password changes
 * the page.
 */
#include "menu/settings/Screen.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "common/Input.h"
#include "common/Localization.h"
#include "common/Session.h"
#include "common/SharedRender.h"
#include "common/Social.h"
#include "common/SpriteSheet.h"
#include "common/Tween.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/text/TextRenderer.h"
#include "games/Pennet/UserMusic.h"
#include "menu/Menu.h"
#include "menu/MenuSound.h"
#include "menu/screens/Arena.h"

namespace Menu {
namespace Settings {

namespace {

using Common::Save::Game;
namespace S = Common::Save;

// Bound to the placeholder playlist bumper, which has one option, so it stays at index 0 until the
// real playlist bumper replaces that row.
int zeroPlaylist = 0;
// Set for one frame by the Button rows and cleared by Update once acted on.
bool screenCalibratePressed = false;
bool restoreDefaultsPressed = false;
// The placeholder's only option, shown until the user music playlists are ready.
const char* kUnitializedPlaylists[] = {"Off"};

// Moves a fraction dt*rate of the remaining gap each call, e.g. v 0, target 1, dt 0.016, rate 10
// gives 0.16.
float Ease(float v, float target, float dt, float rate) { return v + (target - v) * dt * rate; }
// Subtracts one only once, so a phase stays in [0,1) only while each increment is below 1.
float Wrap(float v) { return v >= 1.0f ? v - 1.0f : v; }

// The record's byte flags and option words that rows edit, by row id.
struct FlagField {
    // Row id whose checkbox value in flags[] mirrors the byte that field points at inside the
    // edited record.
    int id;
    brisvel::u8* (*field)(Game&);
};
// Row id whose bumper value in options[] mirrors the 32-bit word that field points at.
struct OptionField {
    int id;
    brisvel::u32* (*field)(Game&);
};
// The lambda's return type follows the member, so the same macro fills both the byte table and the
// word table.
#define FLAG(id, member) {id, [](Game& g) { return &g.member; }}
const FlagField kFlags[] = {
    FLAG(2, menuNoMonkeys),          FLAG(3, gameRumble),           FLAG(5, pennet.allowDualShock),
    FLAG(9, pennet.userShuffle),     FLAG(12, pennet.gameplaySounds), FLAG(13, pennet.speedUps),
    FLAG(14, pennet.freezes),        FLAG(16, pennet.conductor),    FLAG(20, pennet.suddenDeath),
    FLAG(23, pennet.allowNoWinners), FLAG(24, pennet.invincibility), FLAG(29, pennet.resurrection),
    FLAG(32, pennet.scoreTally),     FLAG(35, skelvantiShowIcons),  FLAG(36, tambloPlayerTypes),
    FLAG(38, drxChooseSpecials),     FLAG(39, drxChooseJumps),
};
// Ids 6 and 7 both point at the announcer word; Push writes it only from the row on the page.
const OptionField kOptions[] = {
    FLAG(6, pennet.announcer), FLAG(7, pennet.announcer),          FLAG(15, pennet.tempoChangeFreq),
    FLAG(17, pennet.conductorControls), FLAG(19, pennet.teams),
};
#undef FLAG

// One slider row; row selects the range SetSteps gives the slider, and field points the slider
// straight at a float of the edited record.
struct SliderRow {
    int id;
    const char* text;
    bool sub;
    float* (*field)(Game&);
    S::Settings row;
    const char* description;
    const char* underLabel;
    SliderWidth width;
};
#define F(member) [](Game& g) { return &g.member; }
// Each entry's id is its slot in elements and the number _UpdateEnabled uses to show it.
const SliderRow kSliders[] = {
    {0, "MenuMusic", false, F(menuMusicVolume), S::kMenuMusicVolume, "MenuMusicDescription", nullptr, kSliderRound},
    {1, "MusicVolume", false, F(tambloMusicVolume), S::kTambloMusicVolume, "TambloMusicDescription", nullptr, kSliderRound},
    {4, "Sensitivity", false, F(pennet.sensitivity), S::kPennetSensitivity, "SensitivityDescription", nullptr, kSliderRound},
    {10, "SlowPitch", true, F(pennet.userPitchSlow), S::kPennetUserPitchSlow, nullptr, "Percent", kSliderWide},
    {11, "FastPitch", true, F(pennet.userPitchFast), S::kPennetUserPitchFast, nullptr, "Percent", kSliderWide},
    {18, "Sensitivity", true, F(pennet.conductorSensitivity), S::kPennetConductorSensitivity,
     "ConductorSensitivityDescription", nullptr, kSliderRound},
    {21, "AtTime", true, F(pennet.suddenDeathTime), S::kPennetSuddenDeathTime, nullptr, "Minutes", kSliderWide},
    {22, "Sensitivity", true, F(pennet.suddenDeathSensitivity), S::kPennetSuddenDeathSensitivity,
     "SuddenDeathSensDescription", nullptr, kSliderRound},
    {25, "Drain", true, F(pennet.invincibilityDrain), S::kPennetInvincibilityDrain, nullptr, "Seconds", kSliderWide},
    {26, "Charge", true, F(pennet.invincibilityCharge), S::kPennetInvincibilityCharge, nullptr, "Seconds", kSliderWide},
    {27, "Lives", false, F(pennet.lives), S::kPennetLives, "LivesDescription", nullptr, kSliderRound},
    {28, "RespawnTime", true, F(pennet.livesRespawnTime), S::kPennetLivesRespawnTime, nullptr, "Seconds", kSliderWide},
    {30, "Attempts", true, F(pennet.resurrectionAttempts), S::kPennetResurrectionAttempts,
     "ResurrectionAttemptsDescription", nullptr, kSliderRound},
    {31, "Duration", true, F(pennet.resurrectionDuration), S::kPennetResurrectionDuration, nullptr, "Seconds",
     kSliderWide},
    {33, "ScoreLimit", false, F(skelvantiScoreLimit), S::kSkelvantiScoreLimit, nullptr, nullptr, kSliderRound},
    {34, "Duration", false, F(skelvantiDuration), S::kSkelvantiDuration, nullptr, "Minutes", kSliderRound},
    {41, "GoalValue", true, F(drxGoalValue1v1), S::kDrxGoalValue1v1, "GoalValueDescription", nullptr, kSliderRound},
    {42, "RingOutPenalty", true, F(drxRingOutPenalty1v1), S::kDrxRingOutPenalty1v1, "RingOutPenaltyDescription",
     nullptr, kSliderRound},
    {43, "ScoreLimit", true, F(drxScoreLimit1v1), S::kDrxScoreLimit1v1, nullptr, nullptr, kSliderRound},
    {44, "Duration", true, F(drxDuration1v1), S::kDrxDuration1v1, nullptr, "Minutes", kSliderWide},
    {46, "GoalValue", true, F(drxGoalValue2v2), S::kDrxGoalValue2v2, "GoalValueDescription", nullptr, kSliderRound},
    {47, "RingOutPenalty", true, F(drxRingOutPenalty2v2), S::kDrxRingOutPenalty2v2, "RingOutPenaltyDescription",
     nullptr, kSliderRound},
    {48, "ScoreLimit", true, F(drxScoreLimit2v2), S::kDrxScoreLimit2v2, nullptr, nullptr, kSliderRound},
    {49, "Duration", true, F(drxDuration2v2), S::kDrxDuration2v2, nullptr, "Minutes", kSliderWide},
};
#undef F

// Checkbox rows have no field: their values live in flags[id] and move to and from the record
// through kFlags, so every id here also appears there.
struct CheckRow {
    int id;
    const char* text;
    bool sub;
    const char* description;
    const char* disabledText;
};
const CheckRow kChecks[] = {
    {2, "NoMonkeys", false, "NoMonkeysDescription", nullptr},
    {3, "Rumble", false, "RumbleDescription", nullptr},
    {5, "AllowDualShock", false, "DualshockDescription", nullptr},
    {9, "CustomMusicShuffle", true, nullptr, nullptr},
    {12, "GameplaySounds", false, "GameplaySoundsDescription", nullptr},
    {13, "SpeedUps", false, "SpeedUpsDescription", "DisabledTempoInConductor"},
    {14, "Freezes", false, "FreezesDescription", "DisabledTempoInConductor"},
    {16, "Conductor", false, "ConductorDescription", "DisabledWhenDualshocks"},
    {20, "SuddenDeath", false, "SuddenDeathDescription", "DisabledSuddenDeathInfLives"},
    {23, "AllowNoWinners", false, "AllowNoWinnersDescription", nullptr},
    {24, "Invincibility", false, "InvincibilityDescription", "DisabledWhenDualshocks"},
    {29, "Resurrection", false, "ResurrectionDescription", "DisabledWhenDualshocks"},
    {32, "ScoreTally", false, "ScoreTallyDescription", nullptr},
    {35, "ShowIcons", false, "ShowIconsDescription", nullptr},
    {36, "PlayerTypes", false, "PlayerTypesDescription", nullptr},
    {38, "ChooseSpecials", false, "ChooseSpecialsDescription", nullptr},
    {39, "ChooseJumps", false, "ChooseJumpsDescription", nullptr},
};

// Indexed by the announcer option value; slot 4 is null, so DescriptionOf falls back to the row's
// own text for it.
const char* const kAnnouncerKeys[10] = {"AnnouncerPulcet", "AnnouncerQuarn",  "AnnouncerDellow", "AnnouncerOspel",
                                        nullptr,           "AnnouncerTusko",  "AnnouncerWenla",  "AnnouncerKelvo",
                                        "AnnouncerOmblin", "AnnouncerGrevane"};
// Indexed by the teams option value 0 to 4, and used only while the Teams row is enabled.
const char* const kTeamsKeys[5] = {"TeamsOffDescription", "ManualDescription", "TwoArmiesDescription",
                                   "TraitorDescription", "RandomDescription"};

// Background colour for pages outside the four games.
const brisvel::RealColor kMenuPageColor = {0.098f, 0.839f, 0.729f, 1.0f};

// Ids 0 to 3 are the four games; any other value draws and behaves as the menu page.
bool IsGame(int game) { return game >= 0 && game <= 3; }

}  // namespace

// Light and tint colour: the game's colour on a game page, else a fixed menu colour.
brisvel::Color32 Screen::PageColor(int game) {
    if (!IsGame(game)) return brisvel::Color32_Make(24, 213, 185, 255);
    return GetGameColor32(Main::SelectGame::Game(game));
}

// The sheet is loaded before Build, and the rows are built before the animations.
Screen::Screen() {
    sheet = new SpriteSheet("Textures/menu/settings.ssht");
    Build();
    static const struct {
        const char* name;
        int count;
    } kAnims[5] = {{"anim/drx/woman_hair/hairs", 11},
                   {"anim/pennet/gears/automaton_gears", 10},
                   {"anim/pennet/hand/automaton_hand", 10},
                   {"anim/kvt/bear_fur_movement", 4},
                   {"anim/menu/tail/dragon_tail", 7}};
    // The order of kAnims matters: DrawDecoration takes slot 0 for Drossifax, 1 and 2 for Pennet,
    // 3 for Skelvanti and 4 for the menu page.
    for (int i = 0; i < 5; i++) animations[i].reset(new Elements::Animation(kAnims[i].name, kAnims[i].count, 1));
}

// Frees the playlist name array but not the names in it, then the pop-up and the rows, and the
// sheet last, after everything that drew from it.
Screen::~Screen() {
    delete[] playlistNames;
    popUp.reset();
    for (auto& e : elements) e.reset();
    delete sheet;
}

// Sliders hold pointers into edited, checkboxes into flags and bumpers into options, so those
// members must outlive the rows and stay in place. A row id without an entry in any table has no
// element, so every id used elsewhere must be filled here.
void Screen::Build() {
    for (const SliderRow& r : kSliders) {
        auto* s = new Slider(r.text, r.sub, r.field(edited));
        s->SetSteps(r.row);
        s->description = r.description;
        if (r.underLabel) s->SetUnderLabel(r.underLabel);
        s->SetWidth(r.width);
        elements[r.id].reset(s);
    }
    for (const CheckRow& r : kChecks) {
        auto* c = new Checkbox(r.text, r.sub, &flags[r.id]);
        c->description = r.description;
        c->disabledText = r.disabledText;
        elements[r.id].reset(c);
    }
    struct BumperRow {
        int id;
        const char* text;
        bool sub;
        S::Settings row;
        const char* description;
        const char* disabledText;
    };
    static const BumperRow kBumpers[] = {
        {6, "AnnouncerVoice", false, S::kPennetAnnouncer, nullptr, nullptr},
        {7, "SecretAnnouncerVoice", false, S::kPennetAnnouncerAll, nullptr, nullptr},
        {15, "TempoChangeFrequency", false, S::kPennetTempoChangeFreq, "TempoChangeFrequencyDescription",
         "DisabledTempoInConductor"},
        {17, "Controls", true, S::kPennetConductorControls, nullptr, nullptr},
        {19, "Teams", false, S::kPennetTeams, nullptr, "DisabledWhenDualshocks"},
    };
    for (const BumperRow& r : kBumpers) {
        auto* b = new Bumper(r.text, r.sub, r.row, &options[r.id]);
        b->description = r.description;
        b->disabledText = r.disabledText;
        elements[r.id].reset(b);
    }
    // The playlist row starts as a one-option placeholder; Update swaps in the real list once user
    // music reports ready.
    auto* playlist = new Bumper("CustomMusic", false, kUnitializedPlaylists, 1, &zeroPlaylist);
    playlist->description = "CustomMusicDescription1";
    elements[kIdPlaylist].reset(playlist);
    // Headings are plain Element rows, which the selection skips over.
    elements[40].reset(new Element("1v1Options", false));
    elements[45].reset(new Element("2v2Options", false));
    auto* calibrate = new Button("ScreenCalibrate", false, &screenCalibratePressed);
    calibrate->description = "ScreenCalibrateDescription";
    elements[kIdCalibrate].reset(calibrate);
    auto* code = new Code("SecretPassword", false);
    // Each code entered into the digits sets its flag, which Push then writes into the record.
    code->AddCode(8529, &secretFlag);
    code->AddCode(8595, &musicFlag);
    code->description = "SecretPasswordDescription";
    elements[kIdCode].reset(code);
    elements[kIdRestore].reset(new Button("RestoreDefaults", false, &restoreDefaultsPressed));
}

// Must run before ReloadValue, so that checkboxes and bumpers realign with values taken from the
// freshly copied record.
void Screen::Pull() {
    for (const FlagField& f : kFlags) flags[f.id] = *f.field(edited) != 0;
    for (const OptionField& f : kOptions) options[f.id] = int(*f.field(edited));
    secretFlag = edited.pennet.secretPassword != 0;
    musicFlag = edited.pennetFlag != 0;
}

// Runs every frame after the selected row has taken input, so that edited always holds what the
// rows show.
void Screen::Push() {
    for (const FlagField& f : kFlags) *f.field(edited) = flags[f.id] ? 1 : 0;
    // Elements 6 and 7 share the announcer word: the one on the page decides.
    for (const OptionField& f : kOptions)
        if (elements[f.id]->state != Element::kHidden) *f.field(edited) = brisvel::u32(options[f.id]);
    edited.pennet.secretPassword = secretFlag ? 1 : 0;
    edited.pennetFlag = musicFlag ? 1 : 0;
}

// Resets only the given game's fields; the menu page and Tamblo fall to the default and keep their
// values.
void Screen::RestoreDefaults(int game) {
    switch (game) {
        case Main::SelectGame::Pennet:
            edited.pennet = S::Pennet();
            edited.pennet.userPlaylist = brisvel::u32(Pennet::UserMusic::GetNullID());
            edited.pennetFlag = 0;
            // Clearing it makes the next _UpdateEnabled build the normal Pennet page instead of
            // the secret one.
            secretAtEntry = false;
            break;
        case Main::SelectGame::Drossifax:
            edited.drxChooseSpecials = 1;
            edited.drxChooseJumps = 0;
            edited.drxGoalValue1v1 = 1.0f;
            edited.drxRingOutPenalty1v1 = 1.0f;
            edited.drxDuration1v1 = 3.0f;
            edited.drxScoreLimit1v1 = 3.0f;
            edited.drxGoalValue2v2 = 2.0f;
            edited.drxRingOutPenalty2v2 = 1.0f;
            edited.drxScoreLimit2v2 = 5.0f;
            edited.drxDuration2v2 = 3.0f;
            edited.drossifaxCounter = 12;
            break;
        case Main::SelectGame::Skelvanti:
            edited.skelvantiScoreLimit = 3.0f;
            edited.skelvantiDuration = 3.0f;
            edited.skelvantiLevel5Unlocked = 0;
            edited.skelvantiShowIcons = 1;
            break;
        default: break;
    }
}

// Hides every row, shows the current game's rows with their enabled or disabled state, then
// rebuilds visible and visibleIds in id order. a is dual shock allowed, c is the conductor only
// when dual shock is off, and l is unlimited lives, which the slider stores as -1.
void Screen::_UpdateEnabled() {
    for (auto& e : elements) e->state = Element::kHidden;
    const S::Pennet& p = edited.pennet;
    bool a = p.allowDualShock != 0;
    bool c = p.conductor != 0 && !a;
    bool l = p.lives == -1.0f;
    auto set = [&](int id, int state) { elements[id]->state = state; };
    auto enable = [&](int id) { set(id, Element::kEnabled); };
    // A disabled row is still listed and can be selected but takes no input; only hidden rows
    // leave the page.
    auto stateOf = [](bool disabled) { return disabled ? int(Element::kDisabled) : int(Element::kEnabled); };
    int game = GetGame();
    switch (game) {
        case Main::SelectGame::Drossifax:
            enable(3);
            for (int id = 38; id <= 49; id++) enable(id);
            enable(51);
            break;
        case Main::SelectGame::Skelvanti:
            for (int id : {3, 33, 34, 35, 51}) enable(id);
            break;
        case Main::SelectGame::Tamblo:
            for (int id : {1, 3, 36, 37}) enable(id);
            break;
        case Main::SelectGame::Pennet:
            for (int id : {4, 12, 32, 51}) enable(id);
            set(13, stateOf(c));
            set(14, stateOf(c));
            set(19, stateOf(a));
            set(24, stateOf(a));
            // The choice of page follows the password state captured at entry, not the live flag,
            // so entering the code does not reshape the page mid-frame.
            if (!secretAtEntry) {
                enable(6);
                enable(50);
            } else {
                enable(7);
                enable(23);
                set(15, stateOf(c));
                set(16, stateOf(a));
                set(17, stateOf(!c));
                set(18, stateOf(!c));
                set(20, stateOf(c || l));
                set(21, stateOf(!p.suddenDeath || c || l));
                set(22, stateOf(!p.suddenDeath || c || l));
                // With dual shock allowed, all five invincibility and resurrection sub-rows are
                // disabled whatever their parent flags say.
                if (a) {
                    for (int id : {25, 26, 29, 30, 31}) set(id, Element::kDisabled);
                } else {
                    set(25, stateOf(!p.invincibility));
                    set(26, stateOf(!p.invincibility));
                    enable(29);
                    set(30, stateOf(!p.resurrection));
                    set(31, stateOf(!p.resurrection));
                }
                set(27, stateOf(a));
                set(28, stateOf(a));
            }
            break;
        default:
            // A negative game matches no case and shows no rows, which Update handles by returning
            // before any row is used.
            if (game >= 4) {
                enable(0);
                enable(2);
            }
            break;
    }
    // Example: a normal Pennet page lists ids 4, 6, 12, 13, 14, 19, 24, 32, 50, 51 in that order,
    // whatever order the cases set them in.
    visibleCount = 0;
    for (int id = 0; id < kElementCount; id++) {
        if (elements[id]->state == Element::kHidden) continue;
        visible[visibleCount] = elements[id].get();
        visibleIds[visibleCount++] = id;
    }
}

// The order matters: restore and save, capture the secret state, Pull, choose rows, then
// ReloadValue, which needs both the pulled values and the row states.
void Screen::Enter() {
    edited = *S::Get();
    int game = GetGame();
    // Set when the pop-up's confirm answer made Update ask for re-entry; the defaults are applied
    // to the fresh copy and saved at once.
    if (restorePending) {
        RestoreDefaults(game);
        S::Save(edited);
        restorePending = false;
        selected = top = 0;
        indentVisual = selectorVisual = 0.0f;
    }
    secretAtEntry = edited.pennet.secretPassword != 0;
    Pull();
    _UpdateEnabled();
    for (auto& e : elements) e->ReloadValue();

    Common::Session::Data* session = Common::Session::Get();
    // When the session asks for it, the selection jumps to the AllowDualShock row, id 5, or to the
    // first row when it is not on the page, and the request is cleared so it acts once.
    if (session->dualShock) {
        selected = 0;
        for (int i = 0; i < visibleCount; i++)
            if (visibleIds[i] == 5) selected = i;
        top = 0;
        session->dualShock = 0;
    } else if (game != lastGame) {
        selected = top = 0;
    }
    // Keeps the selection on the page when the new page has fewer rows than the last one.
    if (selected >= visibleCount) selected = visibleCount > 0 ? visibleCount - 1 : 0;
    lastGame = game;
    indentVisual = visibleCount > 0 && visible[selected]->sub ? 1.0f : 0.0f;
    selectorVisual = float(selected);
    // The window shows four rows, top to top+3; e.g. with ten rows and top 8, top becomes 6 so
    // that rows 6 to 9 fill it.
    if (top >= visibleCount - 3) top = visibleCount - 4;
    if (top < 0) top = 0;
    scrollVisual = float(top);
    blink = upArrowVisual = downArrowVisual = 0.0f;
}

// While a pop-up is open it takes all input and the rows are neither updated nor pushed.
int Screen::Update(float dt, Sound* sound) {
    int game = GetGame();
    Common::Input::SetLightColorAll(PageColor(game));
    Common::Input::SaturateLightColorAll();
    for (auto& a : animations) a->Update(dt);
    phases[0] = Wrap(phases[0] + dt / 7.0f);
    phases[1] = Wrap(phases[1] + dt / 4.0f);
    phases[2] = Wrap(phases[2] + dt / 5.0f);

    if (popUp) {
        int answer = popUp->Update(dt);
        // An answer of -1 means the pop-up is still open.
        if (answer == -1) return restorePending ? kResultReenter : kResultBaseStay;
        if (answer == Common::PopUp::kOptionYes) {
            // The defaults are not applied here; re-entry makes Enter apply and save them.
            restorePending = true;
            if (sound) sound->Play(kSfxOptionScroll);
        } else if (sound) {
            sound->Play(kSfxBack);
        }
        popUp.reset();
        return restorePending ? kResultReenter : kResultBaseStay;
    }

    // Run every frame, because toggling a row can enable, disable or reveal others in the same
    // frame.
    _UpdateEnabled();
    if (visibleCount == 0) return kResultBaseStay;
    if (selected >= visibleCount) selected = visibleCount - 1;
    // Only an enabled selected row takes input; disabled rows still ease their visuals below.
    if (visible[selected]->state == Element::kEnabled) visible[selected]->Update(dt, sound);
    for (int i = 0; i < visibleCount; i++) visible[i]->UpdateVisuals(dt, i == selected);
    Push();
    // Copies the edited menu music volume into the live record while the first visible row is
    // selected; on the menu page that row is MenuMusic.
    if (selected == 0) S::Get()->menuMusicVolume = edited.menuMusicVolume;

    int oldSelected = selected, oldTop = top;
    int step = 0;
    // Down and up pressed together cancel out.
    if (Common::Input::ButtonRepeatOnAny(Common::Input::kButtonDown)) step++;
    if (Common::Input::ButtonRepeatOnAny(Common::Input::kButtonUp)) step--;
    if (step != 0) {
        // Headings are passed over; a page never begins or ends with one, and
        // the clamp stops the walk at either end.
        for (int guard = 0; guard < kElementCount; guard++) {
            selected += step;
            if (selected < 0) selected = 0;
            if (selected > visibleCount - 1) selected = visibleCount - 1;
            if (!visible[selected]->ShouldSkip()) break;
        }
    }
    // Scrolls so that the selection stays inside the four-row window, moving top by as much as it
    // takes.
    if (selected > top + 3) top = selected - 3;
    if (selected < top) top = selected;
    if (sound) {
        // A scroll plays its own sound in place of the selector sound.
        if (top != oldTop)
            sound->Play(kSfxOptionScroll);
        else if (selected != oldSelected)
            sound->Play(kSfxMoveSelector);
    }
    scrollVisual = Ease(scrollVisual, float(top), dt, 10.0f);
    upArrowVisual = Ease(upArrowVisual, top > 0 ? 1.0f : 0.0f, dt, 10.0f);
    downArrowVisual = Ease(downArrowVisual, top < visibleCount - 4 ? 1.0f : 0.0f, dt, 10.0f);
    blink = Wrap(blink + dt);
    indentVisual = Ease(indentVisual, visible[selected]->sub ? 1.0f : 0.0f, dt, 20.0f);
    selectorVisual = Ease(selectorVisual, float(selected), dt, 20.0f);

    // The confirmation pop-up takes over from the next Update on.
    if (restoreDefaultsPressed) {
        popUp.reset(new Common::PopUp::PopUp(Common::PopUp::kTypeConfirmOptionReset, -1, nullptr));
        restoreDefaultsPressed = false;
    }

    // While the password state matches the one at entry the page goes on as it is; once the code
    // changes it, the record is saved and the screen is re-entered so the other page is built.
    if ((edited.pennet.secretPassword != 0) == secretAtEntry) {
        if (screenCalibratePressed) {
            // The controller that pressed: a pad 0 to 3, else the keyboard,
            // so that the calibration screen listens to the one that is there.
            int pad = Arena::Screen::ConfirmingPad();
            if (pad >= 0) Common::Session::Get()->confirmingController[1] = brisvel::u32(pad);
            screenCalibratePressed = false;
            return kScreenCalibrate;
        }
        // Built once, when user music is ready: slot 0 is OFF and slot i+1 is playlist i, so the
        // saved ID maps to index+1. The row is literal because playlist names are not string-table
        // keys.
        if (!playlistNames && Pennet::UserMusic::GetState() == Pennet::UserMusic::kStateReady) {
            int n = Pennet::UserMusic::NumPlaylists();
            if (n < 0) n = 0;
            playlistNames = new const char*[size_t(n) + 1];
            playlistNames[0] = "OFF";
            for (int i = 0; i < n; i++) playlistNames[i + 1] = Pennet::UserMusic::PlaylistName(i);
            playlistCount = n + 1;
            playlistIndex = Pennet::UserMusic::GetIndexFromID(int(edited.pennet.userPlaylist)) + 1;
            auto* b = new Bumper("CustomMusic", false, playlistNames, playlistCount, &playlistIndex);
            b->literal = true;
            b->description = "CustomMusicDescription1";
            elements[kIdPlaylist].reset(b);
            // Rerun so that visible points at the new bumper instead of the one just replaced.
            _UpdateEnabled();
        }
        // Shows the conductor reason for the disabled sudden death row when the conductor is in
        // effect, else the unlimited lives reason.
        bool conductor = edited.pennet.conductor != 0 && !edited.pennet.allowDualShock;
        elements[kIdSuddenDeath]->disabledText =
            conductor ? "DisabledSuddenDeathConductor" : "DisabledSuddenDeathInfLives";
        elements[kIdCode]->description =
            edited.pennetFlag ? "SecretPasswordMusicDescription" : "SecretPasswordDescription";
        if (!Common::Input::ButtonPressedOnAny(Common::Input::kButtonBack)) return kResultBaseStay;
        // Index 0, OFF, is saved as the null playlist ID; any other index is mapped back through
        // index-1.
        edited.pennet.userPlaylist =
            brisvel::u32(playlistIndex < 1 ? Pennet::UserMusic::GetNullID()
                                           : Pennet::UserMusic::GetIDFromIndex(playlistIndex - 1));
        S::Save(edited);
        if (sound) sound->Play(kSfxBack);
        // Game pages return to the carousel, the menu page to game selection.
        return IsGame(game) ? kScreenCarousel : kScreenSelectGame;
    }
    // Reached only when the password state changed this frame; unlocks the achievement when the
    // secret options were just turned on.
    if (edited.pennet.secretPassword)
        Common::Achievements::UnlockAchievementDefaultUser(Common::Achievements::Achievements(6));
    S::Save(edited);
    selected = top = 0;
    return kResultReenter;
}

// Returns a string-table key for the note under the rows, or null for none.
const char* Screen::DescriptionOf(int id) const {
    const Element* e = elements[id].get();
    const S::Pennet& p = edited.pennet;
    if (id == kIdAnnouncer || id == kIdSecretAnnouncer) {
        // Both announcer rows describe the voice now in the record, e.g. announcer 2 gives
        // AnnouncerDellow, and 4 gives the row's own label; values of 10 or more fall through to
        // the row's description.
        if (p.announcer < 10 && kAnnouncerKeys[p.announcer]) return kAnnouncerKeys[p.announcer];
        if (p.announcer == 4) return e->text;
    }
    // Teams and Controls give option-specific text only while enabled, so a disabled row shows its
    // disabled reason instead.
    if (e->state == Element::kEnabled) {
        if (id == kIdTeams && p.teams < 5) return kTeamsKeys[p.teams];
        if (id == kIdControls)
            return p.conductorControls ? "ButtonConductorDescription" : "MotionConductorDescription";
    }
    return e->GetDescription();
}

// Draws in layers: background, row labels and controls, the selection dot, the bands that hide
// rows scrolled out of view, the scroll frames, notes, arrows, title, logo, decoration, and the
// pop-up last so it covers everything.
void Screen::Draw(float fade, SpriteSheet* menuSheet) {
    int game = GetGame();
    brisvel::Color32 page = PageColor(game);
    const brisvel::RealColor pageReal = IsGame(game) ? GetGameColor(Main::SelectGame::Game(game)) : kMenuPageColor;
    Common::Render::DrawRect(brisvel::Rect(0, 0, 1920, 1080), pageReal);
    auto slide = [&](float x) { return Common::Tween::QuadEaseIn(fade, x, 1930.0f, 1.0f); };

    brisvel::TextRenderer regular48(GetFont(), 48.0f), bold48(GetBoldFont(), 48.0f), regular40(GetFont(), 40.0f),
        bold40(GetBoldFont(), 40.0f);
    brisvel::TextRenderer* all[] = {&regular48, &bold48, &regular40, &bold40};
    for (auto* r : all) {
        r->setTransform(brisvel::gIdentityMatrix);
        r->setColor(Elements::BlackAlpha(1.0f));
    }
    // Controls move right as fade grows, quadratically; e.g. fade 0.5 gives 1252 + 1248 * 0.25 =
    // 1564.
    float controlX = 1252.0f + (2500.0f - 1252.0f) * fade * fade;
    for (int i = 0; i < visibleCount; i++) {
        Element* e = visible[i];
        // Rows are 128 apart and shift with the eased scroll; e.g. scrollVisual 2 and i 3 give 290
        // + 128 = 418.
        float y = 290.0f - 128.0f * scrollVisual + 128.0f * float(i);
        bool sel = i == selected;
        brisvel::TextRenderer& r = e->sub ? (sel ? bold40 : regular40) : (sel ? bold48 : regular48);
        // Label alpha runs from 64/255 for a fully disabled row up to opaque for an enabled one.
        r.setColor(Elements::BlackAlpha((64.0f + 191.0f * e->enabledVisual) / 255.0f));
        r.drawJustified(brisvel::Vector2(slide(e->sub ? 739.0f : 674.0f), y - 16.0f - (sel ? 2.0f : 0.0f)),
                        brisvel::kJustifyLeft | brisvel::kJustifyMiddle, Common::Localization::GetString(e->text));
        // Flushed for each row, so that the label's batch reaches the screen before the row's
        // control draws over it.
        r.flush();
        e->Draw(sheet, controlX, y);
    }
    for (auto* r : all) r->flush();

    // The dot follows the eased selector and shifts 65 to the right as the indent eases in for
    // sub-rows.
    Elements::DrawFrame(sheet, "highlight_dot", slide(628.0f) + 65.0f * indentVisual,
                        290.0f - 128.0f * scrollVisual + 128.0f * selectorVisual - 9.0f);

    // Repaints the page colour above y 80 and below y 892 over the list, clipping rows scrolled
    // past the window.
    Common::Render::DrawRect(brisvel::Rect(640, 0, 1280, 80), pageReal);
    Common::Render::DrawRect(brisvel::Rect(640, 892, 1280, 188), pageReal);
    if (const SpriteFrame* frame = sheet->GetSpriteFrame("scrollframe")) {
        // Forces full alpha on the tint whatever the page colour's alpha is.
        brisvel::Color32 tint = page | 0xFF000000u;
        for (float x = 640.0f; x <= 1888.0f; x += 32.0f) {
            Elements::DrawFrameEx(frame, x, 80.0f, tint);
            Elements::DrawFrameEx(frame, x, 724.0f, tint, 1.0f, 0.0f, 0.0f, 0.0f, TextureDraw::kFlipVertical);
        }
    }

    brisvel::TextRenderer note(GetBoldFont(), 40.0f);
    note.setTransform(brisvel::gIdentityMatrix);
    // Black notes on the Drossifax page, white on every other page.
    note.setColor(game == Main::SelectGame::Drossifax ? 0xFF000000u : 0xFFFFFFFFu);
    if (visibleCount > 0) {
        int id = visibleIds[selected];
        if (const char* key = DescriptionOf(id))
            note.drawJustified(brisvel::Vector2(960.0f, 850.0f), brisvel::kJustifyCentre | brisvel::kJustifyMiddle,
                               Common::Localization::GetString(key));
        // A second note line, shown only for the rows named below; for sudden death only while
        // that row is enabled.
        const char* line = nullptr;
        if (id == kIdTeams && edited.pennet.teams == 3) line = "For6PlusPlayers";
        if (id == 5) line = "SixaxisNote";
        if (id == kIdPlaylist) line = "CustomMusicDescription2";
        if (id == kIdSuddenDeath && elements[id]->state == Element::kEnabled) line = "SuddenDeathDescription2";
        if (line)
            note.drawJustified(brisvel::Vector2(960.0f, 900.0f), brisvel::kJustifyCentre | brisvel::kJustifyMiddle,
                               Common::Localization::GetString(line));
    }
    note.flush();

    // Turns the 0..1 blink phase into a triangle wave, e.g. blink 0.25 and 0.75 both give t 0.5,
    // so the arrows bob out and back each second.
    float t = blink <= 0.5f ? 2.0f * blink : 1.0f - 2.0f * (blink - 0.5f);
    float bob = Common::Tween::QuadEaseInOut(t, 0.0f, 4.0f, 1.0f);
    if (const SpriteFrame* arrow = sheet->GetSpriteFrame("vertical_scroll_arrow")) {
        // The up arrow is the down arrow's frame flipped, and each fades by the eased visibility
        // set in Update.
        TextureDraw::Draw(arrow, slide(1169.0f), 139.0f - bob, 0.0f, upArrowVisual, TextureDraw::kFlipVertical);
        TextureDraw::Draw(arrow, slide(1169.0f), 753.0f + bob, 0.0f, downArrowVisual, TextureDraw::kFlipNone);
    }

    Main::SelectGame::Game titleGame = IsGame(game) ? Main::SelectGame::Game(game) : Main::SelectGame::Menu;
    // The secret title shows only on the Pennet page entered with the password on.
    Elements::Title::Draw(titleGame, game == Main::SelectGame::Pennet && secretAtEntry ? "SecretOptions" : "Options",
                          fade);
    Elements::DrawFrame(menuSheet, "velmorack_logo/velmorack_logo", 1500.0f, 87.0f);
    DrawDecoration(game, fade, menuSheet);
    if (popUp) popUp->Draw();
}

// Draws the mascot for the page; s slides the art off to the left as fade grows, and the phases
// drive its motion.
void Screen::DrawDecoration(int game, float fade, SpriteSheet* menuSheet) {
    float s = Common::Tween::QuadEaseIn(fade, 0.0f, -600.0f, 1.0f);
    auto frame = [&](const char* name) { return sheet->GetSpriteFrame(name); };
    // Triangle wave: rises 0 to 1 over the first half of the phase and falls back over the second.
    auto bounce = [](float phase) { return phase * 2.0f <= 1.0f ? 2.0f * phase : 2.0f - 2.0f * phase; };
    switch (game) {
        case Main::SelectGame::Drossifax: {
            if (phases[0] <= 0.8f) {
                char name[40];
                // Plays the splash over the first 0.8 of the phase; e.g. phase 0.4 gives 0.4 / 0.8
                // * 55 + 1 = 28.5, frame 28.
                std::snprintf(name, sizeof name, "splasher/splash%04d", int(phases[0] / 0.8f * 55.0f + 1.0f));
                Elements::DrawFrame(menuSheet, name, 313.0f + s, 669.0f);
            }
            const SpriteFrame* woman = frame("anim/drx/woman");
            float b = -40.0f * bounce(phases[0]);
            float x = 358.0f - float(Elements::FrameWidth(woman)) / 2.0f + s;
            float y = 500.0f - float(Elements::FrameHeight(woman)) / 2.0f + b;
            Elements::DrawFrame(woman, x, y);
            Elements::DrawFrame(animations[0]->GetFrame(sheet), x - 15.0f, y + 40.0f);
            break;
        }
        case Main::SelectGame::Pennet: {
            const SpriteFrame* automaton = frame("anim/pennet/automaton");
            float x0 = 288.0f - float(Elements::FrameWidth(automaton)) / 2.0f;
            float r = Common::Tween::QuadEaseIn(fade, x0, -600.0f, 1.0f);
            Elements::DrawFrame(automaton, x0 + r, 500.0f - float(Elements::FrameHeight(automaton)) / 2.0f);
            Elements::DrawFrame(animations[1]->GetFrame(sheet), r + 95.0f, 526.0f);
            Elements::DrawFrame(animations[2]->GetFrame(sheet), r + 170.0f, 425.0f);
            break;
        }
        case Main::SelectGame::Skelvanti: {
            const SpriteFrame* bear = frame("anim/kvt/bear_spear");
            float x = 288.0f - float(Elements::FrameWidth(bear)) / 2.0f + s;
            float y = 500.0f - float(Elements::FrameHeight(bear)) / 2.0f;
            Elements::DrawFrame(bear, x, y);
            Elements::DrawFrame(animations[3]->GetFrame(sheet), x + 44.0f, y + 510.0f);
            break;
        }
        case Main::SelectGame::Tamblo:
            Elements::DrawFrame(frame("anim/tamblo/probe_shadow"), 254.0f + s, 552.0f);
            Elements::DrawFrame(frame("anim/tamblo/probe"), 109.0f + s, 210.0f - 60.0f * bounce(phases[1]));
            break;
        default: {
            // Bobs 20 up and down once per phases[2] cycle, which Update advances over five
            // seconds.
            float y = 500.0f + 20.0f * std::sin(2.0f * 3.14159265f * phases[2]);
            Elements::DrawFrame(frame("anim/menu/cat"), 230.0f + s, y);
            Elements::DrawFrame(frame("anim/menu/sail"), 198.0f + s, y - 230.0f);
            Elements::DrawFrame(animations[4]->GetFrame(sheet), 115.0f + s, y + 112.0f);
            break;
        }
    }
}

}  // namespace Settings
}  // namespace Menu
