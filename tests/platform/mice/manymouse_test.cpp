// Several mice: which devices count as mice, the evdev record mapping, the
// driver's table, ring, disconnection check and absolute positions over a
// scripted device source, and the real devices.
#include <gtest/gtest.h>
#include <libevdev/libevdev.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/mice/ManyMouse.h"
#include "platform/mice/ManyMouseEvdev.h"

namespace {

// Zero-initialising first leaves the timestamp and any other fields at zero, so the mapping
// functions see only the type, code and value set here.
input_event Record(unsigned short type, unsigned short code, int value) {
    input_event e{};
    e.type = type;
    e.code = code;
    e.value = value;
    return e;
}

TEST(ManyMouseMapping, EvdevRecordsBecomeMouseEvents) {
    struct Case {
        unsigned short type, code;
        int value;
        int made;  // 0: no event
        int eventType;
        unsigned item;
        int eventValue;
    };
    // Each row is one record and the single event it should give. X motion of 0 gives nothing. A
    // wheel value of -2 gives -1, so only its sign is kept. A key value of 2 (autorepeat) is
    // dropped. BTN_FORWARD, keyboard keys, the high-resolution and horizontal wheels, report ends
    // and absolute axes give nothing from this one-record mapping.
    const Case cases[] = {
        {EV_REL, REL_X, 7, 1, MANYMOUSE_EVENT_RELMOTION, 0, 7},
        {EV_REL, REL_Y, -3, 1, MANYMOUSE_EVENT_RELMOTION, 1, -3},
        {EV_REL, REL_X, 0, 0, 0, 0, 0},
        {EV_KEY, BTN_LEFT, 1, 1, MANYMOUSE_EVENT_BUTTON, 0, 1},
        {EV_KEY, BTN_LEFT, 0, 1, MANYMOUSE_EVENT_BUTTON, 0, 0},
        {EV_KEY, BTN_RIGHT, 1, 1, MANYMOUSE_EVENT_BUTTON, 1, 1},
        {EV_KEY, BTN_MIDDLE, 1, 1, MANYMOUSE_EVENT_BUTTON, 2, 1},
        {EV_KEY, BTN_SIDE, 1, 1, MANYMOUSE_EVENT_BUTTON, 3, 1},
        {EV_KEY, BTN_EXTRA, 0, 1, MANYMOUSE_EVENT_BUTTON, 4, 0},
        {EV_KEY, BTN_LEFT, 2, 0, 0, 0, 0},     // repeat
        {EV_KEY, BTN_FORWARD, 1, 0, 0, 0, 0},  // beyond the fifth button
        {EV_KEY, KEY_A, 1, 0, 0, 0, 0},
        {EV_REL, REL_WHEEL, 1, 1, MANYMOUSE_EVENT_SCROLL, 0, 1},
        {EV_REL, REL_WHEEL, -2, 1, MANYMOUSE_EVENT_SCROLL, 0, -1},
        {EV_REL, REL_WHEEL_HI_RES, -240, 0, 0, 0, 0},
        {EV_REL, REL_HWHEEL, 1, 0, 0, 0, 0},
        {EV_SYN, SYN_REPORT, 0, 0, 0, 0, 0},
        {EV_ABS, ABS_X, 100, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Labels any failure with the record's numbers, since the rows carry no names.
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.code) + "/" + std::to_string(c.value));
        ManyMouseEvent e;
        // ASSERT stops the row on a wrong count, so the field checks below never read an event
        // that was not filled.
        ASSERT_EQ(ManyMouse_EventFromInput(3, Record(c.type, c.code, c.value), &e), c.made);
        // When nothing was made, the event's contents are not set, so nothing more is compared.
        if (!c.made) continue;
        EXPECT_EQ(e.type, c.eventType);
        EXPECT_EQ(e.device, 3u);
        EXPECT_EQ(e.item, c.item);
        EXPECT_EQ(e.value, c.eventValue);
        // Every kind of event made here carries zero for both limits.
        EXPECT_EQ(e.minval, 0);
        EXPECT_EQ(e.maxval, 0);
    }
}

