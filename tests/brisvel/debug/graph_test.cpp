// Graphs: values scrolling through a fixed capacity, the range, the labels and
// the curve's points; the memory, render and resource pages.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "RecordingCanvas.h"
#include "brisvel/debug/DebugDashboards.h"
#include "brisvel/debug/DebugGraph.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/memory/Memory.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/resource/ResourceDatabase.h"
#include "brisvel/resource/ResourceTestData.h"

using namespace brisvel;
using namespace debugtest;

namespace {

// Lists of strings compare against the canvas's recorded events and text in order.
typedef std::vector<std::string> Strings;

// Values are copied oldest first: index 0 is the oldest value still held.
std::vector<float> Values(const DebugGraph& g) {
    std::vector<float> v;
    for (int i = 0; i < g.getNumValues(); ++i) v.push_back(g.getValueAt(i));
    return v;
}

// Debug starts after Kernel and ends before it, in reverse order.
class Graphs : public testing::Test {
protected:
    void SetUp() override {
        Kernel_Begin(KernelConfig());
        Debug_Begin();
    }
    void TearDown() override {
        Debug_End();
        Kernel_End();
    }
};

}  // namespace

TEST_F(Graphs, ValuesScrollAndTheRangeOnlyWidensUntilReset) {
    // With capacity 3, adding 1, 5, 2, 0 pushes out the 1, leaving {5, 2, 0}. resetRange over
    // those values keeps min 0 and max 5.
    DebugGraph g("g", 3, 0xFF00FF00u, 0x40000000u);
    for (float v : {1.0f, 5.0f, 2.0f, 0.0f}) g.addValue(v);
    EXPECT_EQ(Values(g), (std::vector<float>{5, 2, 0}));
    EXPECT_EQ(g.getMin(), 0.0f);
    EXPECT_EQ(g.getMax(), 5.0f);
    g.resetRange();
    EXPECT_EQ(g.getMin(), 0.0f);
    EXPECT_EQ(g.getMax(), 5.0f);

    // Three 4s push out 5, 2 and 0. The range keeps 0..5 until resetRange recomputes it from the
    // held values as 4..4.
    for (int i = 0; i < 3; ++i) g.addValue(4.0f);
    EXPECT_EQ(Values(g), (std::vector<float>{4, 4, 4}));
    EXPECT_EQ(g.getMin(), 0.0f);  // the values that set it have scrolled out
    EXPECT_EQ(g.getMax(), 5.0f);
    g.resetRange();
    EXPECT_EQ(g.getMin(), 4.0f);
    EXPECT_EQ(g.getMax(), 4.0f);

    // A long run keeps the newest values in order.
    DebugGraph h("h", 120, 0, 0);
    // Of 1000 values with capacity 120, the oldest kept is 1000 - 120 = 880. Min stays 0 because
    // the range only widens between resets.
    for (int i = 0; i < 1000; ++i) h.addValue(float(i));
    ASSERT_EQ(h.getNumValues(), 120);
    EXPECT_EQ(h.getValueAt(0), 880.0f);
    EXPECT_EQ(h.getValueAt(119), 999.0f);
    EXPECT_EQ(h.getMin(), 0.0f);

    // After clear the next value sets the range again.
    h.clear();
    // With no values held, resetRange leaves the old range. The next addValue then sets both ends,
    // here to -3.
    h.resetRange();  // nothing held: unchanged
    EXPECT_EQ(h.getMin(), 0.0f);
    h.addValue(-3.0f);
    EXPECT_EQ(h.getMin(), -3.0f);
    EXPECT_EQ(h.getMax(), -3.0f);

    // A graph without room keeps nothing.
    DebugGraph empty("e", 0, 0, 0);
    empty.addValue(1.0f);
    DebugGraph negative("n", -5, 0, 0);
    negative.addValue(1.0f);
    EXPECT_EQ(empty.getNumValues() + negative.getNumValues(), 0);
}

