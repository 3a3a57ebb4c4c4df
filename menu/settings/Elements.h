// The rows of the settings screen: each row binds one value (a field of the
// screen's copy of the save record, or a flag of the screen's own), takes the
// players' input while it is the selected row, eases its visuals every frame,
// realigns itself with the bound value when the screen is entered and draws
// its control to the right of the label the screen draws.
#pragma once

#include "common/Save.h"

class SpriteSheet;

namespace Menu {

class Sound;

namespace Settings {

enum SliderWidth : int { kSliderRound = 0, kSliderWide = 1 };

// The base row; an instance of the base itself is a heading, which the
// selection passes over.
class Element {
public:
    enum State : int { kEnabled = 0, kDisabled = 1, kHidden = 2 };

    Element(const char* text, bool sub);
    virtual ~Element() = default;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    virtual void Update(float dt, Sound* sound);
    virtual void UpdateVisuals(float dt, bool selected);
    virtual void ReloadValue();
    virtual void Draw(SpriteSheet* sheet, float x, float y);
    virtual bool ShouldSkip() const;

    // The disabled text while disabled, else the description.
    const char* GetDescription() const;
    // The key itself when literal, else its string-table text.
    const char* GetText(const char* key) const;

    const char* text;
    bool sub;
    int state = kDisabled;
    float enabledVisual = 1.0f;
    const char* description = nullptr;
    const char* disabledText = nullptr;
    bool literal = false;

protected:
    void EaseEnabled(float dt);
    void ReloadEnabled();
};

// A numeric setting over count steps from min to max; with unlimited, one step
// past max stands for unlimited and stores -1.
class Slider : public Element {
public:
    Slider(const char* text, bool sub, float* value);
    void SetSteps(Common::Save::Settings row);
    void SetUnderLabel(const char* key) { underLabel = key; }
    void SetWidth(SliderWidth w) { width = w; }

    void Update(float dt, Sound* sound) override;
    void UpdateVisuals(float dt, bool selected) override;
    void ReloadValue() override;
    void Draw(SpriteSheet* sheet, float x, float y) override;
    bool ShouldSkip() const override { return false; }

    // The step nearest to a value (count for the unlimited value).
    int IndexOf(float v) const;
    // The value a step stands for.
    float ValueAt(int i) const;

    float* value;
    int index = 0;
    int count = 100;
    float indexVisual = 0.0f;
    const char* underLabel = nullptr;
    SliderWidth width = kSliderRound;
    float min = 0.0f, max = 1.0f, step = 0.01f;
    bool unlimited = false;
    bool hasMeta = false;
};

class Checkbox : public Element {
public:
    Checkbox(const char* text, bool sub, bool* value);
    void Update(float dt, Sound* sound) override;
    void UpdateVisuals(float dt, bool selected) override;
    void ReloadValue() override;
    void Draw(SpriteSheet* sheet, float x, float y) override;
    bool ShouldSkip() const override { return false; }

    bool* value;
    float checkVisual;
};

// Steps through a list of named options without wrapping.
class Bumper : public Element {
public:
    Bumper(const char* text, bool sub, const char** names, int count, int* value);
    Bumper(const char* text, bool sub, Common::Save::Settings row, int* value);
    void Update(float dt, Sound* sound) override;
    void UpdateVisuals(float dt, bool selected) override;
    void Draw(SpriteSheet* sheet, float x, float y) override;
    bool ShouldSkip() const override { return false; }

    // The text of an option, or null outside the list.
    const char* OptionText(int i) const;

    const char** names = nullptr;
    const char (*tableNames)[16] = nullptr;
    int count;
    int* value;
    float blink = 0.0f;
    float leftVisual = 0.0f, rightVisual = 0.0f;
    float swayPhase = 0.0f;
};

// Four digits; each code entered sets its flag while the digits show it.
class Code : public Element {
public:
    enum { kMaxCodes = 4 };
    Code(const char* text, bool sub);
    // Appends a code and its flag; the new count. A full entry keeps its codes.
    int AddCode(int code, bool* target);
    void Update(float dt, Sound* sound) override;
    void UpdateVisuals(float dt, bool selected) override;
    void ReloadValue() override;
    void Draw(SpriteSheet* sheet, float x, float y) override;
    bool ShouldSkip() const override { return false; }

    int codes[kMaxCodes] = {};
    bool* targets[kMaxCodes] = {};
    int codeCount = 0;
    int digits[4] = {};
    int cursor = 0;
    float cursorVisual = 0.0f;
    float focusVisual = 0.0f;
};

// Sets its flag for exactly the frame on which it is pressed.
class Button : public Element {
public:
    Button(const char* text, bool sub, bool* pressed);
    void Update(float dt, Sound* sound) override;
    bool ShouldSkip() const override { return false; }

    bool* pressed;
};

}  // namespace Settings
}  // namespace Menu
