// The program's start and stop of the engine's render module, and drawing
// services that menus and games share.
#pragma once

#include "brisvel/kernel/Types.h"
#include "brisvel/math/Rect.h"

#include "brisvel/text/TextRenderer.h"

namespace brisvel {
class RenderMemoryManager;
}

namespace Common {
namespace Render {

// Starts the render module on the resource system's "Shaders" folder, preloads
// the module shaders, starts the font module with "Fonts/sourceCodePro.qzfnt"
// as the default font, installs four frame-memory pools of 4 MiB, registers
// the sheet, text and name-list resource types, creates the loading screen and
// loads what the pop-ups draw with.
void Init();
// Stops everything Init started, in reverse.
void Shutdown();

// A filled rectangle (x, y, width, height) on the current scene; colour
// components 0-1 (clamped).
void DrawRect(const brisvel::Rect& r, const brisvel::RealColor& colour);

// A line of text placed in the box by the justification (as the renderer's
// drawJustified places it at the box's left, centre or right and top, middle
// or bottom). A text wider than the box is clipped to it and swings once per
// time unit between showing its start and its end, 25 units of margin at each
// end, moved by sin(2 pi time); a text that fits is drawn still and unclipped.
// The renderer's clip rectangle is clear afterwards when the text overflowed.
void ClippedText(brisvel::TextRenderer* renderer, brisvel::Justification justification, const brisvel::Rect& r,
                 float time, const char* text);

// The packed colour DrawRect gives its vertices: a << 24 | r << 16 | g << 8 | b,
// each channel the component x 255 truncated and held to 0-255.
brisvel::Color32 PackColor(const brisvel::RealColor& colour);

// The frame memory Init installed (null outside Init/Shutdown).
brisvel::RenderMemoryManager* GetMemoryManager();

}  // namespace Render
}  // namespace Common
