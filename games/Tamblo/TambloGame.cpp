/*
 * Creates the sprite sheet, the sprite batch, the font and a single MainGame mode, then waits for
 * every async resource and sound load before running anything. The first Update after loading
 * fetches the textures, enters the mode and starts the clock. Later calls turn frame time into
 * fixed 1/60 s steps of the mode. Draw stays empty until that first start, then fills the
 * background, draws the mode and its texts. The object sets itself as the static instance, and
 * clears it on destruction only if it still holds that place. Static helpers pack world points
 * into 20-unit grid cells and back.
 */
#include "games/Tamblo/TambloGame.h"

#include "Session.h"
#include "Sound.h"
#include "SpriteSheet.h"
#include "brisvel/kernel/ReferencedObject.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/text/Font.h"
#include "games/Tamblo/MainGame.h"
#include "games/Tamblo/SpriteBatch.h"

namespace Tamblo {

TambloGame* TambloGame::instance = nullptr;
Rectangle TambloGame::ClientBounds(0.0f, 0.0f, kFieldWidth, kFieldHeight);
const SpriteFrame* TambloGame::FillSquare = nullptr;
const brisvel::Color32 TambloGame::Color_GhostWhite = 0xFFF8F8FFu;
const brisvel::Color32 TambloGame::Color_Black = 0xFF000000u;
const brisvel::Color32 TambloGame::Color_White = 0xFFFFFFFFu;

TambloGame::TambloGame(bool editor) : editorLaunch(editor) {
    instance = this;
    sheet = new SpriteSheet("Textures/tamblo/Tamblo1080.ssht");
    SpriteBatch::Init();
    ClientBounds = Rectangle(0.0f, 0.0f, kFieldWidth, kFieldHeight);
    const Common::Session::Data* session = Common::Session::Get();
    font = brisvel::FontResource::LoadFromFileAsync(session->tambloFontChoice ? "Fonts/sourceCodePro.qzfnt"
                                                                               : "Fonts/sourceSansPro-Light.qzfnt");
    // The mode is made last, once the sheet, batch and font it may use already exist.
    mode = new MainGame(this, editor);
}

TambloGame::~TambloGame() {
    if (mode) {
        // The mode leaves through Exit before it is deleted, while the sheet and batch it drew
        // with are still alive.
        mode->Exit();
        delete mode;
        mode = nullptr;
    }
    delete sheet;
    sheet = nullptr;
    brisvel::SafeRelease(font);
    SpriteBatch::Shutdown();
    FillSquare = nullptr;
    if (instance == this) instance = nullptr;
}

MainGame* TambloGame::Match() const { return static_cast<MainGame*>(mode); }

bool TambloGame::Update(float dt) {
    accumulator += dt;
    MainGame* match = Match();
    if (!started) {
        // Returns without stepping while anything still loads; the accumulator keeps growing but
        // is cleared once loading ends.
        if (brisvel::Resource_IsLoading() || Common::Sound::IsLoading()) return false;
        started = true;
        sheet->SetTextureFilter(1);
        square16 = LoadTexture("Images/Square16x16");
        FillSquare = LoadTexture("Images/Square6x6");
        mode->Enter(screenSize);
        // Clearing here keeps the time spent loading from being replayed as a burst of steps.
        accumulator = 0.0f;
        return match->leave;
    }
    const float step = 0.016666668f;
    // Cleared once per frame, not per step, so several steps in one frame share it.
    match->framePressUsed = false;
    for (;;) {
        // Example: with 0.04 s banked, two steps run and about 0.0067 s carries into the next
        // frame.
        if (match->leave || accumulator < step) return match->leave;
        accumulator -= step;
        // While the system pause holds, time is drained without stepping, unless keepStepping is
        // set.
        if (systemPaused && !keepStepping) continue;
        mode->Update(ClientBounds, step);
        ++stepsRun;
    }
}

void TambloGame::Draw() {
    if (!started) return;
    SpriteBatch::Begin();
    // The fill starts 10 units above and left of the origin and reaches exactly fillSize on the
    // right and bottom.
    SpriteBatch::Draw(FillSquare, Rectangle(-10.0f, -10.0f, fillSize.X + 10, fillSize.Y + 10), Color_GhostWhite);
    mode->Draw();
    SpriteBatch::End();
    Match()->DrawTexts();
}

const SpriteFrame* TambloGame::LoadTexture(const char* name) { return sheet ? sheet->GetSpriteFrame(name) : nullptr; }

int TambloGame::GetLevelEditorSlot() const {
    int a = Common::Session::Get()->tambloLevel;
    // Example: outside the editor, session level 10 gives slot 2; in the editor the level is used
    // unchanged.
    return editorLaunch ? a : a - 8;
}

Position TambloGame::GetPosition(Vector2 v) {
    // Division truncates toward zero and only the low byte is kept. Example: (45, 130) gives cells
    // 2 and 6, so Position 0x0602. A point at -25 gives cell -1, which wraps to 255.
    brisvel::u16 x = brisvel::u16(brisvel::i16(v.X / 20.0f)) & 0xFF;
    brisvel::u16 y = brisvel::u16(brisvel::i16(v.Y / 20.0f)) & 0xFF;
    return Position(x | (y << 8));
}

// The inverse returns the cell's top-left corner. Example: 0x0602 gives (40, 120).
Vector2 TambloGame::GetVector(Position p) { return Vector2(float(p & 0xFF) * 20.0f, float(p >> 8) * 20.0f); }

}  // namespace Tamblo
