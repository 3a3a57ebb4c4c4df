// Text in a box (Common::Render::ClippedText) with a font of known metrics on
// a recording device: a text that fits (or is exactly as wide as its box) is
// placed by the justification, unclipped and still; a text too wide is clipped
// to the box and swings between showing its start and its end with 25 units
// of margin; the renderer's clip is clear afterwards. Also the arena title of
// the pop-ups, cut to fit its board.
#include <gtest/gtest.h>

#include <string>

#include "../../brisvel/text/FontTestData.h"
#include "PopUp.h"
#include "SharedRender.h"
#include "brisvel/text/TextForme.h"
#include "brisvel/text/TextRenderer.h"

using namespace brisvel;
using namespace texttest;

namespace {

// Nominal 20: ascent 16, descent -4 (font height 20), line height 24. 'A'
// advances 12 and is 10 wide; 'i' advances 5, 3 wide; 'é' (two bytes) 9, 8.
std::vector<TestSize> Metrics() {
    TestSize s{20, 16, -4, 24, {}};
    s.glyphs = {G(' ', 0, 0, 6), G('.', 3, 3, 4), G('?', 8, 8, 10), G('A', 10, 10, 12), G('i', 3, 10, 5),
                G(0xE9, 8, 10, 9)};
    return {s};
}

class BoxedText : public TextFixture {
protected:
    void SetUp() override {
        TextFixture::SetUp();
        font = Keep(FontFromBytes(BuildFont("boxed", Metrics(), 1)));
        ASSERT_TRUE(font->isLoaded());
    }
    FontResource* font = nullptr;
};

const char* const kText = "AAAAA";  // 4 x 12 + 10 = 58 wide
const float kW = 58.0f;
const float kBoxX = 100.0f, kBoxY = 50.0f, kBoxH = 40.0f;

}  // namespace

TEST_F(BoxedText, TextThatFitsIsPlacedStillAndUnclipped) {
    TextRenderer r(font, 20);
    ASSERT_EQ(r.getStringSize(kText).x, kW);
    const struct {
        const char* what;
        Justification j;
        float boxWidth;
        float startX;    // the line's pen start
        float baseline;  // its baseline
    } cases[] = {
        {"left, top", kJustifyLeft | kJustifyTop, 80, kBoxX, kBoxY + 16},
        {"centre, middle", kJustifyCentre | kJustifyMiddle, 80, kBoxX + 40 - kW / 2, kBoxY + 20 - 10 + 16},
        {"right, bottom", kJustifyRight | kJustifyBottom, 80, kBoxX + 80 - kW, kBoxY + kBoxH - 4},
        {"right (3), bottom (12)", 3 | 12, 80, kBoxX + 80 - kW, kBoxY + kBoxH - 4},
        {"exactly as wide, left", kJustifyLeft, kW, kBoxX, kBoxY + 16},
        {"exactly as wide, centre", kJustifyCentre, kW, kBoxX, kBoxY + 16},
        {"exactly as wide, right", kJustifyRight, kW, kBoxX, kBoxY + 16},
    };
    for (const auto& c : cases)
        for (float time : {0.0f, 0.25f, 0.6f}) {
            SCOPED_TRACE(testing::Message() << c.what << " at time " << time);
            Common::Render::ClippedText(&r, c.j, Rect(kBoxX, kBoxY, c.boxWidth, kBoxH), time, kText);
            ASSERT_EQ(r.getNumQueuedLines(), 1);
            const TextRenderer::CachedLine& line = r.getQueuedLine(0);
            EXPECT_FLOAT_EQ(line.x, c.startX);
            EXPECT_FLOAT_EQ(line.y, c.baseline);
            EXPECT_FALSE(line.clipOn);
            delete r.createForme();
        }
}

