/*
 * Keeps the most recent values of one quantity in a heap array of capacity floats, oldest first,
 * and draws them as a line strip. addValue appends until the array is full and then shifts
 * everything one slot left, widening minimum and maximum as it goes. resetRange recomputes the
 * range from the held values. draw maps that range onto the rectangle and right-aligns the curve,
 * so the newest value sits at the right edge.
 */
#include "brisvel/debug/DebugGraph.h"

#include <cmath>
#include <cstring>

#include "brisvel/debug/DebugCanvas.h"
#include "brisvel/util/String.h"

namespace brisvel {

DebugGraph::DebugGraph(const char* title_, int capacity_, Color32 color_, Color32 backgroundColor_)
    : values(nullptr),
      count(0),
      capacity(capacity_ > 0 ? capacity_ : 0),
      minimum(0.0f),
      maximum(0.0f),
      color(color_),
      backgroundColor(backgroundColor_) {
    // Capacity 0 leaves values null; addValue returns early, so count stays 0.
    if (capacity > 0) values = new float[size_t(capacity)];
    setTitle(title_);
}

DebugGraph::~DebugGraph() { delete[] values; }

void DebugGraph::setTitle(const char* title_) { String_Copy(title, title_ ? title_ : "", sizeof(title)); }

void DebugGraph::addValue(float value) {
    if (capacity == 0) return;
    if (count == 0) {
        minimum = value;
        maximum = value;
    } else {
        if (value < minimum) minimum = value;
        if (value > maximum) maximum = value;
    }
    if (count == capacity) {
        // When full, the oldest value is dropped by moving capacity - 1 floats down one slot.
        std::memmove(values, values + 1, sizeof(float) * size_t(capacity - 1));
        values[capacity - 1] = value;
    } else {
        values[count++] = value;
    }
}

void DebugGraph::resetRange() {
    if (count == 0) return;
    minimum = maximum = values[0];
    for (int i = 1; i < count; ++i) {
        if (values[i] < minimum) minimum = values[i];
        if (values[i] > maximum) maximum = values[i];
    }
}

void DebugGraph::draw(float x, float y, float width, float height) {
    if (count < 2) return;
    DebugCanvas* canvas = Debug_GetCanvas();

    canvas->drawFlatQuad(x, y, width, height, backgroundColor);

    // The labels are drawn when their renderer goes away, after the curve.
    DebugText* text = canvas->createText(canvas->getDefaultFont(), 20.0f);
    if (text) {
        if (title[0]) text->drawJustified(x + width / 2, y, 9, title);
        printNumberNicely(minimum, text, x - 5, y + height, 10);
        printNumberNicely(maximum, text, x - 5, y, 2);
    }

    float range = maximum - minimum;
    // A floor of 1 avoids dividing by zero on a flat curve; a range of 0.2 then uses only the
    // bottom fifth of the height.
    if (range < 1.0f) range = 1.0f;
    float step = width / float(capacity);
    // Right-aligned: with capacity 120 and 30 values, the curve starts 90 steps in.
    float left = x + float(capacity - count) * step;
    float* points = new float[size_t(count) * 2];
    for (int i = 0; i < count; ++i) {
        points[i * 2] = left + float(i) * step;
        // Screen y grows downward, so the minimum lands on the bottom edge and the maximum on the
        // top.
        points[i * 2 + 1] = y + height - (values[i] - minimum) * height / range;
    }
    canvas->drawLineStrip(points, count, color);
    delete[] points;

    delete text;
}

void printNumberNicely(float value, DebugText* text, float x, float y, int justification) {
    if (!text) return;
    float magnitude = std::fabs(value);
    // The tests are strict: exactly 1000 prints as 1000.0, not 1.0K.
    if (magnitude > 1000000.0f)
        text->drawJustifiedf(x, y, justification, "%0.1fM", double(value / 1000000.0f));
    else if (magnitude > 1000.0f)
        text->drawJustifiedf(x, y, justification, "%0.1fK", double(value / 1000.0f));
    else if (magnitude > 10.0f)
        text->drawJustifiedf(x, y, justification, "%0.1f", double(value));
    else
        text->drawJustifiedf(x, y, justification, "%0.3f", double(value));
}

}  // namespace brisvel