// Devices built in memory with the codes they report, as the kernel would
// describe them.
TEST(ManyMouseDevices, AbsolutePointersCountTouchpadsJoysticksAndPensDoNot) {
    struct Code {
        unsigned type, code;
    };
    struct Case {
        const char* what;
        std::vector<Code> codes;
        bool mouse;
    };
    // Shorthand for the codes the rows combine, so each row reads as the device's capability list.
    const Code relX{EV_REL, REL_X}, relY{EV_REL, REL_Y}, wheel{EV_REL, REL_WHEEL}, absX{EV_ABS, ABS_X},
        absY{EV_ABS, ABS_Y}, left{EV_KEY, BTN_LEFT}, right{EV_KEY, BTN_RIGHT}, touch{EV_KEY, BTN_TOUCH},
        finger{EV_KEY, BTN_TOOL_FINGER}, pen{EV_KEY, BTN_TOOL_PEN}, stylus{EV_KEY, BTN_STYLUS};
    // A relative mouse still counts with a stylus button. An absolute pointer counts with x, y, a
    // wheel and left/right buttons. BTN_TOUCH, tool, joystick, gamepad or numbered buttons exclude
    // it, and so do x without y and motion without any button.
    const Case cases[] = {
        {"relative mouse", {relX, relY, wheel, left, right}, true},
        {"relative mouse with a stylus button", {relX, relY, wheel, left, right, stylus}, true},
        {"virtual machine pointer", {absX, absY, wheel, left, right}, true},
        {"touchpad", {absX, absY, left, touch, finger, {EV_KEY, BTN_TOOL_DOUBLETAP}}, false},
        {"joystick", {absX, absY, {EV_ABS, ABS_RZ}, {EV_KEY, BTN_TRIGGER}, {EV_KEY, BTN_THUMB}}, false},
        {"gamepad", {absX, absY, {EV_KEY, BTN_SOUTH}, {EV_KEY, BTN_EAST}}, false},
        {"pen tablet", {absX, absY, {EV_ABS, ABS_PRESSURE}, touch, pen, stylus}, false},
        {"pen tablet with a puck", {absX, absY, touch, pen, stylus, left, right, {EV_KEY, BTN_TOOL_MOUSE}}, false},
        {"touch screen", {absX, absY, touch}, false},
        {"tablet's button strip", {absX, absY, stylus, left, right, {EV_KEY, BTN_FORWARD}, {EV_KEY, BTN_BACK}}, false},
        {"tablet's numbered buttons", {absX, absY, stylus, {EV_KEY, BTN_0}, {EV_KEY, BTN_1}}, false},
        {"absolute x only", {absX, left}, false},
        {"relative without a button", {relX, relY}, false},
        {"keyboard", {{EV_KEY, KEY_A}, {EV_KEY, KEY_ENTER}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh device reports no codes until they are enabled below, so each row's list is its
        // whole description.
        struct libevdev* dev = libevdev_new();
        ASSERT_NE(dev, nullptr);
        libevdev_set_name(dev, c.what);
        for (const Code& code : c.codes) {
            // libevdev needs range data to enable an EV_ABS code, so each absolute axis gets
            // 0..32767 and other types pass null.
            struct input_absinfo range = {};
            range.maximum = 32767;
            ASSERT_EQ(libevdev_enable_event_code(dev, code.type, code.code, code.type == EV_ABS ? &range : nullptr), 0);
        }
        EXPECT_EQ(ManyMouse_IsMouseDevice(dev), c.mouse);
        // Freed on every row because a new device is built per row.
        libevdev_free(dev);
    }
}

// The events made from a record sequence of one device.
std::vector<ManyMouseEvent> Convert(ManyMouseAbsolute* position, const std::vector<input_event>& records,
                                    ManyMouseReport* report = nullptr) {
    // With no report passed in, each call starts from an empty one. A caller that needs records
    // held across calls must pass its own.
    ManyMouseReport own = {};
    if (!report) report = &own;
    std::vector<ManyMouseEvent> out;
    for (const input_event& r : records) {
        // Room for the most events one record can release, which can be a whole held list at a
        // report's end or on overflow.
        ManyMouseEvent events[kManyMouseReportOut];
        int made = ManyMouse_EventsFromInput(5, r, position, report, events);
        // Appends only the events this record released; most records release none until the report
        // ends.
        out.insert(out.end(), events, events + made);
    }
    return out;
}

TEST(ManyMouseMapping, RelativeRecordsGiveWhatTheyGaveWithOrWithoutAPosition) {
    // Every record of the one-record mapping, each in a report of its own,
    // through the converter of a relative mouse and of a pointer that also has
    // absolute axes.
    ManyMouseAbsolute none = {};
    // A pointer with axes 0..100 resting at (10, 20), used to show that absolute axes change
    // nothing for these records.
    ManyMouseAbsolute absolute = {true, {0, 0}, {100, 100}, {10, 20}, false};
    const input_event records[] = {Record(EV_REL, REL_X, 7),     Record(EV_REL, REL_Y, -3),
                                   Record(EV_REL, REL_X, 0),     Record(EV_KEY, BTN_LEFT, 1),
                                   Record(EV_KEY, BTN_EXTRA, 0), Record(EV_KEY, BTN_LEFT, 2),
                                   Record(EV_REL, REL_WHEEL, -2), Record(EV_ABS, ABS_PRESSURE, 3)};
    for (const input_event& r : records) {
        SCOPED_TRACE(std::to_string(r.type) + "/" + std::to_string(r.code) + "/" + std::to_string(r.value));
        ManyMouseEvent one;
        // The one-record mapping gives the reference event each converter must reproduce.
        int made = ManyMouse_EventFromInput(5, r, &one);
        for (ManyMouseAbsolute* position : {&none, &absolute}) {
            // A fresh report per record and converter, so nothing carries over between records.
            ManyMouseReport report = {};
            ManyMouseEvent events[kManyMouseReportOut];
            EXPECT_EQ(ManyMouse_EventsFromInput(5, r, position, &report, events), 0) << "held to the report's end";
            // The report end releases what the record made: the same count as the one-record
            // mapping, including none for ABS_PRESSURE even on the absolute pointer.
            ASSERT_EQ(ManyMouse_EventsFromInput(5, Record(EV_SYN, SYN_REPORT, 0), position, &report, events), made);
            if (made) {
                // Byte-for-byte comparison, so every field, device number and limits included,
                // must match the one-record event.
                EXPECT_EQ(std::memcmp(&one, &events[0], sizeof(one)), 0);
            }
        }
    }
}

// Only the fields the ordering checks care about. The device number and limits are not compared.
struct Expected {
    int type;
    unsigned item;
    int value;
};

void ExpectEvents(const std::vector<ManyMouseEvent>& e, const std::vector<Expected>& expected) {
    // ASSERT on the size first, so the loop never indexes past either list.
    ASSERT_EQ(e.size(), expected.size());
    for (size_t i = 0; i < e.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(e[i].type, expected[i].type);
        EXPECT_EQ(e[i].item, expected[i].item);
        EXPECT_EQ(e[i].value, expected[i].value);
    }
}

// A report's events come at its end in one order, whatever the order of its
// records: motion (x, then y), the buttons by number, the wheel.
TEST(ManyMouseMapping, AReportGivesMotionThenButtonsThenTheWheel) {
    ManyMouseAbsolute none = {};
    ManyMouseReport report = {};
    // The records come in reverse of the output order: wheel, buttons, y, then x.
    std::vector<ManyMouseEvent> e =
        Convert(&none,
                {Record(EV_REL, REL_WHEEL, 1), Record(EV_KEY, BTN_RIGHT, 1), Record(EV_KEY, BTN_LEFT, 0),
                 Record(EV_REL, REL_Y, -2), Record(EV_REL, REL_X, 3)},
                &report);
    EXPECT_TRUE(e.empty()) << "nothing before the report ends";
    // At the report end the order is x 3, y -2, left released (button 0) before right pressed
    // (button 1), then the wheel.
    e = Convert(&none, {Record(EV_SYN, SYN_REPORT, 0)}, &report);
    ExpectEvents(e, {{MANYMOUSE_EVENT_RELMOTION, 0, 3},
                     {MANYMOUSE_EVENT_RELMOTION, 1, -2},
                     {MANYMOUSE_EVENT_BUTTON, 0, 0},
                     {MANYMOUSE_EVENT_BUTTON, 1, 1},
                     {MANYMOUSE_EVENT_SCROLL, 0, 1}});
}

// A report of more events than the list holds (a device that never ends its
// reports): the record of one event too many gives the full list at once,
// sorted; the rest comes sorted on its own at the report's end.
TEST(ManyMouseMapping, AReportPastTheListComesInSortedPieces) {
    // Pins the list size, since the sixteen events below are counted to fill it with no room left.
    static_assert(kManyMouseReportMax == 16, "the records below fill the list exactly");
    ManyMouseAbsolute none = {};
    ManyMouseReport report = {};
    // Seventeen records, one of them a repeat that adds nothing, give exactly sixteen events, none
    // released because no report end comes.
    const std::vector<input_event> full = {
        Record(EV_REL, REL_WHEEL, 1), Record(EV_KEY, BTN_RIGHT, 1),  Record(EV_REL, REL_Y, -1),
        Record(EV_KEY, BTN_LEFT, 1),  Record(EV_REL, REL_X, 2),      Record(EV_REL, REL_WHEEL, -1),
        Record(EV_KEY, BTN_LEFT, 2),  // a repeat: no event, no room taken
        Record(EV_KEY, BTN_LEFT, 0),  Record(EV_REL, REL_X, 3),      Record(EV_KEY, BTN_MIDDLE, 1),
        Record(EV_REL, REL_Y, -4),    Record(EV_KEY, BTN_RIGHT, 0),  Record(EV_REL, REL_WHEEL, 1),
        Record(EV_KEY, BTN_EXTRA, 1), Record(EV_REL, REL_X, 5),      Record(EV_KEY, BTN_SIDE, 1),
        Record(EV_REL, REL_Y, 6),
    };
    EXPECT_TRUE(Convert(&none, full, &report).empty()) << "a full list is held";

    // One event more: the sixteen held, sorted (records of one kind and item
    // in the order they came).
    std::vector<ManyMouseEvent> e = Convert(&none, {Record(EV_KEY, BTN_LEFT, 1)}, &report);
    {
        SCOPED_TRACE("the full list");
        ExpectEvents(e, {{MANYMOUSE_EVENT_RELMOTION, 0, 2},
                         {MANYMOUSE_EVENT_RELMOTION, 0, 3},
                         {MANYMOUSE_EVENT_RELMOTION, 0, 5},
                         {MANYMOUSE_EVENT_RELMOTION, 1, -1},
                         {MANYMOUSE_EVENT_RELMOTION, 1, -4},
                         {MANYMOUSE_EVENT_RELMOTION, 1, 6},
                         {MANYMOUSE_EVENT_BUTTON, 0, 1},
                         {MANYMOUSE_EVENT_BUTTON, 0, 0},
                         {MANYMOUSE_EVENT_BUTTON, 1, 1},
                         {MANYMOUSE_EVENT_BUTTON, 1, 0},
                         {MANYMOUSE_EVENT_BUTTON, 2, 1},
                         {MANYMOUSE_EVENT_BUTTON, 3, 1},
                         {MANYMOUSE_EVENT_BUTTON, 4, 1},
                         {MANYMOUSE_EVENT_SCROLL, 0, 1},
                         {MANYMOUSE_EVENT_SCROLL, 0, -1},
                         {MANYMOUSE_EVENT_SCROLL, 0, 1}});
    }

    // The event that overflowed starts the list anew with the records after it.
    e = Convert(&none, {Record(EV_REL, REL_WHEEL, -1), Record(EV_KEY, BTN_RIGHT, 1), Record(EV_REL, REL_X, 7)},
                &report);
    EXPECT_TRUE(e.empty()) << "the rest is held to the report's end";
    e = Convert(&none, {Record(EV_SYN, SYN_REPORT, 0)}, &report);
    {
        SCOPED_TRACE("the rest");
        // The second piece is sorted on its own: x 7, the held left press, the right press, then
        // the wheel.
        ExpectEvents(e, {{MANYMOUSE_EVENT_RELMOTION, 0, 7},
                         {MANYMOUSE_EVENT_BUTTON, 0, 1},
                         {MANYMOUSE_EVENT_BUTTON, 1, 1},
                         {MANYMOUSE_EVENT_SCROLL, 0, -1}});
    }
}

TEST(ManyMouseMapping, AnAbsoluteReportGivesXThenYAtItsEnd) {
    // A pointer of range 0..32767 resting in the middle.
    ManyMouseAbsolute position = {true, {0, 0}, {32767, 32767}, {16384, 16384}, false};
    // x changes, y does not: nothing until the report ends, then both.
    std::vector<ManyMouseEvent> e = Convert(&position, {Record(EV_ABS, ABS_X, 0)});
    EXPECT_TRUE(e.empty());
    e = Convert(&position, {Record(EV_SYN, SYN_REPORT, 0)});
    ASSERT_EQ(e.size(), 2u);
    for (int axis = 0; axis < 2; ++axis) {
        EXPECT_EQ(e[axis].type, MANYMOUSE_EVENT_ABSMOTION);
        EXPECT_EQ(e[axis].device, 5u);
        // Item 0 is x and item 1 is y, in that order whichever axis changed.
        EXPECT_EQ(e[axis].item, unsigned(axis));
        EXPECT_EQ(e[axis].minval, 0);
        EXPECT_EQ(e[axis].maxval, 0);
    }
    EXPECT_EQ(e[0].value, 0);
    // The scale runs 0..kManyMouseAbsoluteMax (65535). 16384 on 0..32767 gives 16384*65535/32767 ≈
    // 32768.50, rounded to 32769.
    EXPECT_EQ(e[1].value, 32769);  // the unchanged y, on the common scale
    // Both change, with a button in the same report: at the end, the position
    // and then the button.
    e = Convert(&position, {Record(EV_ABS, ABS_Y, 32767), Record(EV_KEY, BTN_LEFT, 1), Record(EV_ABS, ABS_X, 8192),
                            Record(EV_SYN, SYN_REPORT, 0)});
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].type, MANYMOUSE_EVENT_ABSMOTION);
    EXPECT_EQ(e[0].item, 0u);
    // x 8192 on 0..32767 gives 8192*65535/32767 ≈ 16384.25, rounded to 16384.
    EXPECT_EQ(e[0].value, 16384);
    EXPECT_EQ(e[1].type, MANYMOUSE_EVENT_ABSMOTION);
    EXPECT_EQ(e[1].item, 1u);
    EXPECT_EQ(e[1].value, kManyMouseAbsoluteMax);
    EXPECT_EQ(e[2].type, MANYMOUSE_EVENT_BUTTON);
    // A report that moves nothing, or repeats the position, makes no motion.
    e = Convert(&position, {Record(EV_KEY, BTN_LEFT, 0), Record(EV_SYN, SYN_REPORT, 0), Record(EV_ABS, ABS_X, 8192),
                            Record(EV_SYN, SYN_REPORT, 0), Record(EV_SYN, SYN_REPORT, 0)});
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].type, MANYMOUSE_EVENT_BUTTON);
}

