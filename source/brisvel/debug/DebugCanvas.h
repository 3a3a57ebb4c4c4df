// What the debug layer draws with: the few render and text calls that the
// dashboards, the graphs and the console make, behind one small interface. The
// engine's canvas draws through the render module and the text renderer; tests
// install a canvas of their own that records the calls.
#pragma once

#include "brisvel/kernel/Types.h"

namespace brisvel {

class FontResource;
struct RenderStats;

// Text queued by one text renderer on a font at a pixel height; the renderer
// draws what is queued when it is deleted.
class DebugText {
public:
    virtual ~DebugText() = default;
    virtual float getLineHeight() = 0;
    // justification: bits 0-1 horizontal (0 start at x, 1 centred, 2/3 end at x),
    // bits 2-3 vertical (0 top at y, 4 middle, 8/12 bottom at y).
    virtual void drawJustified(float x, float y, int justification, const char* text) = 0;

    // Formatted into a 256-byte buffer (longer texts are cut).
    void drawf(float x, float y, const char* format, ...) __attribute__((format(printf, 4, 5)));
    void drawJustifiedf(float x, float y, int justification, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
};

class DebugCanvas {
public:
    virtual ~DebugCanvas() = default;

    // The size of the render device's target; 0 without a device.
    virtual int getTargetWidth() = 0;
    virtual int getTargetHeight() = 0;

    // Whether a render scene is current (between beginScene and endScene).
    virtual bool isSceneCurrent() = 0;
    // A scene of the debug layer's own with an orthographic projection over the
    // whole target (0..width, 0..height, depth -1..1), begun with the identity
    // camera; false (and no scene) without a render device.
    virtual bool beginScreenScene() = 0;
    virtual void endScreenScene() = 0;

    // A rectangle through Render_DrawRect with the null material.
    virtual void drawRect(float x, float y, float width, float height, Color32 color) = 0;
    // One quad of a flat mesh with the null material, all corners in one colour.
    virtual void drawFlatQuad(float x, float y, float width, float height, Color32 color) = 0;
    // A connected line through n points (x, y pairs) in one colour.
    virtual void drawLineStrip(const float* xy, int n, Color32 color) = 0;

    // The default font (no reference added), or null when none is set.
    virtual FontResource* getDefaultFont() = 0;
    virtual void retainFont(FontResource* font) = 0;
    virtual void releaseFont(FontResource* font) = 0;
    // A text renderer on the font at the height; null when the font is null.
    // The caller deletes it, which draws the queued text.
    virtual DebugText* createText(FontResource* font, float height) = 0;

    // The render statistics of the previous frame, or null before rendering starts.
    virtual const RenderStats* getLastFrameStats() = 0;
};

// The canvas in use: the engine's unless a test installed another.
DebugCanvas* Debug_GetCanvas();
// Installs a canvas (null goes back to the engine's); returns the previous one.
DebugCanvas* Debug_SetCanvas(DebugCanvas* canvas);
// The engine's canvas over the render module and the text renderer.
DebugCanvas* Debug_GetEngineCanvas();

}  // namespace brisvel
