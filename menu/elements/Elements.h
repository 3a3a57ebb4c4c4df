// The small kit of drawing and input elements the menu screens share: frame
// animations, the coat-of-arms logo of the title and the credit rolls, pulsing
// notes, the vertical text list, the game pager, the roll scroller, a screen's
// heading, and the frame and text drawing helpers under them.
#pragma once

#include "SelectGame.h"
#include "TextureDraw.h"
#include "brisvel/kernel/Types.h"

class SpriteSheet;
class SpriteFrame;

namespace brisvel {
class FontResource;
}

namespace Menu {

class Sound;

namespace Elements {

// A sprite frame at (x, y) plus its draw offset, at its own size, unmirrored.
void DrawFrame(SpriteSheet* sheet, const char* name, float x, float y, float alpha = 1.0f);
void DrawFrame(const SpriteFrame* frame, float x, float y, float alpha = 1.0f);
// The same with a tint (alpha in the top byte), a scale about the frame's first
// corner, and a rotation in radians about (pivotX, pivotY) from that corner.
void DrawFrameEx(const SpriteFrame* frame, float x, float y, brisvel::Color32 color, float scale = 1.0f,
                 float rotation = 0.0f, float pivotX = 0.0f, float pivotY = 0.0f,
                 TextureDraw::Flip flip = TextureDraw::kFlipNone);
int FrameWidth(const SpriteFrame* frame);
int FrameHeight(const SpriteFrame* frame);
// Black with an alpha byte from a 0..1 opacity (truncated).
brisvel::Color32 BlackAlpha(float alpha);
// A colour's channels x 255 limited to 0..255, as an opaque or given-alpha colour.
brisvel::Color32 ToColor32(const brisvel::RealColor& color);

// A looping frame animation at 10 frames per second.
class Animation {
public:
    Animation(const char* name, int count, int first);
    void Update(float dt);
    void SetPos(float p) { pos = p; }
    float GetPos() const { return pos; }
    // The frame "%s%04d" of name and the integer part of pos plus first.
    const SpriteFrame* GetFrame(SpriteSheet* sheet) const;

private:
    const char* name;
    int count;
    int first;
    float pos = 0.0f;
};

// The animated coat of arms of the credit rolls.
class CoatOfArms {
public:
    CoatOfArms();
    ~CoatOfArms();
    CoatOfArms(const CoatOfArms&) = delete;
    CoatOfArms& operator=(const CoatOfArms&) = delete;
    void Reset() { intro = 1.0f; }
    void Update(float dt);
    void Draw(float fade, SpriteSheet* sheet, float y);
    float GetIntro() const { return intro; }
    float GetPhase() const { return phase; }

private:
    Animation* bird;
    Animation* fish;
    Animation* orbit;
    Animation* banner;
    float phase = 0.0f;
    float intro = 1.0f;
};

// The swell of note index of count at a progress of the wave (0 .. 0.25).
float NoteSwell(int index, int count, float progress);
void DrawNote(int index, int count, int x, int y, float progress, SpriteSheet* sheet, const char* base,
              const brisvel::Color32* color = nullptr);

// A vertical list of string-table keys with a cursor.
class ListMenu {
public:
    enum { kMaxItems = 8, kKeySize = 32 };
    ListMenu();
    // A key longer than 31 characters is fatal; items past the eighth are dropped.
    void AddItem(const char* key, bool disabled);
    void ClearItems() { count = 0; }
    void SetCursor(int c);
    int ItemsFinished();
    // The chosen item on confirm, or -1.
    int Update(float dt, Sound* sound);
    void Draw(float x, float y, SpriteSheet* sheet);
    int GetCount() const { return count; }
    int GetCursor() const { return cursor; }
    float GetCursorPos() const { return cursorPos; }
    const char* GetKey(int i) const { return items[i].key; }

private:
    int Limit(int c) const;
    struct Item {
        char key[kKeySize];
        bool disabled;
    } items[kMaxItems];
    int count = 0;
    int cursor = 0;
    float cursorPos = 0.0f;
};

// The pager of the four games across the top of a game's page.
class ScreenMenu {
public:
    void Enter(int p);
    int Update(float dt, Sound* sound);
    void Draw(float fade, SpriteSheet* sheet);
    float _GetJuice(int side) const;
    int GetPage() const { return page; }

private:
    int page = 0;
    float juice[2] = {0.0f, 0.0f};
};

// The scroll state of a credit roll: still for a second, then rolling on its
// own toward negative values, steered by the sticks.
class Scroller {
public:
    Scroller() { Reset(); }
    void Reset();
    void Update(float dt, float limit);
    float GetScroll() const { return scroll; }
    float GetVelocity() const { return velocity; }

private:
    float scroll = 0.0f;
    float delay = 1.0f;
    float ramp = 0.0f;
    float velocity = 0.0f;
};

namespace Title {
// A screen's heading: the game's title (or "MainMenu"), a dash, the key's text.
void Draw(Main::SelectGame::Game game, const char* key, float fade);
}

}  // namespace Elements
}  // namespace Menu