TEST(ManyMouseMapping, EveryRangeMapsOntoOneScale) {
    struct Case {
        int minimum, maximum, value, scaled;
    };
    // Worked values: 1234 on 0..65535 stays 1234. 0 on -100..100 gives 100*65535/200 = 32767.5,
    // rounded up to 32768. Values outside the range take its edge. A range too wide for an int
    // still reaches the top.
    const Case cases[] = {
        {0, 32767, 32767, kManyMouseAbsoluteMax},
        {0, 65535, 1234, 1234},
        {-100, 100, -100, 0},
        {-100, 100, 0, 32768},
        {-100, 100, 100, kManyMouseAbsoluteMax},
        {0, 1000, -50, 0},                         // beyond the range: its edge
        {0, 1000, 5000, kManyMouseAbsoluteMax},
        {-2147483647, 2147483647, 2147483647, kManyMouseAbsoluteMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.minimum) + ".." + std::to_string(c.maximum) + " at " + std::to_string(c.value));
        // The starting x is one below the minimum, so the recorded x differs from it in every row
        // and motion is always released. y rests at 5 on 0..10, which gives 32767.5 rounded to
        // 32768.
        ManyMouseAbsolute position = {true, {c.minimum, 0}, {c.maximum, 10}, {c.minimum - 1, 5}, false};
        std::vector<ManyMouseEvent> e =
            Convert(&position, {Record(EV_ABS, ABS_X, c.value), Record(EV_SYN, SYN_REPORT, 0)});
        ASSERT_EQ(e.size(), 2u);
        EXPECT_EQ(e[0].value, c.scaled);
        EXPECT_EQ(e[1].value, 32768);
    }
}