TEST_F(Graphs, TitleIsCutTo31Characters) {
    // A 40-character title is cut to 31 characters. A null title becomes the empty string.
    DebugGraph g(std::string(40, 't').c_str(), 2, 0, 0);
    EXPECT_EQ(std::strlen(g.getTitle()), 31u);
    g.setTitle(nullptr);
    EXPECT_STREQ(g.getTitle(), "");
    g.setTitle("mem");
    EXPECT_STREQ(g.getTitle(), "mem");
}

TEST_F(Graphs, DrawingPlacesBackgroundLabelsAndCurve) {
    RecordingCanvas canvas;
    DebugGraph g("# Draws", 4, 0xFF00FF00u, 0x40000000u);
    g.addValue(10.0f);
    // A single value is not enough for a curve, so nothing at all reaches the canvas, not even the
    // background.
    g.draw(100, 200, 80, 50);
    EXPECT_TRUE(canvas.events.empty()) << "one value draws nothing";

    g.addValue(30.0f);
    g.addValue(20.0f);
    g.draw(100, 200, 80, 50);
    // The expected order is background quad, title, min label, max label, curve strip, then a
    // flush.
    EXPECT_EQ(canvas.events, (Strings{"quad", "text # Draws", "text 10.000", "text 30.0", "strip", "flush"}));
    ASSERT_EQ(canvas.quads.size(), 1u);
    EXPECT_EQ(canvas.quads[0].x, 100.0f);
    EXPECT_EQ(canvas.quads[0].y, 200.0f);
    EXPECT_EQ(canvas.quads[0].w, 80.0f);
    EXPECT_EQ(canvas.quads[0].h, 50.0f);
    EXPECT_EQ(canvas.quads[0].color, 0x40000000u);
    // Title centred above the box, minimum at its lower left, maximum at its
    // upper left, at height 20.
    ASSERT_EQ(canvas.texts.size(), 3u);
    // The title is at 100 + 80 / 2 = 140 on the box's top edge. The min label is 5 left of the box
    // at its bottom edge, 200 + 50 = 250.
    EXPECT_EQ(canvas.texts[0].x, 140.0f);
    EXPECT_EQ(canvas.texts[0].y, 200.0f);
    EXPECT_EQ(canvas.texts[0].justification, 9);
    EXPECT_EQ(canvas.texts[1].x, 95.0f);
    EXPECT_EQ(canvas.texts[1].y, 250.0f);
    EXPECT_EQ(canvas.texts[1].justification, 10);
    EXPECT_EQ(canvas.texts[2].y, 200.0f);
    EXPECT_EQ(canvas.texts[2].justification, 2);
    for (const DrawnText& t : canvas.texts) EXPECT_EQ(t.height, 20.0f);
    // Three of four slots: the curve starts one step in; range 20.
    ASSERT_EQ(canvas.strips.size(), 1u);
    EXPECT_EQ(canvas.strips[0].color, 0xFF00FF00u);
    // The x step is 80 / 4 = 20, and the first of three values sits one step in, at 120. y is 250
    // - (v - 10) / 20 x 50, so 10 maps to 250, 30 to 200 and 20 to 225.
    EXPECT_EQ(canvas.strips[0].xy, (std::vector<float>{120, 250, 140, 200, 160, 225}));

    // Full: the curve spans the width, the newest value one step left of the
    // right edge; a range below 1 counts as 1.
    canvas.reset();
    // With capacity 2, the 7.0 scrolls out. resetRange then gives 7.25..7.5, a range of 0.25 that
    // counts as 1. So 7.5 maps to 10 - 0.25 x 10 = 7.5 and 7.25 to 10, and the step of 100 / 2 =
    // 50 puts the newest value at x = 50.
    DebugGraph flat("", 2, 0xFFFF0000u, 0);
    flat.addValue(7.0f);
    flat.addValue(7.5f);
    flat.addValue(7.25f);
    flat.resetRange();
    flat.draw(0, 0, 100, 10);
    EXPECT_EQ(canvas.textStrings(), (Strings{"7.250", "7.500"}));  // no title
    EXPECT_EQ(canvas.strips[0].xy, (std::vector<float>{0, 7.5f, 50, 10}));

    // Without a font the graph still draws, without labels.
    canvas.reset();
    canvas.font = nullptr;
    flat.draw(0, 0, 100, 10);
    // With a null font the labels and the flush are both missing. Only the background and the
    // strip are recorded.
    EXPECT_EQ(canvas.events, (Strings{"quad", "strip"}));
}

