// A debug canvas that records what the debug layer draws: rectangles, flat
// quads, line strips and texts (with the renderer's height), and the scenes it
// opens. Text renderers report a line height of 1.25 × their height.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brisvel/debug/DebugCanvas.h"
#include "brisvel/render/Render.h"

namespace debugtest {

using namespace brisvel;

struct DrawnRect {
    float x, y, w, h;
    Color32 color;
};

struct DrawnText {
    float x, y;
    int justification;
    float height;
    std::string text;
};

struct DrawnStrip {
    std::vector<float> xy;
    Color32 color;
};

// Records each debug-layer call in its own vector and also appends a short name to events, so
// tests can check both the values and the order of calls.
class RecordingCanvas : public DebugCanvas {
public:
    // Counts itself in textsOpen while it lives; its destructor records "flush", which shows in
    // events when the debug layer deleted the renderer.
    class Text : public DebugText {
    public:
        Text(RecordingCanvas* c, float h) : canvas(c), height(h) { ++canvas->textsOpen; }
        ~Text() override {
            --canvas->textsOpen;
            canvas->events.push_back("flush");
        }
        // Height 16 gives a line height of 20.
        float getLineHeight() override { return height * 1.25f; }
        void drawJustified(float x, float y, int justification, const char* text) override {
            canvas->texts.push_back({x, y, justification, height, text});
            canvas->events.push_back(std::string("text ") + text);
        }
        RecordingCanvas* canvas;
        float height;
    };

    // Installs itself as the debug canvas and keeps the one it replaced.
    RecordingCanvas() { previous = Debug_SetCanvas(this); }
    ~RecordingCanvas() override {
        // Puts the replaced canvas back, or null if that was the engine's canvas, then checks that
        // no Text is still open.
        Debug_SetCanvas(previous == Debug_GetEngineCanvas() ? nullptr : previous);
        EXPECT_EQ(textsOpen, 0) << "every text renderer is deleted";
    }

    int getTargetWidth() override { return width; }
    int getTargetHeight() override { return height; }
    bool isSceneCurrent() override { return sceneCurrent; }
    bool beginScreenScene() override {
        // A width of 0 opens no scene and records nothing.
        if (width == 0) return false;
        events.push_back("begin scene");
        sceneCurrent = true;
        return true;
    }
    void endScreenScene() override {
        events.push_back("end scene");
        sceneCurrent = false;
    }
    void drawRect(float x, float y, float w, float h, Color32 color) override {
        rects.push_back({x, y, w, h, color});
        events.push_back("rect");
    }
    void drawFlatQuad(float x, float y, float w, float h, Color32 color) override {
        quads.push_back({x, y, w, h, color});
        events.push_back("quad");
    }
    void drawLineStrip(const float* xy, int n, Color32 color) override {
        // Copies n points, x then y for each point, so 2 * n floats.
        strips.push_back({std::vector<float>(xy, xy + 2 * n), color});
        events.push_back("strip");
    }
    FontResource* getDefaultFont() override { return font; }
    void retainFont(FontResource* f) override {
        // Each retain and release must name this canvas's font; fontReferences counts retains
        // minus releases.
        EXPECT_EQ(f, font);
        ++fontReferences;
    }
    void releaseFont(FontResource* f) override {
        EXPECT_EQ(f, font);
        --fontReferences;
    }
    // A null font gives no renderer, so nothing is drawn with text.
    DebugText* createText(FontResource* f, float h) override { return f ? new Text(this, h) : nullptr; }
    // Clearing hasStats reports that no frame statistics exist.
    const RenderStats* getLastFrameStats() override { return hasStats ? &stats : nullptr; }

    // Clears only the recordings; fontReferences, textsOpen and sceneCurrent carry on between
    // frames.
    void reset() {
        rects.clear();
        quads.clear();
        strips.clear();
        texts.clear();
        events.clear();
    }
    std::vector<std::string> textStrings() const {
        std::vector<std::string> out;
        for (const DrawnText& t : texts) out.push_back(t.text);
        return out;
    }

    DebugCanvas* previous = nullptr;
    // The page size; setting width to 0 makes beginScreenScene fail.
    int width = 1280, height = 720;
    bool sceneCurrent = false;
    // Any non-null pointer stands for the font; the canvas never reads it.
    FontResource* font = reinterpret_cast<FontResource*>(&fontReferences);
    int fontReferences = 0;
    // Must be zero when the canvas is destroyed.
    int textsOpen = 0;
    bool hasStats = true;
    RenderStats stats = {};
    // Rectangles and flat quads share the record type but not the vector.
    std::vector<DrawnRect> rects, quads;
    std::vector<DrawnStrip> strips;
    std::vector<DrawnText> texts;
    std::vector<std::string> events;
};

}  // namespace debugtest
