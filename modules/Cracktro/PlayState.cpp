/*
 * Drives the intro scroller's state. The constructor starts loading two sprite sheets, the font
 * shader, an opaque background material and looping music. LoadComplete must then run once these
 * have arrived: it sets blend modes, starts the music silent with reverb and compression on, and
 * marks the state loaded. Update and Draw do nothing before that point. After it, each Update
 * advances time, which feeds the two shaders' "time" vector, the music fade-in and the scroll
 * position that DrawText computes.
 */
#include "modules/Cracktro/PlayState.h"

#include <cmath>
#include <cstring>

#include "BrisvelHelper.h"
#include "Sound.h"
#include "SpriteSheet.h"
#include "TextureDraw.h"
#include "brisvel/kernel/Time.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/Render.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/util/Random.h"
#include "brisvel/util/String.h"
#include "modules/Cracktro/Render.h"

namespace Cracktro {

// Tabs and any other character missing from the font map to frame 0 through FontIndex.
const char kScrollText[] =
    "VELMORACK PRESENTS ... TEN GAMES FOR ONE SCREEN, FOUR PADS AND A SOFA FULL OF FRIENDS!  "
    "CODE, PIXELS AND NOISE BY THE VELMORACK CREW.  LET GO OF THE SHOULDER BUTTONS, LEAN BACK "
    "AND WATCH THE LETTERS SAIL BY - ANY KEY OR BUTTON TAKES YOU ON TO THE GAMES.\t\tGREETINGS "
    "FLY OUT TO:  THE SOFA SQUAD - THE MIDNIGHT TESTERS - PIXEL PANTRY - THE BOX OF WIRES - "
    "CAPTAIN CARDBOARD - THE LATE LUNCH CLUB - SOUND OF SOCKS - THE RUBBER DUCK DEBUGGERS - "
    "TEAM TEA KETTLE - THE LOST SEMICOLONS - THE FRAME RATE FRIENDS - ORANGE AND BLUE - THE "
    "SPRITE SHEET SOCIETY - THE QUIET NEIGHBOURS - THE SHADER SHACK - THE FOUR PLAYER FAMILY - "
    "COUCH COMMANDERS - THE BACKERS OF THE BACK ROW - THE LOCAL MULTIPLAYER LEAGUE - THE DUSTY "
    "CARTRIDGE CLUB - TUESDAY NIGHT GAMES - THE CRT COLLECTIVE - THE HIGH SCORE HUNTERS - THE "
    "PATIENT PLAYTESTERS - THE NOISY KITCHEN - THE CHIPTUNE CHOIR - BYTE AND BISCUIT - THE "
    "GAMEPAD GARDENERS - THE ONE MORE ROUND SOCIETY - THE PAPER MAP READERS - RAINY SUNDAY "
    "CREW - THE TRAITOR'S TABLE - THE BALL BOUNCERS OF BAY 4 - THE CONDUCTOR'S ORCHESTRA - THE "
    "STAFF WIELDERS - THE ARENA ARCHITECTS - THE COLLISION CLUB - THE SLEEPLESS SCRIPTERS - "
    "THE HALF-PAST-TWO PARTY - THE WOBBLY TABLE GANG - THE JOYSTICK JUGGLERS - THE LAST LIFE "
    "LEGION - NORTH SIDE NETPLAY (WE FORGIVE YOU) - THE SAVE FILE KEEPERS - THE GREEN ROOM - "
    "THE BEEP AND BOOP BAND - THE CALIBRATION CORNER - THE MARSHLAND MARCHERS - GRANDMA'S GAME "
    "NIGHT - THE SWIFT ONES - THE GOALKEEPERS' UNION - THE CONFETTI CANNONEERS - THE LEFT "
    "STICK LEAGUE - THE EARLY BIRDS AND THE NIGHT OWLS ...\tTHANKS TO EVERYONE WHO PLAYED THE "
    "EARLY BUILDS, FILED THE ODD BUG REPORT (*) AND LAUGHED AT THE RAGDOLLS.  (*) YES, THE ONE "
    "WITH THE BALL IN THE WALL: FIXED!  SPECIAL THANKS TO OUR FAMILIES FOR THEIR PATIENCE, TO "
    "THE CATS WHO WALKED ACROSS THE KEYBOARDS, TO THE COFFEE MACHINE, 24/7, TO THE NEIGHBOURS "
    "WHO NEVER ONCE COMPLAINED ABOUT THE CHEERING, TO THE LIBRARY FOR ITS QUIET CORNER, TO THE "
    "FRIENDS WHO BROUGHT THEIR OWN PADS, TO EVERY TEACHER WHO LET US DRAW GAMES IN THE MARGINS "
    "OF OUR EXERCISE BOOKS, AND TO YOU, FOR READING THIS FAR.  NOW GRAB A PAD, CALL A FRIEND "
    "OR THREE AND PLAY!  SEE YOU ALL ON THE SOFA SOON! ... WRAP!";

// DrawText loops over kScrollLength, so editing the text requires changing that constant to match.
static_assert(sizeof(kScrollText) == kScrollLength + 1, "the scroll text is one line of 2,178 characters");

namespace {

// The font's characters in frame order.
const char kCharacterSet[] = " !\"'()*,-./0123456789:?ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The scene places 256 pixels a metre, the sprite helpers' 1/64 a frame pixel:
// frames are drawn at four times their pixel size.
brisvel::Transform ScrollerTransform() {
    brisvel::Transform t;
    t.setScale(brisvel::Vector3(256.0f, 256.0f, 3.0f));
    return t;
}

}  // namespace

// Returns the character's position in kCharacterSet: 'A' is 23, giving "font_023". The check for 0
// is needed because strchr finds the terminator, which would give an index one past the last
// frame.
int FontIndex(char c) {
    if (c == 0) return 0;
    const char* at = std::strchr(kCharacterSet, c);
    return at ? int(at - kCharacterSet) : 0;
}

PlayState::PlayState() {
    sprites.reset(new SpriteSheet("Textures/cracktro/sprites.ssht"));
    font.reset(new SpriteSheet("Textures/cracktro/font.ssht"));
    char path[512];
    brisvel::String_Printf(path, sizeof path, "%s/Shaders/cracktro.qzshader", brisvel::Resource_GetBaseDirectory());
    font->SetShader(path);
    brisvel::String_Printf(path, sizeof path, "%s/Shaders/cracktrobg.qzshader", brisvel::Resource_GetBaseDirectory());
    // The plasma is opaque and the first thing drawn over the whole canvas: no blending.
    background = Common::BrisvelHelper::CreateMaterial(brisvel::gNullTexture, path, 0, "color");
    // Seeds the shared generator from the low 32 bits of the high-resolution timer.
    brisvel::srand(unsigned(brisvel::Time_GetHighResTimer() & 0xFFFFFFFF));
    music.reset(new Common::Sound::Persistent("cracktro/music.ogg", true, true, Common::Sound::kPriorityNormal, false));
}

PlayState::~PlayState() {
    sprites.reset();
    font.reset();
    music.reset();
    // The background material is a raw pointer, so it is released explicitly.
    if (background) background->release();
}

void PlayState::LoadComplete() {
    // These settings need the loaded sheets and material, which is why they are here and not in
    // the constructor. The time vector is set once before the first Update.
    sprites->SetTextureFilter(0);
    sprites->SetBlendMode(1);
    font->SetBlendMode(1);
    brisvel::Vector4 t(time, 0.0f, 0.0f, 0.0f);
    if (brisvel::Material* m = font->GetMaterial()) m->setShaderVector("time", t);
    if (background) background->setShaderVector("time", t);
    music->Play();
    music->SetVolume(0.0f);
    musicVolume = 0.0f;
    reverbOn = compressorOn = true;
    Common::Sound::SetReverb(true, -12.0f, 0.2f);
    Common::Sound::SetCompressor(true, -10.0f, 5.0f);
    loaded = true;
}

void PlayState::Update() {
    if (!loaded) return;
    time += step;
    // The music rises over the first two seconds and then stays.
    if (time < 2.0f && time > 0.05f) {
        // Volume is (time − 0.05) · 0.66, for example 0.627 at time 1. After time 2 it is no
        // longer set and keeps its last value.
        musicVolume = (time - 0.05f) * 0.66f;
        music->SetVolume(musicVolume);
    }
    brisvel::Vector4 t(time, 0.0f, 0.0f, 0.0f);
    if (brisvel::Material* m = font->GetMaterial()) m->setShaderVector("time", t);
    if (background) background->setShaderVector("time", t);
}

void PlayState::Draw() {
    if (!loaded) return;
    TextureDraw::Rectangle dest = {0.0f, 0.0f, 1920.0f, 1080.0f};
    TextureDraw::Rectangle src = {0.0f, 0.0f, 16.0f, 16.0f};
    // The opaque background is drawn first over the whole canvas, then the text, with the logo on
    // top.
    TextureDraw::Draw(background, &dest, 0.5f, &src, 1.0f, TextureDraw::kFlipNone);
    DrawText();
    Render::DrawTransformedSprite(3.7f, 2.0f, sprites->GetSpriteFrame("logo"), ScrollerTransform(),
                                  TextureDraw::kFlipNone, 0.0f, -1, -1, 0xFFFFFFFFu);
}

void PlayState::DrawText() {
    brisvel::Transform t = ScrollerTransform();
    charactersDrawn = 0;
    for (int i = 0; i < kScrollLength; ++i) {
        // Characters sit 96 px apart, and the first starts at the right edge, 1920. The line moves
        // 400 px per unit of time, so character 0 reaches x = 0 at time 4.8.
        float x = 96.0f * float(i) + 1920.0f - 400.0f * time;
        // Characters outside -64..2048 are skipped and not counted.
        if (!(x > -64.0f && x < 2048.0f)) continue;
        float s = std::sin(time + x / 305.0f);
        char name[32];
        brisvel::String_Printf(name, sizeof name, "font_%03d", FontIndex(kScrollText[i]));
        // The wave is 640 ± 200 px, and its phase shifts with x so the line undulates. Pixels are
        // divided by 256 for the scroller transform.
        Render::DrawTransformedSprite(x / 256.0f, (200.0f * s + 640.0f) / 256.0f, font->GetSpriteFrame(name), t,
                                      TextureDraw::kFlipNone, 0.0f, 0, 0, 3.0f, 3.0f, 0xFFFFFFFFu);
        ++charactersDrawn;
    }
}

}  // namespace Cracktro