TEST_F(BoxedText, TextTooWideIsClippedAndSwingsBetweenItsEnds) {
    TextRenderer r(font, 20);
    const float boxWidth = 40.0f;  // 18 too narrow
    const float startShown = kBoxX + 25.0f;           // the start shows, 25 from the left
    const float endShown = kBoxX + boxWidth - 25.0f;  // the end shows, 25 from the right
    const float centred = kBoxX + boxWidth / 2 - kW / 2;
    const struct {
        Justification j;
        float time;  // sin(2 pi time): 0.25 -> 1, 0.75 -> -1
        float startX;
    } cases[] = {
        {kJustifyLeft, 0.75f, startShown},
        {kJustifyLeft, 0.25f, endShown - kW},
        {kJustifyLeft, 0.0f, kBoxX + 25.0f - (50.0f + 18.0f) * 0.5f},
        {kJustifyCentre, 0.25f, startShown},
        {kJustifyCentre, 0.75f, endShown - kW},
        {kJustifyCentre, 0.0f, centred},
        {kJustifyCentre, 1.0f, centred},
        {kJustifyRight, 0.75f, endShown - kW},
        {kJustifyRight, 0.25f, startShown},
        {3, 0.25f, startShown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "justification " << c.j << " at time " << c.time);
        Common::Render::ClippedText(&r, c.j | kJustifyMiddle, Rect(kBoxX, kBoxY, boxWidth, kBoxH), c.time, kText);
        ASSERT_EQ(r.getNumQueuedLines(), 1);
        const TextRenderer::CachedLine& line = r.getQueuedLine(0);
        EXPECT_NEAR(line.x, c.startX, 1e-3f);
        EXPECT_FLOAT_EQ(line.y, kBoxY + 20 - 10 + 16);
        EXPECT_TRUE(line.clipOn);
        EXPECT_EQ(line.clipLeft, kBoxX);
        EXPECT_EQ(line.clipRight, kBoxX + boxWidth);
        EXPECT_EQ(line.clipNear, kBoxY);
        EXPECT_EQ(line.clipFar, kBoxY + kBoxH);
        // The clip is cleared for whatever the caller draws next.
        r.draw(Vector2(0, 0), "A");
        EXPECT_FALSE(r.getQueuedLine(1).clipOn);
        delete r.createForme();
    }
}

TEST_F(BoxedText, NothingToDrawDrawsNothing) {
    TextRenderer r(font, 20);
    Common::Render::ClippedText(&r, kJustifyCentre, Rect(0, 0, 10, 10), 0.3f, nullptr);
    Common::Render::ClippedText(&r, kJustifyCentre, Rect(0, 0, 10, 10), 0.3f, "");
    Common::Render::ClippedText(nullptr, kJustifyCentre, Rect(0, 0, 10, 10), 0.3f, kText);
    EXPECT_EQ(r.getNumQueuedLines(), 0);
    r.draw(Vector2(0, 0), "A");
    EXPECT_FALSE(r.getQueuedLine(0).clipOn);
    delete r.createForme();
}

TEST_F(BoxedText, ArenaTitlesAreCutToFitTheirBoard) {
    TextRenderer r(font, 20);
    char out[Common::PopUp::kTitleSize];
    const struct {
        const char* what;
        std::string title;
        float maxWidth;
        std::string shown;
    } cases[] = {
        {"fits", "AAAAA", 58, "AAAAA"},
        {"one too many", "AAAAAA", 58, "AAA..."},  // 3 x 12 + 3 x 4 - 1 = 47; four A's give 59
        {"cut to 29 characters first", std::string(50, 'i'), 200, std::string(29, 'i') + "..."},
        {"then one at a time", std::string(50, 'i'), 100, std::string(17, 'i') + "..."},
        {"whole characters only", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 30, "\xC3\xA9\xC3\xA9..."},
        {"nothing fits", "AAAA", 5, "..."},
        {"no title", "", 5, ""},
    };
    for (const auto& c : cases) {
        Common::PopUp::PopUp::FitTitle(&r, c.title.c_str(), c.maxWidth, out, sizeof out);
        EXPECT_EQ(std::string(out), c.shown) << c.what;
        EXPECT_LE(r.getStringSize(out).x, c.maxWidth > 11 ? c.maxWidth : 11.0f) << c.what;
    }
    // A title longer than the buffer is cut, not overrun.
    char small[8];
    Common::PopUp::PopUp::FitTitle(&r, "AAAAAAAAAAAAAAAAAAAAAAAAA", 1000, small, sizeof small);
    EXPECT_STREQ(small, "AAAAAAA");
    Common::PopUp::PopUp::FitTitle(&r, "AAAAAAAAAAAAAAAAAAAAAAAAA", 50, small, sizeof small);
    EXPECT_STREQ(small, "AAA...");
    char tiny[3];
    Common::PopUp::PopUp::FitTitle(&r, "AAAAAA", 5, tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "AA") << "no room for the full stops: cut only";
}
