// A scrolling graph of the last values of some quantity: a fixed number of
// values, the oldest dropped when a new one arrives at a full graph, drawn as a
// line over a background with its title and its range as labels.
#pragma once

#include "brisvel/kernel/Types.h"

namespace brisvel {

class DebugText;

class DebugGraph {
public:
    // A capacity below 0 counts as 0; a graph of capacity 0 keeps no values.
    DebugGraph(const char* title, int capacity, Color32 color, Color32 backgroundColor);
    ~DebugGraph();
    DebugGraph(const DebugGraph&) = delete;
    DebugGraph& operator=(const DebugGraph&) = delete;

    void clear() { count = 0; }
    void setColor(Color32 c) { color = c; }
    void setBackgroundColor(Color32 c) { backgroundColor = c; }
    // Cut to 31 characters; null is the empty title.
    void setTitle(const char* title);

    // The range widens to take the value in; it never narrows by itself, even
    // when the values that set it scroll out (resetRange narrows it).
    void addValue(float value);
    // The range of the values held; nothing changes for an empty graph.
    void resetRange();
    // Background, labels and curve in the rectangle; nothing with fewer than two
    // values. Draws into the current render scene.
    void draw(float x, float y, float width, float height);

    int getNumValues() const { return count; }
    int getCapacity() const { return capacity; }
    // Oldest first.
    float getValueAt(int index) const { return values[index]; }
    float getMin() const { return minimum; }
    float getMax() const { return maximum; }
    Color32 getColor() const { return color; }
    Color32 getBackgroundColor() const { return backgroundColor; }
    const char* getTitle() const { return title; }

private:
    float* values;
    int count;
    int capacity;
    float minimum;
    float maximum;
    Color32 color;
    Color32 backgroundColor;
    char title[32];
};

// Draws a value in a short form: above a million as "2.5M", above a thousand as
// "1.5K", above ten with one decimal, else with three.
void printNumberNicely(float value, DebugText* text, float x, float y, int justification);

}  // namespace brisvel
