// The diagnostic pages of the debug layer: memory (allocations and bytes in
// use), render (the last frame's statistics), resource (loaded resources by
// type) and profiler (an empty page). The render module and the resource system
// register theirs when they start:
//     Debug_AddAndPassOwnershipOfDashboard(new RenderDashboard());
#pragma once

#include "brisvel/debug/Debug.h"
#include "brisvel/debug/DebugGraph.h"

namespace brisvel {

class MemoryDashboard : public DebugDashboard {
public:
    enum { kGraphCapacity = 240 };
    MemoryDashboard();

    // Adds the allocation count and the kilobytes in use to the two graphs.
    void update(float frameTime) override;
    void drawScreen() override;
    void notifyDidActivate() override;

    DebugGraph* getGraph(int index) { return index == 0 ? &allocations : &bytesInUse; }

private:
    DebugGraph allocations;  // "# allocations"
    DebugGraph bytesInUse;   // "mem in use (KB)"
};

class RenderDashboard : public DebugDashboard {
public:
    enum { kGraphCapacity = 120, kNumGraphs = 4 };
    RenderDashboard();

    // Adds the last frame's shader swaps, draws, triangles and vertices.
    void update(float frameTime) override;
    void drawScreen() override;
    void notifyDidActivate() override;

    // 0 shaders, 1 draws, 2 triangles, 3 vertices.
    DebugGraph* getGraph(int index) { return &graphs[index]; }

private:
    DebugGraph graphs[kNumGraphs];
};

class ResourceDashboard : public DebugDashboard {
public:
    ResourceDashboard() : DebugDashboard(kDebugDashboardResource) {}
    void drawScreen() override;
};

class ProfilerDashboard : public DebugDashboard {
public:
    ProfilerDashboard() : DebugDashboard(kDebugDashboardProfiler) {}
};

// A scope marker for profiling; it records nothing.
class ProfilerBlock {
public:
    ProfilerBlock(const char* name, const char* detail, int number) {
        (void)name;
        (void)detail;
        (void)number;
    }
    ~ProfilerBlock() {}
};

}  // namespace brisvel