// A scripted device source: each device has pending records and can be
// unplugged; a device with a range has absolute x and y.
struct FakeDevice {
    std::string name;
    std::deque<input_event> pending;
    bool unplugged = false;
    bool open = false;
    // With maximum 0 the device has no absolute axes, and FakeAbsolute reports none.
    int maximum = 0;  // absolute axes 0..maximum; 0: none
    int x = 0, y = 0;
};
// Shared by the fake callbacks, which have no context argument. A device's handle is its index
// here.
std::vector<FakeDevice> sDevices;
// Counts every close, including devices the driver turns down during the scan.
int sCloses = 0;

// Offers every device in order with its index as the handle. A device the callback rejects is
// closed at once, as the driver would expect of a real scan.
void FakeScan(ManyMouseFoundFunction found) {
    for (size_t i = 0; i < sDevices.size(); ++i) {
        sDevices[i].open = true;
        if (!found(int(i), sDevices[i].name.c_str())) {
            sDevices[i].open = false;
            ++sCloses;
        }
    }
}
// Returns -1 for a closed or unplugged device, 0 when nothing is pending, and 1 after taking the
// oldest pending record.
int FakeRead(int handle, input_event* record) {
    FakeDevice& d = sDevices[size_t(handle)];
    if (!d.open) return -1;
    // Checked before the pending queue, so records left on an unplugged device are never
    // delivered.
    if (d.unplugged) return -1;
    if (d.pending.empty()) return 0;
    *record = d.pending.front();
    d.pending.pop_front();
    return 1;
}
void FakeClose(int handle) {
    sDevices[size_t(handle)].open = false;
    ++sCloses;
}
// Answers only for open devices with a range and only for x and y. The minimum stays 0 and the
// value is the device's current position.
int FakeAbsolute(int handle, unsigned code, input_absinfo* info) {
    const FakeDevice& d = sDevices[size_t(handle)];
    if (!d.open || d.maximum == 0 || (code != ABS_X && code != ABS_Y)) return 0;
    *info = input_absinfo{};
    info->maximum = d.maximum;
    info->value = code == ABS_X ? d.x : d.y;
    return 1;
}
// The callbacks in the order the source struct takes them: scan, read, close, absolute.
const ManyMouseDeviceSource kFakeSource = {FakeScan, FakeRead, FakeClose, FakeAbsolute};