TEST_F(Graphs, NumbersArePrintedShort) {
    RecordingCanvas canvas;
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {{1500.0f, "1.5K"}, {2500000.0f, "2.5M"}, {10.0f, "10.000"}, {-12.0f, "-12.0"},
                          {1000.0f, "1000.0"}, {1000001.0f, "1.0M"}, {-0.25f, "-0.250"}, {-4500.0f, "-4.5K"}};
    DebugText* text = canvas.createText(canvas.font, 20.0f);
    // Every case shares one text object and justification 6, and the passed justification must
    // reach each recorded text. The call with a null text must record nothing, which the size
    // check below confirms.
    for (const Case& c : cases) printNumberNicely(c.value, text, 1, 2, 6);
    printNumberNicely(1.0f, nullptr, 0, 0, 0);
    delete text;
    ASSERT_EQ(canvas.texts.size(), sizeof(cases) / sizeof(cases[0]));
    for (size_t i = 0; i < canvas.texts.size(); ++i) {
        EXPECT_EQ(canvas.texts[i].text, cases[i].text);
        EXPECT_EQ(canvas.texts[i].justification, 6);
    }
}

TEST_F(Graphs, MemoryDashboardFollowsTheAllocator) {
    RecordingCanvas canvas;
    MemoryDashboard* page = new MemoryDashboard();
    // The page is handed to the debug system, and the test never deletes it.
    Debug_AddAndPassOwnershipOfDashboard(page);
    EXPECT_EQ(page->getType(), kDebugDashboardMemory);
    EXPECT_STREQ(page->getGraph(0)->getTitle(), "# allocations");
    // Graph 0 counts allocations and holds 240 values. Graph 1 shows memory in use in KB.
    EXPECT_EQ(page->getGraph(0)->getCapacity(), 240);
    EXPECT_EQ(page->getGraph(0)->getColor(), 0xFF00FF00u);
    EXPECT_STREQ(page->getGraph(1)->getTitle(), "mem in use (KB)");
    EXPECT_EQ(page->getGraph(1)->getColor(), 0xFFFF0000u);

    Debug_Update(0.016f);
    std::vector<void*> blocks;
    blocks.reserve(10);
    size_t before = Memory_GetStats()->allocationCount;
    for (int i = 0; i < 10; ++i) blocks.push_back(Memory_Alloc(64 * 1024, __FILE__, __LINE__));
    // Each Debug_Update adds one value per graph. After two updates the second value reflects the
    // ten 64 KB blocks: the count rises by 10 and the KB by at least 640.
    Debug_Update(0.016f);
    DebugGraph* count = page->getGraph(0);
    DebugGraph* kb = page->getGraph(1);
    ASSERT_EQ(count->getNumValues(), 2);
    EXPECT_EQ(count->getValueAt(1), float(before + 10));
    EXPECT_GE(kb->getValueAt(1) - kb->getValueAt(0), 640.0f);
    for (void* p : blocks) Memory_Free(p);
    Debug_Update(0.016f);
    EXPECT_EQ(count->getValueAt(2), float(before));
    EXPECT_EQ(count->getMax(), float(before + 10));
    // 240 further updates push the peak out of the 240-value window. The max still stays at the
    // peak until activation recomputes the range.
    for (int i = 0; i < 240; ++i) Debug_Update(0.016f);  // the peak scrolls out
    EXPECT_EQ(count->getMax(), float(before + 10));
    Debug_SetActiveDashboard(page);  // activation narrows the ranges
    EXPECT_LT(count->getMax(), float(before + 10));

    // The page at 1.5 times the 720-line layout.
    canvas.height = 1080;
    Debug_DrawScreen();
    ASSERT_GE(canvas.texts.size(), 2u);
    // The counts move while the test records them: read them back loosely.
    int allocs = -1, used = -1, reserved = -1;
    // sscanf returns how many fields it parsed. One field for the count line and two for the used
    // / reserved line prove each line's format.
    EXPECT_EQ(std::sscanf(canvas.texts[0].text.c_str(), "%d allocations", &allocs), 1);
    EXPECT_EQ(std::sscanf(canvas.texts[1].text.c_str(), "%d / %d KB allocated", &used, &reserved), 2);
    EXPECT_NEAR(allocs, double(before), 50.0);
    EXPECT_NEAR(used, double(Memory_GetStats()->bytesInUse / 1024), 16.0);
    EXPECT_GE(reserved, used);
    EXPECT_EQ(canvas.texts[0].height, 30.0f);
    EXPECT_EQ(canvas.texts[1].y, 10.0f + 37.5f);
    ASSERT_EQ(canvas.quads.size(), 2u);
    EXPECT_EQ(canvas.quads[0].x, 50.0f);
    EXPECT_EQ(canvas.quads[0].y, 750.0f);
    EXPECT_EQ(canvas.quads[0].w, 360.0f);
    EXPECT_EQ(canvas.quads[0].h, 300.0f);
    EXPECT_EQ(canvas.quads[1].x, 460.0f);
    EXPECT_EQ(canvas.strips[1].color, 0xFFFF0000u);
}

