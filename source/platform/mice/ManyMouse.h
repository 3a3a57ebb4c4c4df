// Several mice read separately: each mouse's motion, buttons and wheel steps
// become device-numbered events in a ring queue that the game polls. The one
// back end reads the kernel's input devices (/dev/input/event*) without
// grabbing them; without permission to read them it finds no mice.
#pragma once

enum ManyMouseEventType {
    MANYMOUSE_EVENT_ABSMOTION = 0,
    MANYMOUSE_EVENT_RELMOTION = 1,
    MANYMOUSE_EVENT_BUTTON = 2,
    MANYMOUSE_EVENT_SCROLL = 3,
    MANYMOUSE_EVENT_DISCONNECT = 4,
    MANYMOUSE_EVENT_MAX
};

struct ManyMouseEvent {
    int type;       // ManyMouseEventType
    unsigned device;  // 0 to the number of mice - 1
    unsigned item;    // axis (0 x, 1 y), button (0 to 4) or wheel (0)
    int value;        // motion amount or position; 1 pressed, 0 released; +1 or -1 a wheel step
    int minval;
    int maxval;
};

// The number of mice, or -1 when a driver is already active or none starts.
int ManyMouse_Init();
// Closes the active driver; nothing when none is active.
void ManyMouse_Quit();
// The active driver's name, or null.
const char* ManyMouse_DriverName();
// The mouse's name; null for an index at or above the number of mice or
// without a driver.
const char* ManyMouse_DeviceName(unsigned index);
// 1 when the next event was copied into *event, 0 when there is none.
int ManyMouse_PollEvent(ManyMouseEvent* event);
