// The program's start and stop of the engine's render module, and drawing
// services that menus and games share.
#pragma once

#include "brisvel/kernel/Types.h"
#include "brisvel/math/Rect.h"

namespace brisvel {
class RenderMemoryManager;
}

namespace Common {
namespace Render {

// Starts the render module on the resource system's "Shaders" folder, preloads
// the module shaders, installs four frame-memory pools of 4 MiB, registers the
// sheet, text and name-list resource types and creates the loading screen.
void Init();
// Stops everything Init started, in reverse.
void Shutdown();

// A filled rectangle (x, y, width, height) on the current scene; colour
// components 0-1 (clamped).
void DrawRect(const brisvel::Rect& r, const brisvel::RealColor& colour);

// The packed colour DrawRect gives its vertices: a << 24 | r << 16 | g << 8 | b,
// each channel the component x 255 truncated and held to 0-255.
brisvel::Color32 PackColor(const brisvel::RealColor& colour);

// The frame memory Init installed (null outside Init/Shutdown).
brisvel::RenderMemoryManager* GetMemoryManager();

}  // namespace Render
}  // namespace Common
