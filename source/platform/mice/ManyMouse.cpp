#include "platform/mice/ManyMouse.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/mice/ManyMouseEvdev.h"

namespace {

struct Driver {
    const char* name;
    int (*init)();
    void (*quit)();
    const char* (*deviceName)(unsigned index);
    int (*poll)(ManyMouseEvent* event);
};

struct Mouse {
    int handle;  // -1 once disconnected
    bool gone;   // the device went away; reported by the disconnection check
    ManyMouseAbsolute position;
    ManyMouseReport report;
    char name[kManyMouseNameSize];
};

// Back-end state.
Mouse sMice[kManyMouseMaxMice];
unsigned sMouseCount = 0;
unsigned sDisconnectIndex = 0;
const ManyMouseDeviceSource* sSource = nullptr;

// The event ring: the oldest event at sReadIndex, sQueued events in all. A
// full ring drops its oldest event, so it keeps the newest 1024.
ManyMouseEvent sRing[kManyMouseRingSize];
unsigned sReadIndex = 0;
unsigned sQueued = 0;
std::mutex sRingLock;

const Driver* sActiveDriver = nullptr;

const ManyMouseDeviceSource* Source() { return sSource ? sSource : ManyMouse_GetEvdevSource(); }

void QueueEvent(const ManyMouseEvent& event) {
    std::lock_guard<std::mutex> lock(sRingLock);
    unsigned write = (sReadIndex + sQueued) % kManyMouseRingSize;
    sRing[write] = event;
    if (sQueued < kManyMouseRingSize)
        ++sQueued;
    else
        sReadIndex = (sReadIndex + 1) % kManyMouseRingSize;
}

bool TakeEvent(ManyMouseEvent* event) {
    std::lock_guard<std::mutex> lock(sRingLock);
    if (sQueued == 0) return false;
    *event = sRing[sReadIndex];
    sReadIndex = (sReadIndex + 1) % kManyMouseRingSize;
    --sQueued;
    return true;
}

bool AddMouse(int handle, const char* name) {
    if (sMouseCount >= kManyMouseMaxMice) return false;
    Mouse& m = sMice[sMouseCount++];
    m.handle = handle;
    m.gone = false;
    m.position = ManyMouse_AbsoluteFromSource(Source(), handle);
    m.report.count = 0;
    std::strncpy(m.name, name ? name : "Unidentified input device", sizeof(m.name) - 1);
    m.name[sizeof(m.name) - 1] = 0;
    return true;
}

// Reads what every mouse has pending into the ring.
void ReadDevices() {
    const ManyMouseDeviceSource* source = Source();
    for (unsigned i = 0; i < sMouseCount; ++i) {
        Mouse& m = sMice[i];
        if (m.handle < 0 || m.gone) continue;
        struct input_event record;
        for (;;) {
            int status = source->read(m.handle, &record);
            if (status < 0) {
                // A report the device never finished is not given.
                m.gone = true;
                m.report.count = 0;
                break;
            }
            if (status == 0) break;
            ManyMouseEvent events[kManyMouseReportOut];
            int made = ManyMouse_EventsFromInput(i, record, &m.position, &m.report, events);
            for (int k = 0; k < made; ++k) QueueEvent(events[k]);
        }
    }
}

int EvdevInit() {
    sMouseCount = 0;
    sDisconnectIndex = 0;
    {
        std::lock_guard<std::mutex> lock(sRingLock);
        sReadIndex = 0;
        sQueued = 0;
    }
    Source()->scan(AddMouse);
    return int(sMouseCount);
}

void EvdevQuit() {
    const ManyMouseDeviceSource* source = Source();
    for (unsigned i = 0; i < sMouseCount; ++i) {
        if (sMice[i].handle >= 0) source->close(sMice[i].handle);
        sMice[i].handle = -1;
    }
    sMouseCount = 0;
    std::lock_guard<std::mutex> lock(sRingLock);
    sReadIndex = 0;
    sQueued = 0;
}

const char* EvdevDeviceName(unsigned index) { return index < sMouseCount ? sMice[index].name : nullptr; }

int EvdevPoll(ManyMouseEvent* event) {
    if (TakeEvent(event)) return 1;
    ReadDevices();
    if (TakeEvent(event)) return 1;

    // Nothing queued: check one mouse, each in turn, for disconnection.
    if (sMouseCount == 0) return 0;
    if (++sDisconnectIndex >= sMouseCount) sDisconnectIndex = 0;
    Mouse& m = sMice[sDisconnectIndex];
    if (m.handle < 0 || !m.gone) return 0;
    Source()->close(m.handle);
    m.handle = -1;
    std::memset(event, 0, sizeof(*event));
    event->type = MANYMOUSE_EVENT_DISCONNECT;
    event->device = sDisconnectIndex;
    return 1;
}

const Driver kEvdevDriver = {"Linux evdev interface", EvdevInit, EvdevQuit, EvdevDeviceName, EvdevPoll};
const Driver* const kDrivers[] = {&kEvdevDriver};

}  // namespace

void ManyMouse_SetDeviceSource(const ManyMouseDeviceSource* source) {
    if (!sActiveDriver) sSource = source;
}

