// The input-device side of the several-mice back end. The reading of devices
// goes through a device source (the kernel's evdev devices by default) so
// that tests can feed records of their own; turning one input record into a
// mouse event is a pure function, and an absolute pointer's position is kept
// per device between its reports.
#pragma once

#include <linux/input.h>

#include "platform/mice/ManyMouse.h"

enum {
    kManyMouseMaxMice = 32,
    kManyMouseRingSize = 1024,
    kManyMouseNameSize = 256,
    // Absolute positions run from 0 at an axis's minimum to this at its
    // maximum, whatever the device's own range.
    kManyMouseAbsoluteMax = 65535,
};

struct libevdev;

// Called by a source's scan for each mouse it opened; returns false when the
// table is full, and the source then closes that device.
typedef bool (*ManyMouseFoundFunction)(int handle, const char* name);

struct ManyMouseDeviceSource {
    // Opens every mouse and reports each through found.
    void (*scan)(ManyMouseFoundFunction found);
    // The device's next input record: 1 read, 0 nothing pending, -1 the
    // device is gone.
    int (*read)(int handle, struct input_event* record);
    void (*close)(int handle);
    // The device's absolute axis ABS_X or ABS_Y (range and current value):
    // 1 when it has that axis, 0 when not. May be null: no absolute axes.
    int (*absolute)(int handle, unsigned code, struct input_absinfo* info);
};

// Replaces the device source (null: the evdev devices). Only while no driver
// is active.
void ManyMouse_SetDeviceSource(const ManyMouseDeviceSource* source);

// The evdev source.
const ManyMouseDeviceSource* ManyMouse_GetEvdevSource();

// Whether the evdev source lists a device as a mouse: relative x and y and a
// left button (a mouse or trackball), or absolute x and y and a left button
// (the pointer a virtual machine gives its guest). Touchpads (they report
// fingers) and pen tablets (they report a pen, and their position only while
// it is in range) are left out even where they have a left button, and so is a
// tablet's button strip (a device of its own with a stylus button); joysticks
// and touch screens have none.
bool ManyMouse_IsMouseDevice(const struct libevdev* dev);

// An absolute pointer's position between its reports: each axis's range and
// last value, and whether the report under way moved it.
struct ManyMouseAbsolute {
    bool present;  // the device has absolute x and y
    int minimum[2], maximum[2];
    int value[2];
    bool moved;
};

// The state of a device with the source's axis information; not present
// unless the device has both absolute axes with a range.
ManyMouseAbsolute ManyMouse_AbsoluteFromSource(const ManyMouseDeviceSource* source, int handle);

// The events of a device's report under way, held until the report ends.
enum { kManyMouseReportMax = 16 };
struct ManyMouseReport {
    ManyMouseEvent events[kManyMouseReportMax];
    int count;
};
// Room for what one record can complete: a held report and a position.
enum { kManyMouseReportOut = kManyMouseReportMax + 2 };

// Turns one input record of mouse `device` into the events it completes, in
// out[] (kManyMouseReportOut long). The events of a report (what
// ManyMouse_EventFromInput makes of its records) are held in *report until its
// SYN_REPORT and then given in one order, whatever the order of the records:
// motion first (x then y), then the buttons by number, then the wheel. For an
// absolute pointer the motion is its position, when the report changed x or y
// or both, as two absolute events scaled to 0..kManyMouseAbsoluteMax. A report
// that outgrows the holding list is given in pieces, each in that order on its
// own (not across them): the record that would make one event too many gives
// the kManyMouseReportMax events held, at once, and its own event starts the
// list anew; the rest comes at SYN_REPORT, after an absolute pointer's
// position, which always waits for SYN_REPORT. Records that make no event take
// no room in the list. Returns the number of events.
int ManyMouse_EventsFromInput(unsigned device, const struct input_event& record, ManyMouseAbsolute* position,
                              ManyMouseReport* report, ManyMouseEvent out[kManyMouseReportOut]);

// Turns one input record of mouse `device` into a mouse event: relative
// motion on x and y (not 0), buttons left, right, middle, side and extra as
// 0 to 4 (press 1, release 0; repeats none), and wheel steps as +1 or -1.
// Returns 1 when *out was filled, 0 for records that make no event.
int ManyMouse_EventFromInput(unsigned device, const struct input_event& record, ManyMouseEvent* out);