class Mice : public ::testing::Test {
protected:
    // The device list and close count are globals, so they are reset before each test. The fake
    // source is installed before any Init.
    void SetUp() override {
        sDevices.clear();
        sCloses = 0;
        ManyMouse_SetDeviceSource(&kFakeSource);
    }
    void TearDown() override {
        ManyMouse_Quit();
        // Restores the default source so the later real-device test does not read the fake list.
        ManyMouse_SetDeviceSource(nullptr);
    }
    void AddMice(int n) {
        // Name, no pending records, plugged in, not yet open. The maximum keeps its default of 0,
        // so these are relative mice.
        for (int i = 0; i < n; ++i) sDevices.push_back(FakeDevice{"Mouse " + std::to_string(i), {}, false, false});
    }
    // Polls until the driver reports nothing left.
    std::vector<ManyMouseEvent> Drain() {
        std::vector<ManyMouseEvent> out;
        ManyMouseEvent e;
        while (ManyMouse_PollEvent(&e)) out.push_back(e);
        return out;
    }
};

TEST_F(Mice, InitOnceCountsTheMice) {
    AddMice(3);
    // No driver name before Init.
    EXPECT_EQ(ManyMouse_DriverName(), nullptr);
    ASSERT_EQ(ManyMouse_Init(), 3);
    // A second Init while active returns -1 and leaves the open mice as they are.
    EXPECT_EQ(ManyMouse_Init(), -1);  // already active
    EXPECT_STREQ(ManyMouse_DriverName(), "Linux evdev interface");
    EXPECT_STREQ(ManyMouse_DeviceName(2), "Mouse 2");
    EXPECT_EQ(ManyMouse_DeviceName(3), nullptr);
    ManyMouse_Quit();
    // Quit closes each of the three devices opened by Init.
    EXPECT_EQ(sCloses, 3);
    EXPECT_EQ(ManyMouse_DeviceName(0), nullptr);
    ManyMouseEvent e;
    EXPECT_EQ(ManyMouse_PollEvent(&e), 0);
    // A second Quit has nothing open, so the close count stays at 3.
    ManyMouse_Quit();  // nothing open: nothing happens
    EXPECT_EQ(ManyMouse_Init(), 3);
}

