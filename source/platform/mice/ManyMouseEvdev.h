// The input-device side of the several-mice back end. The reading of devices
// goes through a device source (the kernel's evdev devices by default) so
// that tests can feed records of their own; turning one input record into a
// mouse event is a pure function.
#pragma once

#include <linux/input.h>

#include "platform/mice/ManyMouse.h"

enum {
    kManyMouseMaxMice = 32,
    kManyMouseRingSize = 1024,
    kManyMouseNameSize = 256,
};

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
};

// Replaces the device source (null: the evdev devices). Only while no driver
// is active.
void ManyMouse_SetDeviceSource(const ManyMouseDeviceSource* source);

// The evdev source.
const ManyMouseDeviceSource* ManyMouse_GetEvdevSource();

// Turns one input record of mouse `device` into a mouse event: relative
// motion on x and y (not 0), buttons left, right, middle, side and extra as
// 0 to 4 (press 1, release 0; repeats none), and wheel steps as +1 or -1.
// Returns 1 when *out was filled, 0 for records that make no event.
int ManyMouse_EventFromInput(unsigned device, const struct input_event& record, ManyMouseEvent* out);
