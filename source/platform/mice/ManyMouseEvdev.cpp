// The evdev device source: every /dev/input/event* device that counts as a
// mouse (ManyMouse_IsMouseDevice), opened read-only and non-blocking, never
// grabbed.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/mice/ManyMouseEvdev.h"

namespace {

struct Device {
    int fd;
    struct libevdev* dev;
    bool syncing;  // reading the state changes the kernel dropped
};

Device sDevices[kManyMouseMaxMice];

int FreeDevice() {
    for (int i = 0; i < kManyMouseMaxMice; ++i)
        if (!sDevices[i].dev) return i;
    return -1;
}

void CloseDevice(int handle) {
    if (handle < 0 || handle >= kManyMouseMaxMice || !sDevices[handle].dev) return;
    libevdev_free(sDevices[handle].dev);
    ::close(sDevices[handle].fd);
    sDevices[handle].dev = nullptr;
    sDevices[handle].fd = -1;
    sDevices[handle].syncing = false;
}

void Scan(ManyMouseFoundFunction found) {
    DIR* dir = opendir("/dev/input");
    if (!dir) return;
    int numbers[256];
    int count = 0;
    while (struct dirent* entry = readdir(dir)) {
        int n;
        char tail;
        if (std::sscanf(entry->d_name, "event%d%c", &n, &tail) == 1 && n >= 0 && count < 256) numbers[count++] = n;
    }
    closedir(dir);
    std::sort(numbers, numbers + count);

    for (int i = 0; i < count; ++i) {
        int slot = FreeDevice();
        if (slot < 0) break;
        char path[64];
        std::snprintf(path, sizeof(path), "/dev/input/event%d", numbers[i]);
        int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;  // no permission: not ours to read
        struct libevdev* dev = nullptr;
        if (libevdev_new_from_fd(fd, &dev) < 0) {
            ::close(fd);
            continue;
        }
        if (!ManyMouse_IsMouseDevice(dev)) {
            libevdev_free(dev);
            ::close(fd);
            continue;
        }
        sDevices[slot].fd = fd;
        sDevices[slot].dev = dev;
        sDevices[slot].syncing = false;
        const char* name = libevdev_get_name(dev);
        if (!found(slot, name && name[0] ? name : nullptr)) {
            CloseDevice(slot);
            break;
        }
    }
}

int Read(int handle, struct input_event* record) {
    if (handle < 0 || handle >= kManyMouseMaxMice || !sDevices[handle].dev) return -1;
    Device& d = sDevices[handle];
    for (;;) {
        int rc = libevdev_next_event(d.dev, d.syncing ? LIBEVDEV_READ_FLAG_SYNC : LIBEVDEV_READ_FLAG_NORMAL, record);
        if (rc == LIBEVDEV_READ_STATUS_SUCCESS) return 1;
        if (rc == LIBEVDEV_READ_STATUS_SYNC) {
            // The kernel's buffer overflowed: the records that follow bring
            // the device's state up to date.
            d.syncing = true;
            return 1;
        }
        if (rc == -EAGAIN) {
            if (d.syncing) {
                d.syncing = false;
                continue;
            }
            return 0;
        }
        if (rc == -EINTR) continue;
        return -1;  // ENODEV and other errors: the device is gone
    }
}

int Absolute(int handle, unsigned code, struct input_absinfo* info) {
    if (handle < 0 || handle >= kManyMouseMaxMice || !sDevices[handle].dev) return 0;
    const struct input_absinfo* axis = libevdev_get_abs_info(sDevices[handle].dev, code);
    if (!axis) return 0;
    *info = *axis;
    return 1;
}

const ManyMouseDeviceSource kEvdevSource = {Scan, Read, CloseDevice, Absolute};

}  // namespace

const ManyMouseDeviceSource* ManyMouse_GetEvdevSource() { return &kEvdevSource; }

bool ManyMouse_IsMouseDevice(const struct libevdev* dev) {
    if (!libevdev_has_event_code(dev, EV_KEY, BTN_LEFT)) return false;
    if (libevdev_has_event_code(dev, EV_REL, REL_X) && libevdev_has_event_code(dev, EV_REL, REL_Y)) return true;
    if (!libevdev_has_event_code(dev, EV_ABS, ABS_X) || !libevdev_has_event_code(dev, EV_ABS, ABS_Y)) return false;
    // Touchpads report fingers and pen tablets a pen; a tablet's button strip,
    // a device of its own, has the stylus button. Asked of absolute devices
    // only: a relative mouse with a stylus button is a mouse all the same.
    return !libevdev_has_event_code(dev, EV_KEY, BTN_TOOL_FINGER) && !libevdev_has_event_code(dev, EV_KEY, BTN_TOOL_PEN) &&
           !libevdev_has_event_code(dev, EV_KEY, BTN_STYLUS);
}