TEST_F(Mice, NoMiceIsNotAnError) {
    ASSERT_EQ(ManyMouse_Init(), 0);
    ManyMouseEvent e;
    EXPECT_EQ(ManyMouse_PollEvent(&e), 0);
}

TEST_F(Mice, TheTableHoldsThirtyTwoMice) {
    AddMice(40);
    // The first 32 offered are kept. The other 8 are turned down during the scan and closed, which
    // the count of 8 closes shows.
    EXPECT_EQ(ManyMouse_Init(), 32);
    EXPECT_EQ(sCloses, 8);
    EXPECT_STREQ(ManyMouse_DeviceName(31), "Mouse 31");
    EXPECT_EQ(ManyMouse_DeviceName(32), nullptr);
}

TEST_F(Mice, EventsArriveInOrderWithTheirDeviceNumbers) {
    AddMice(2);
    // As a mouse reports a click with the motion it came with: the button first.
    sDevices[0].pending = {Record(EV_REL, REL_X, 4), Record(EV_SYN, SYN_REPORT, 0), Record(EV_KEY, BTN_LEFT, 1),
                           Record(EV_REL, REL_X, 2), Record(EV_SYN, SYN_REPORT, 0)};
    sDevices[1].pending = {Record(EV_REL, REL_WHEEL, -1), Record(EV_REL, REL_Y, -2), Record(EV_SYN, SYN_REPORT, 0)};
    ASSERT_EQ(ManyMouse_Init(), 2);
    std::vector<ManyMouseEvent> events = Drain();
    // Device 0 gives x 4, then x 2 before its click, then the click. Device 1 gives y -2 (item 1)
    // before its wheel, though the wheel was recorded first.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].device, 0u);
    EXPECT_EQ(events[0].type, MANYMOUSE_EVENT_RELMOTION);
    EXPECT_EQ(events[0].value, 4);
    EXPECT_EQ(events[1].type, MANYMOUSE_EVENT_RELMOTION) << "a report's motion before its click";
    EXPECT_EQ(events[1].value, 2);
    EXPECT_EQ(events[2].type, MANYMOUSE_EVENT_BUTTON);
    EXPECT_EQ(events[3].device, 1u);
    EXPECT_EQ(events[3].item, 1u);
    EXPECT_EQ(events[4].type, MANYMOUSE_EVENT_SCROLL);
    EXPECT_EQ(events[4].value, -1);
    // Records that come later are read at the next poll; a report comes
    // whole, once its end has been read.
    sDevices[1].pending = {Record(EV_KEY, BTN_RIGHT, 0)};
    // A release without its report end is held, so the drain returns nothing.
    EXPECT_TRUE(Drain().empty());
    sDevices[1].pending = {Record(EV_SYN, SYN_REPORT, 0)};
    events = Drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].item, 1u);
    EXPECT_EQ(events[0].value, 0);
}