TEST_F(Graphs, RenderDashboardShowsTheLastFrame) {
    RecordingCanvas canvas;
    RenderDashboard* page = new RenderDashboard();
    Debug_AddAndPassOwnershipOfDashboard(page);
    const char* titles[] = {"# Shaders", "# Draws", "# Tris", "# Verts"};
    const Color32 colors[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(page->getGraph(i)->getTitle(), titles[i]);
        EXPECT_EQ(page->getGraph(i)->getColor(), colors[i]);
        EXPECT_EQ(page->getGraph(i)->getCapacity(), 120);
        EXPECT_EQ(page->getGraph(i)->getBackgroundColor(), 0x40000000u);
    }

    RenderStats& s = canvas.stats;
    // Only textureChanges[0] and [1] are expected on screen, because [2] is zero and [3] comes
    // after it.
    s.renderTargetChanges = 2;
    s.shaderChanges = 5;
    s.textureChanges[0] = 7;
    s.textureChanges[1] = 3;
    s.textureChanges[3] = 9;  // after a zero: not shown
    s.scenesDrawn = 2;
    s.drawCalls = 40;
    s.triangles = 800;
    s.vertices = 1600;
    s.maxPointLights = 1;
    s.maxSpotLights = 2;
    s.maxDirectionalLights = 3;
    s.tooManySpotLights = 1;
    // 130 updates into 120 slots keep i = 10 .. 129, so the draw graph runs from 40 + 10 = 50 to
    // 40 + 129 = 169.
    for (int i = 0; i < 130; ++i) {
        s.drawCalls = 40 + u32(i);
        Debug_Update(0.016f);
    }
    EXPECT_EQ(page->getGraph(0)->getValueAt(119), 5.0f);
    EXPECT_EQ(page->getGraph(1)->getValueAt(0), 50.0f);
    EXPECT_EQ(page->getGraph(1)->getValueAt(119), 169.0f);
    EXPECT_EQ(page->getGraph(2)->getValueAt(119), 800.0f);
    EXPECT_EQ(page->getGraph(3)->getValueAt(119), 1600.0f);

    Debug_SetActiveDashboard(page);
    // Activation narrows graph 1's min to 50, its oldest held value.
    EXPECT_EQ(page->getGraph(1)->getMin(), 50.0f);
    Debug_DrawScreen();
    Strings expected = {"2 RT swaps",  "5 shader swaps",  "2 scenes", "169 draws", "800 tris", "1600 verts",
                        "1/2/3 lights (overflow? 0/1/0)", "7 texture swaps", "3 texture swaps"};
    Strings texts = canvas.textStrings();
    ASSERT_GE(texts.size(), expected.size());
    EXPECT_EQ(Strings(texts.begin(), texts.begin() + long(expected.size())), expected);
    // The lines step down 25 from y = 10. The two texture lines form a second column at x = 400,
    // and its second row sits at 35.
    EXPECT_EQ(canvas.texts[6].y, 10.0f + 6 * 25.0f);
    EXPECT_EQ(canvas.texts[7].x, 400.0f);
    EXPECT_EQ(canvas.texts[8].y, 35.0f);
    ASSERT_EQ(canvas.quads.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // The four graphs sit in a row at y = 500, 300 apart, starting at x = 50.
        EXPECT_EQ(canvas.quads[size_t(i)].x, 50.0f + 300.0f * float(i));
        EXPECT_EQ(canvas.quads[size_t(i)].y, 500.0f);
    }

    // Before the first frame there are no statistics: nothing is added.
    canvas.hasStats = false;
    canvas.reset();
    Debug_Update(0.016f);
    Debug_DrawScreen();
    EXPECT_EQ(page->getGraph(0)->getNumValues(), 120);
    EXPECT_EQ(canvas.texts.size(), 12u);  // the graphs' labels only
}