int ManyMouse_EventFromInput(unsigned device, const struct input_event& record, ManyMouseEvent* out) {
    std::memset(out, 0, sizeof(*out));
    out->device = device;
    if (record.type == EV_REL) {
        if (record.value == 0) return 0;
        switch (record.code) {
            case REL_X:
            case REL_Y:
                out->type = MANYMOUSE_EVENT_RELMOTION;
                out->item = record.code == REL_X ? 0 : 1;
                out->value = record.value;
                return 1;
            case REL_WHEEL:
                // One event a record, whatever its number of steps (the
                // high-resolution wheel record of the same motion is left out).
                out->type = MANYMOUSE_EVENT_SCROLL;
                out->item = 0;
                out->value = record.value > 0 ? 1 : -1;
                return 1;
            default: return 0;
        }
    }
    if (record.type == EV_KEY) {
        if (record.code < BTN_LEFT || record.code > BTN_EXTRA) return 0;
        if (record.value != 0 && record.value != 1) return 0;  // key repeat
        out->type = MANYMOUSE_EVENT_BUTTON;
        out->item = unsigned(record.code - BTN_LEFT);
        out->value = record.value;
        return 1;
    }
    return 0;
}

ManyMouseAbsolute ManyMouse_AbsoluteFromSource(const ManyMouseDeviceSource* source, int handle) {
    ManyMouseAbsolute position;
    std::memset(&position, 0, sizeof(position));
    if (!source || !source->absolute) return position;
    const unsigned codes[2] = {ABS_X, ABS_Y};
    for (int axis = 0; axis < 2; ++axis) {
        struct input_absinfo info;
        std::memset(&info, 0, sizeof(info));
        if (!source->absolute(handle, codes[axis], &info) || info.maximum <= info.minimum) return position;
        position.minimum[axis] = info.minimum;
        position.maximum[axis] = info.maximum;
        position.value[axis] = info.value;
    }
    position.present = true;
    return position;
}

namespace {

// Where an event stands in a report: motion (x, then y), buttons by number,
// the wheel.
int ReportRank(const ManyMouseEvent& e) {
    switch (e.type) {
        case MANYMOUSE_EVENT_ABSMOTION:
        case MANYMOUSE_EVENT_RELMOTION: return int(e.item);
        case MANYMOUSE_EVENT_BUTTON: return 16 + int(e.item);
        default: return 64;
    }
}

// Gives the held events in report order (a stable sort: records of one rank
// keep theirs) after the `made` events already in out, and empties the list.
int GiveReport(ManyMouseReport* report, ManyMouseEvent* out, int made) {
    ManyMouseEvent* first = out + made;
    std::copy(report->events, report->events + report->count, first);
    std::stable_sort(first, first + report->count,
                     [](const ManyMouseEvent& a, const ManyMouseEvent& b) { return ReportRank(a) < ReportRank(b); });
    made += report->count;
    report->count = 0;
    return made;
}

}  // namespace

int ManyMouse_EventsFromInput(unsigned device, const struct input_event& record, ManyMouseAbsolute* position,
                              ManyMouseReport* report, ManyMouseEvent out[kManyMouseReportOut]) {
    const bool absolute = position && position->present;
    if (absolute && record.type == EV_ABS && (record.code == ABS_X || record.code == ABS_Y)) {
        int axis = record.code == ABS_X ? 0 : 1;
        if (position->value[axis] != record.value) position->moved = true;
        position->value[axis] = record.value;
        return 0;
    }
    if (record.type == EV_SYN && record.code == SYN_REPORT) {
        int made = 0;
        if (absolute && position->moved) {
            position->moved = false;
            // Every pointer reports on one scale, as the Windows raw input
            // interface gives absolute positions (0 to 65535 across the axis),
            // so a reader need not know each device's range; minval and maxval
            // stay 0.
            for (int axis = 0; axis < 2; ++axis) {
                long long span = (long long)position->maximum[axis] - position->minimum[axis];
                long long at = (long long)position->value[axis] - position->minimum[axis];
                at = std::min(std::max(at, 0LL), span);
                std::memset(&out[axis], 0, sizeof(out[axis]));
                out[axis].type = MANYMOUSE_EVENT_ABSMOTION;
                out[axis].device = device;
                out[axis].item = unsigned(axis);
                out[axis].value = int((at * kManyMouseAbsoluteMax + span / 2) / span);
            }
            made = 2;
        }
        return GiveReport(report, out, made);
    }
    ManyMouseEvent event;
    if (!ManyMouse_EventFromInput(device, record, &event)) return 0;
    // A report that outgrows the list (a device that never ends its reports):
    // the events held are given now, sorted among themselves, and this event
    // starts the list anew; the rest of the report is sorted at its end.
    int made = report->count == kManyMouseReportMax ? GiveReport(report, out, 0) : 0;
    report->events[report->count++] = event;
    return made;
}

int ManyMouse_Init() {
    if (sActiveDriver) return -1;
    for (const Driver* driver : kDrivers) {
        int count = driver->init();
        if (count >= 0) {
            sActiveDriver = driver;
            return count;
        }
    }
    return -1;
}

void ManyMouse_Quit() {
    if (sActiveDriver) sActiveDriver->quit();
    sActiveDriver = nullptr;
}

const char* ManyMouse_DriverName() { return sActiveDriver ? sActiveDriver->name : nullptr; }

const char* ManyMouse_DeviceName(unsigned index) { return sActiveDriver ? sActiveDriver->deviceName(index) : nullptr; }

int ManyMouse_PollEvent(ManyMouseEvent* event) {
    if (!sActiveDriver || !event) return 0;
    return sActiveDriver->poll(event);
}