TEST_F(Mice, AFullRingKeepsTheNewest1024) {
    AddMice(1);
    // 1500 reports of one motion event each, all pending before Init, overfill the ring.
    for (int i = 0; i < 1500; ++i) {
        sDevices[0].pending.push_back(Record(EV_REL, REL_X, i + 1));
        sDevices[0].pending.push_back(Record(EV_SYN, SYN_REPORT, 0));
    }
    ASSERT_EQ(ManyMouse_Init(), 1);
    std::vector<ManyMouseEvent> events = Drain();
    ASSERT_EQ(events.size(), 1024u);
    // The oldest 476 are dropped, so the first kept value is 1500-1024+1 = 477.
    EXPECT_EQ(events.front().value, 1500 - 1024 + 1);
    EXPECT_EQ(events.back().value, 1500);
}

TEST_F(Mice, AnUnpluggedMouseIsReportedOnce) {
    AddMice(3);
    ASSERT_EQ(ManyMouse_Init(), 3);
    // This record is never delivered, because FakeRead fails on an unplugged device before looking
    // at pending records.
    sDevices[1].pending = {Record(EV_REL, REL_X, 1)};
    sDevices[1].unplugged = true;
    int disconnects = 0;
    unsigned device = 99;
    // Twelve rounds of polling still give a single disconnect, so the driver stops reading the
    // device after reporting it.
    for (int i = 0; i < 12; ++i) {
        ManyMouseEvent e;
        while (ManyMouse_PollEvent(&e)) {
            EXPECT_EQ(e.type, MANYMOUSE_EVENT_DISCONNECT);
            ++disconnects;
            device = e.device;
        }
    }
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(device, 1u);
    // The unplugged device was closed through the source, while the others stay open.
    EXPECT_FALSE(sDevices[1].open);
    EXPECT_TRUE(sDevices[0].open);
}

