/*
 * Holds the debug layer's state in file-level statics: the owned dashboard list, the active
 * dashboard and a canvas that a test can install. Debug_Begin installs hooks through which the
 * resource system and the render module hand over their dashboards. Registering a dashboard
 * replaces any dashboard of the same type, and Debug_End removes the hooks and deletes every
 * dashboard. The per-frame calls go to every registered dashboard, while drawing goes only to the
 * active one, inside a screen scene of the canvas's own when no scene is current.
 */
#include "brisvel/debug/Debug.h"

#include <cstdarg>

#include "brisvel/debug/DebugCanvas.h"
#include "brisvel/debug/DebugDashboards.h"
#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Render.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/util/String.h"

namespace brisvel {

namespace {

// Removal moves the last entry into the gap, so indices are not stable across registrations.
FlexArray<DebugDashboard*> sDashboards;
DebugDashboard* sActiveDashboard = nullptr;
DebugCanvas* sCanvas = nullptr;  // a test's canvas; null: the engine's

// Resource_Begin calls this to hand the resource dashboard to the layer.
void CreateResourceDashboard() { Debug_AddAndPassOwnershipOfDashboard(new ResourceDashboard()); }
// Render_Begin calls this to hand the render dashboard to the layer.
void CreateRenderDashboard() { Debug_AddAndPassOwnershipOfDashboard(new RenderDashboard()); }

}  // namespace

// The same as drawJustifiedf with justification 0: the text starts at x with its top at y.
void DebugText::drawf(float x, float y, const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    String_Vprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    drawJustified(x, y, 0, buffer);
}

void DebugText::drawJustifiedf(float x, float y, int justification, const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    String_Vprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    drawJustified(x, y, justification, buffer);
}

DebugCanvas* Debug_GetCanvas() { return sCanvas ? sCanvas : Debug_GetEngineCanvas(); }

DebugCanvas* Debug_SetCanvas(DebugCanvas* canvas) {
    // Resolved through Debug_GetCanvas, so without a test canvas this returns the engine's canvas
    // rather than null.
    DebugCanvas* previous = Debug_GetCanvas();
    sCanvas = canvas;
    return previous;
}

void Debug_Begin() {
    // No dashboard is active at the start.
    sActiveDashboard = nullptr;
    Resource_SetDashboardHook(CreateResourceDashboard);
    Render_SetDashboardHook(CreateRenderDashboard);
}

void Debug_End() {
    Resource_SetDashboardHook(nullptr);
    Render_SetDashboardHook(nullptr);
    sActiveDashboard = nullptr;
    // Taken out of the list before deletion, so that a destructor that asks the
    // layer about dashboards sees only live ones.
    while (sDashboards.count > 0) {
        DebugDashboard* dashboard = sDashboards[sDashboards.count - 1];
        --sDashboards.count;
        delete dashboard;
    }
    sDashboards.clear();
}

void Debug_AddAndPassOwnershipOfDashboard(DebugDashboard* dashboard) {
    if (!dashboard) {
        Kernel_Log("debug: cannot add a null dashboard");
        return;
    }
    // Without this return the loop below would find the dashboard as its own predecessor of the
    // same type and delete it.
    if (sDashboards.indexOf(dashboard) >= 0) return;  // already owned by the list
    DebugDashboardType type = dashboard->getType();
    // For example, with [A1, B2, C1] and a new D1: C1 fills slot 0 and is removed next, B2 fills
    // slot 0 and stays, and the list ends as [B2, D1].
    for (int i = 0; i < sDashboards.count;) {
        DebugDashboard* old = sDashboards[i];
        if (old->getType() != type) {
            ++i;
            continue;
        }
        // The last element fills the gap and is examined in turn.
        sDashboards[i] = sDashboards[sDashboards.count - 1];
        --sDashboards.count;
        // The old dashboard is notified while it still exists, and the active pointer is cleared
        // before the delete so it never dangles.
        if (old == sActiveDashboard) {
            old->notifyWillDeactivate();
            sActiveDashboard = nullptr;
        }
        delete old;
    }
    sDashboards.append(dashboard);
}

int Debug_GetNumDashboards() { return sDashboards.count; }

DebugDashboard* Debug_GetDashboardAt(int index) {
    if (index < 0 || index >= sDashboards.count) return nullptr;
    return sDashboards[index];
}

int Debug_GetDashboardIndex(const DebugDashboard* dashboard) {
    for (int i = 0; i < sDashboards.count; ++i)
        if (sDashboards[i] == dashboard) return i;
    return -1;
}

DebugDashboard* Debug_GetDashboardByType(DebugDashboardType type) {
    for (int i = 0; i < sDashboards.count; ++i)
        if (sDashboards[i]->getType() == type) return sDashboards[i];
    return nullptr;
}

DebugDashboard* Debug_GetActiveDashboard() { return sActiveDashboard; }

void Debug_SetActiveDashboard(DebugDashboard* dashboard) {
    if (dashboard == sActiveDashboard) return;
    // Null skips the registration test, since it means closing.
    if (dashboard && sDashboards.indexOf(dashboard) < 0) {
        Kernel_Log("debug: cannot activate a dashboard that is not registered");
        return;
    }
    // The old dashboard hears of the change before the active pointer moves; the new one hears
    // after it.
    if (sActiveDashboard) sActiveDashboard->notifyWillDeactivate();
    sActiveDashboard = dashboard;
    if (dashboard) dashboard->notifyDidActivate();
}

void Debug_BeginFrame() {
    for (int i = 0; i < sDashboards.count; ++i) sDashboards[i]->beginFrame();
}

void Debug_EndFrame() {
    for (int i = 0; i < sDashboards.count; ++i) sDashboards[i]->endFrame();
}

void Debug_Update(float frameTime) {
    for (int i = 0; i < sDashboards.count; ++i) sDashboards[i]->update(frameTime);
}

void Debug_DrawWorld() {
    if (sActiveDashboard) sActiveDashboard->drawWorld();
}

void Debug_DrawScreen() {
    if (!sActiveDashboard) return;
    DebugCanvas* canvas = Debug_GetCanvas();
    // Inside a scene the dashboard draws into that scene without starting one of its own.
    if (canvas->isSceneCurrent()) {
        sActiveDashboard->drawScreen();
        return;
    }
    // Without a render device no scene begins and nothing is drawn.
    if (!canvas->beginScreenScene()) return;
    sActiveDashboard->drawScreen();
    canvas->endScreenScene();
}

}  // namespace brisvel
