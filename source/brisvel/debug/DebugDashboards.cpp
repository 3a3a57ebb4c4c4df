/*
 * Feeds engine statistics into on-screen debug pages. The memory and render pages sample their
 * numbers into scrolling DebugGraphs on each update. When drawn, they print the current figures as
 * text above the graphs. notifyDidActivate recomputes each graph's range from the values it still
 * holds, because addValue only ever widens that range. The resource page keeps no state and walks
 * the resource database on every draw, summing memory per type. Each drawScreen lays out for a
 * 720-line screen scaled by ScreenScale, and deletes its DebugText only after the graphs are
 * drawn.
 */
#include "brisvel/debug/DebugDashboards.h"

#include "brisvel/debug/DebugCanvas.h"
#include "brisvel/memory/Memory.h"
#include "brisvel/render/Render.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/resource/ResourceDatabase.h"

namespace brisvel {

namespace {

// Shared by every graph on these pages; each graph supplies its own line colour.
const Color32 kGraphBackground = 0x40000000u;

// The pages are laid out for a 720-line target and scaled to the real one.
float ScreenScale(DebugCanvas* canvas) { return float(canvas->getTargetHeight()) / 720.0f; }

}  // namespace

// ---------------------------------------------------------------------------
// Memory

MemoryDashboard::MemoryDashboard()
    : DebugDashboard(kDebugDashboardMemory),
      allocations("# allocations", kGraphCapacity, 0xFF00FF00u, kGraphBackground),
      bytesInUse("mem in use (KB)", kGraphCapacity, 0xFFFF0000u, kGraphBackground) {}

// The frame time is ignored and each call adds one sample, so a graph's horizontal axis counts
// update calls, not seconds.
void MemoryDashboard::update(float) {
    const MemoryStats* stats = Memory_GetStats();
    allocations.addValue(float(stats->allocationCount));
    // Kept in kilobytes: 3,145,728 bytes in use adds 3072.0.
    bytesInUse.addValue(float(stats->bytesInUse) / 1024.0f);
}

void MemoryDashboard::drawScreen() {
    DebugCanvas* canvas = Debug_GetCanvas();
    // With a 1080-line target s is 1.5; a target height of 0 gives 0 and collapses every scaled
    // size.
    float s = ScreenScale(canvas);
    // createText can give null when there is no font; the text is then skipped but the graphs
    // below are still drawn.
    DebugText* text = canvas->createText(canvas->getDefaultFont(), 20.0f * s);
    if (text) {
        const MemoryStats* stats = Memory_GetStats();
        text->drawf(10.0f, 10.0f, "%d allocations", int(stats->allocationCount));
        // Integer division truncates, so 1,500 bytes shows as 1 KB.
        text->drawf(10.0f, 10.0f + text->getLineHeight(), "%d / %d KB allocated", int(stats->bytesInUse / 1024),
                    int(stats->bytesAvailable / 1024));
    }
    // Only the first graph's x is left unscaled: at s = 1.5 the graphs start at x 50 and 460, each
    // 360 wide and 300 high from y 750.
    allocations.draw(50.0f, 500.0f * s, 240.0f * s, 200.0f * s);
    bytesInUse.draw(240.0f * s + 100.0f, 500.0f * s, 240.0f * s, 200.0f * s);
    delete text;
}

// Drops extremes left by samples that have since scrolled out of the graphs.
void MemoryDashboard::notifyDidActivate() {
    allocations.resetRange();
    bytesInUse.resetRange();
}

// ---------------------------------------------------------------------------
// Render

RenderDashboard::RenderDashboard()
    : DebugDashboard(kDebugDashboardRender),
      graphs{{"# Shaders", kGraphCapacity, 0xFFFF0000u, kGraphBackground},
             {"# Draws", kGraphCapacity, 0xFF00FF00u, kGraphBackground},
             {"# Tris", kGraphCapacity, 0xFF0000FFu, kGraphBackground},
             {"# Verts", kGraphCapacity, 0xFFFFFF00u, kGraphBackground}} {}

void RenderDashboard::update(float) {
    const RenderStats* stats = Debug_GetCanvas()->getLastFrameStats();
    // With no stats nothing is added, so a missing frame leaves no zero dip in the graphs.
    if (!stats) return;
    graphs[0].addValue(float(stats->shaderChanges));
    graphs[1].addValue(float(stats->drawCalls));
    graphs[2].addValue(float(stats->triangles));
    graphs[3].addValue(float(stats->vertices));
}

void RenderDashboard::drawScreen() {
    DebugCanvas* canvas = Debug_GetCanvas();
    float s = ScreenScale(canvas);
    const RenderStats* stats = canvas->getLastFrameStats();
    DebugText* text = canvas->createText(canvas->getDefaultFont(), 20.0f * s);
    // The text needs both a renderer and stats; the graphs are drawn either way.
    if (text && stats) {
        float lineHeight = text->getLineHeight();
        float y = 10.0f;
        text->drawf(10.0f, y, "%d RT swaps", int(stats->renderTargetChanges));
        text->drawf(10.0f, y += lineHeight, "%d shader swaps", int(stats->shaderChanges));
        text->drawf(10.0f, y += lineHeight, "%d scenes", int(stats->scenesDrawn));
        text->drawf(10.0f, y += lineHeight, "%d draws", int(stats->drawCalls));
        text->drawf(10.0f, y += lineHeight, "%d tris", int(stats->triangles));
        text->drawf(10.0f, y += lineHeight, "%d verts", int(stats->vertices));
        // Three light maxima, then three overflow flags in the same point, spot, directional
        // order.
        text->drawf(10.0f, y += lineHeight, "%d/%d/%d lights (overflow? %d/%d/%d)", int(stats->maxPointLights),
                    int(stats->maxSpotLights), int(stats->maxDirectionalLights), int(stats->tooManyPointLights),
                    int(stats->tooManySpotLights), int(stats->tooManyDirectionalLights));
        // A second column starts back at the top, 400 scaled units across.
        y = 10.0f;
        // At most 16 counts, ending at the first zero entry, so non-zero counts after a zero slot
        // are not listed.
        for (int i = 0; i < 16 && stats->textureChanges[i] != 0; ++i, y += lineHeight)
            text->drawf(400.0f * s, y, "%d texture swaps", int(stats->textureChanges[i]));
    }
    // Graph i starts at (50 + 300 i) * s; at s = 1 the four graphs span x 50 to 1190.
    for (int i = 0; i < kNumGraphs; ++i) graphs[i].draw((50.0f + 300.0f * float(i)) * s, 500.0f * s, 240.0f * s, 200.0f * s);
    delete text;
}

void RenderDashboard::notifyDidActivate() {
    for (DebugGraph& graph : graphs) graph.resetRange();
}

// ---------------------------------------------------------------------------
// Resources

void ResourceDashboard::drawScreen() {
    ResourceDatabase* database = Resource_GetDatabase();
    // Without a database nothing is drawn, not even an empty summary.
    if (!database) return;

    int numResources = 0, numTopLevel = 0;
    double total[2] = {0.0, 0.0};
    int typeCount[kResourceMaxTypes] = {};
    double typeTotal[kResourceMaxTypes][2] = {};
    unsigned used = database->getNumUsedEntries();
    // Slot 0 is never read; the walk covers slots 1 to used - 1.
    for (unsigned i = 1; i < used; ++i) {
        const ResourceEntry* entry = database->getEntry(i);
        // Empty slots and entries without a resource are neither counted nor summed.
        if (!entry || !entry->resource) continue;
        const Resource* resource = entry->resource;
        double main = resource->getMemoryUsage(kMemoryRegionMain);
        double video = resource->getMemoryUsage(kMemoryRegionVideo);
        ++numResources;
        // An owner id of 0 marks a top-level resource.
        if (entry->ownerId == 0) ++numTopLevel;
        total[0] += main;
        total[1] += video;
        // Ids carry 8 bits of type; only the registrable types have a bucket.
        unsigned type = unsigned(resource->getType());
        // Types at or above kResourceMaxTypes still add to the totals, so the per-type lines can
        // sum to less than the header line.
        if (type < kResourceMaxTypes) {
            ++typeCount[type];
            typeTotal[type][0] += main;
            typeTotal[type][1] += video;
        }
    }

    DebugCanvas* canvas = Debug_GetCanvas();
    // A fixed 16-unit height, not scaled by ScreenScale like the other pages.
    DebugText* text = canvas->createText(canvas->getDefaultFont(), 16.0f);
    if (!text) return;
    // MB here is 2^20 bytes, so 524,288 bytes prints as 0.500.
    const double mb = 1048576.0;
    float lineHeight = text->getLineHeight();
    float y = 10.0f;
    text->drawf(10.0f, y, "%d resources (%d top level), total size: %0.3f / %0.3f MB", numResources, numTopLevel,
                total[0] / mb, total[1] / mb);
    for (unsigned type = 0; type < kResourceMaxTypes; ++type) {
        // Only types holding at least one resource get a line, in ascending type order.
        if (typeCount[type] == 0) continue;
        y += lineHeight;
        text->drawf(10.0f, y, "%2d: %d resources, %0.3f / %0.3f MB", int(type), typeCount[type],
                    typeTotal[type][0] / mb, typeTotal[type][1] / mb);
    }
    delete text;
}

}  // namespace brisvel