TEST_F(Mice, AbsolutePointersKeepTheirOwnPositionBesideRelativeMice) {
    // A relative mouse, then two pointers of different ranges, each starting
    // where the device says it is.
    AddMice(3);
    // Device 1 spans 0..32767 and starts at the right edge (x 32767, y 0). Device 2 spans 0..1000
    // and starts at (500, 250). Both positions are read through FakeAbsolute.
    sDevices[1].maximum = 32767;
    sDevices[1].x = 32767;
    sDevices[1].y = 0;
    sDevices[2].maximum = 1000;
    sDevices[2].x = 500;
    sDevices[2].y = 250;
    sDevices[0].pending = {Record(EV_REL, REL_X, 4), Record(EV_REL, REL_Y, -2), Record(EV_SYN, SYN_REPORT, 0)};
    sDevices[1].pending = {Record(EV_ABS, ABS_Y, 32767), Record(EV_SYN, SYN_REPORT, 0)};
    sDevices[2].pending = {Record(EV_ABS, ABS_X, 0), Record(EV_SYN, SYN_REPORT, 0), Record(EV_ABS, ABS_Y, 1000),
                           Record(EV_ABS, ABS_X, 1000), Record(EV_SYN, SYN_REPORT, 0)};
    ASSERT_EQ(ManyMouse_Init(), 3);
    std::vector<ManyMouseEvent> events = Drain();
    struct Expected {
        int type;
        unsigned device, item;
        int value;
    };
    // Device 1 moves y to its top and reports x unchanged at 65535. Device 2 first goes to x 0
    // with y 250 → 250*65535/1000 = 16383.75, rounded to 16384. Then both go to 1000 → 65535, x
    // before y though y was recorded first.
    const Expected expected[] = {
        {MANYMOUSE_EVENT_RELMOTION, 0, 0, 4},     {MANYMOUSE_EVENT_RELMOTION, 0, 1, -2},
        {MANYMOUSE_EVENT_ABSMOTION, 1, 0, 65535}, {MANYMOUSE_EVENT_ABSMOTION, 1, 1, 65535},
        {MANYMOUSE_EVENT_ABSMOTION, 2, 0, 0},     {MANYMOUSE_EVENT_ABSMOTION, 2, 1, 16384},
        {MANYMOUSE_EVENT_ABSMOTION, 2, 0, 65535}, {MANYMOUSE_EVENT_ABSMOTION, 2, 1, 65535},
    };
    ASSERT_EQ(events.size(), sizeof(expected) / sizeof(expected[0]));
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].type, expected[i].type);
        EXPECT_EQ(events[i].device, expected[i].device);
        EXPECT_EQ(events[i].item, expected[i].item);
        EXPECT_EQ(events[i].value, expected[i].value);
    }
}

// Uses whatever source is installed by default, since the fixture above reset it to null.
TEST(MiceOnThisMachine, ReadsWhatItMayAndNeverFails) {
    // In a container or without permission on /dev/input this finds 0 mice.
    int count = ManyMouse_Init();
    // Zero mice is a valid result, so only a negative count counts as failure.
    ASSERT_GE(count, 0);
    ManyMouseEvent e;
    // Reads up to ten events and drops them, to exercise polling without waiting on input.
    for (int i = 0; i < 10 && ManyMouse_PollEvent(&e); ++i) {
    }
    ManyMouse_Quit();
    // After Quit the driver name is null again, as it was before any Init.
    EXPECT_EQ(ManyMouse_DriverName(), nullptr);
}

}  // namespace
