// The main display: its current size and colour depth, the modes it supports,
// the mode closest to a wanted one, and the restoring of the desktop mode at
// exit. The program never switches the mode: enterMode refuses.
#pragma once

#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/Types.h"

namespace brisvel {

// Bit 0: the bits per pixel are given; bit 1: the refresh rate is given.
typedef u32 DisplayModeFlags;
enum : u32 {
    kDisplayModeHasBitsPerPixel = 1,
    kDisplayModeHasRefreshRate = 2,
};

struct DisplayMode {
    i32 width;
    i32 height;
    i32 bitsPerPixel;
    i32 refreshRate;  // Hz
    u32 reserved;
    DisplayModeFlags flags;
};

class Display {
public:
    Display() = default;

    int getWidth() const;
    int getHeight() const;
    int getBitsPerPixel() const;

    // Fills out (emptied first) with the modes of 16 or more bits per pixel,
    // sorted, without repeats under the given flags. True when any.
    bool getSupportedModes(FlexArray<DisplayMode>* out, DisplayModeFlags flags) const;
    bool supportsMode(const DisplayMode& mode) const;
    bool getClosestMode(DisplayMode* out, const DisplayMode& wanted) const;
    bool enterMode(const DisplayMode& mode);
    bool exitMode();

private:
    bool modeChanged = false;
    bool reserved = false;
};

Display* Display_GetMainDisplay();

bool Display_DescribeMode(char* buffer, int size, const DisplayMode& mode);
bool Display_ParseMode(DisplayMode* mode, const char* text);

// Starts SDL's video subsystem for the rest of the run (the display and the
// window need it); false when it cannot start. It is started once and not
// stopped: a connection to the display server is made once per run.
bool Display_StartVideo();

// Restores the desktop display mode when a full-screen mode was set.
void Display_ExitModeOfMainDisplay();

// Where the modes come from: fills up to max raw modes (width, height, bits
// per pixel, refresh rate) and returns their number. Null: the main display's
// modes as SDL lists them. Tests give a list of their own.
typedef int (*DisplayModeSource)(DisplayMode* out, int max);
void Display_SetModeSource(DisplayModeSource source);

}  // namespace brisvel