namespace {

// This resource only reports fixed main and video byte counts. Loading it does nothing.
class Plain : public Resource {
public:
    Plain(unsigned id, int mainBytes, int videoBytes) : Resource(id) {
        addMemoryUsage(kMemoryRegionMain, mainBytes);
        addMemoryUsage(kMemoryRegionVideo, videoBytes);
    }
    void loadFromData(Data*) override {}
};

}  // namespace

TEST_F(Graphs, ResourceDashboardCountsByType) {
    RecordingCanvas canvas;
    resourcetest::TocDir root;
    root.files = {"x.tst"};
    // The data folder holds the single file x.tst and is used as the base directory. After
    // Resource_Begin the test expects a resource page to be found by type.
    std::string folder = resourcetest::MakeDataFolder("debugres", root);
    ResourceConfig config;
    std::strcpy(config.baseDirectory, folder.c_str());
    Resource_Begin(config);
    DebugDashboard* page = Debug_GetDashboardByType(kDebugDashboardResource);
    ASSERT_NE(page, nullptr);

    ResourceDatabase* db = Resource_GetDatabase();
    std::vector<Resource*> made;
    const unsigned mb = 1048576;
    made.push_back(new Plain(db->allocDynamicID("t1", 1), int(mb), int(2 * mb)));
    made.push_back(new Plain(db->allocDynamicID("t2", 1), int(mb / 2), 0));
    // This ID is embedded in made[0], which is type 1, and the embedded resource itself has type
    // 12.
    made.push_back(new Plain(db->allocEmbeddedID(made[0]->getID(), "e", 12), 0, int(mb / 4)));
    made.push_back(new Plain(db->allocDynamicID("f", 9), int(mb / 8), 0));
    // The embedded resource's memory counts on its owner. A type beyond the 200 registrable ones counts in the totals only.
    made.push_back(new Plain(db->allocDynamicID("odd", 250), int(mb), 0));

    Debug_SetActiveDashboard(page);
    Debug_DrawScreen();
    // Totals: main is 1 + 0.5 + 0 + 0.125 + 1 = 2.625 MB and video is 2 + 0.25 = 2.25 MB. Type 1
    // carries 1.5 MB main and 2 + 0.25 MB video, because the embedded quarter counts on its owner.
    // Type 12 shows 0 / 0. Type 250 gets no line, and the embedded resource is the one that is not
    // top level.
    EXPECT_EQ(canvas.textStrings(),
              (Strings{"5 resources (4 top level), total size: 2.625 / 2.250 MB", " 1: 2 resources, 1.500 / 2.250 MB",
                       " 9: 1 resources, 0.125 / 0.000 MB", "12: 1 resources, 0.000 / 0.000 MB"}));
    for (size_t i = 0; i < canvas.texts.size(); ++i) {
        EXPECT_EQ(canvas.texts[i].x, 10.0f);
        // The rows are at x = 10, start at y = 10, step down 20, and use height 16.
        EXPECT_EQ(canvas.texts[i].y, 10.0f + 20.0f * float(i));
        EXPECT_EQ(canvas.texts[i].height, 16.0f);
    }
    // Each made resource is released before Resource_End shuts down the resource system.
    for (Resource* r : made) r->release();
    Resource_End();
}
