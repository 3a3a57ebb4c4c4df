// The debug layer: a list of dashboards (full-screen pages of diagnostic text
// and graphs) that the layer owns, and at most one active dashboard, which is
// the one drawn and given keys. Every registered dashboard is updated each
// frame, active or not.
//
// A dashboard registered while another of its type is in the list replaces it:
// the old one is deactivated when it is the active one, and deleted.
#pragma once

#include "brisvel/kernel/Types.h"

namespace brisvel {

struct KeyEvent;
struct GamepadEvent;

enum DebugDashboardType {
    kDebugDashboardConsole = 1,
    kDebugDashboardProfiler = 2,
    kDebugDashboardRender = 3,
    kDebugDashboardResource = 4,
    kDebugDashboardMemory = 5,
};

class DebugDashboard {
public:
    explicit DebugDashboard(DebugDashboardType type) : type(type) {}
    virtual ~DebugDashboard() = default;
    DebugDashboard(const DebugDashboard&) = delete;
    DebugDashboard& operator=(const DebugDashboard&) = delete;

    virtual void beginFrame() {}
    virtual void endFrame() {}
    virtual void update(float frameTime) { (void)frameTime; }
    virtual void drawWorld() {}
    virtual void drawScreen() {}
    // True when the dashboard handled the event.
    virtual bool keyDown(const KeyEvent& event) { (void)event; return false; }
    virtual bool keyUp(const KeyEvent& event) { (void)event; return false; }
    virtual bool gamepadButtonDown(const GamepadEvent& event) { (void)event; return false; }
    virtual bool gamepadButtonUp(const GamepadEvent& event) { (void)event; return false; }
    virtual void notifyDidActivate() {}
    virtual void notifyWillDeactivate() {}

    DebugDashboardType getType() const { return type; }

protected:
    DebugDashboardType type;
};

// Begin installs the dashboard hooks of the resource system and the render
// module (Resource_Begin then registers a ResourceDashboard, Render_Begin a
// RenderDashboard); End deletes every dashboard and removes the hooks.
void Debug_Begin();
void Debug_End();

// The list owns the dashboard from now on. Dashboards of the same type already
// in the list are taken out and deleted (the active one is deactivated first);
// the new one is appended. Null is refused; a dashboard already in the list
// stays where it is.
void Debug_AddAndPassOwnershipOfDashboard(DebugDashboard* dashboard);

int Debug_GetNumDashboards();
// Null for an index outside the list.
DebugDashboard* Debug_GetDashboardAt(int index);
// The index in the list, or -1 when the dashboard is not in it.
int Debug_GetDashboardIndex(const DebugDashboard* dashboard);
// The first dashboard of the type, or null.
DebugDashboard* Debug_GetDashboardByType(DebugDashboardType type);

DebugDashboard* Debug_GetActiveDashboard();
// Null closes the active dashboard. A dashboard must be in the list to become
// active (anything else is refused with a log line). A change notifies the old
// one (notifyWillDeactivate) and then the new one (notifyDidActivate).
void Debug_SetActiveDashboard(DebugDashboard* dashboard);

// Per-frame operations, for a host that shows dashboards.
void Debug_BeginFrame();
void Debug_EndFrame();
void Debug_Update(float frameTime);
void Debug_DrawWorld();
// Draws the active dashboard into the current render scene, or, when no scene
// is current, into a scene of its own over the whole render target.
void Debug_DrawScreen();

}  // namespace brisvel
