// Several mice: the evdev record mapping, the driver's table, ring and
// disconnection check over a scripted device source, and the real devices.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/mice/ManyMouse.h"
#include "platform/mice/ManyMouseEvdev.h"

namespace {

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
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.code) + "/" + std::to_string(c.value));
        ManyMouseEvent e;
        ASSERT_EQ(ManyMouse_EventFromInput(3, Record(c.type, c.code, c.value), &e), c.made);
        if (!c.made) continue;
        EXPECT_EQ(e.type, c.eventType);
        EXPECT_EQ(e.device, 3u);
        EXPECT_EQ(e.item, c.item);
        EXPECT_EQ(e.value, c.eventValue);
        EXPECT_EQ(e.minval, 0);
        EXPECT_EQ(e.maxval, 0);
    }
}

// A scripted device source: each device has pending records and can be
// unplugged.
struct FakeDevice {
    std::string name;
    std::deque<input_event> pending;
    bool unplugged = false;
    bool open = false;
};
std::vector<FakeDevice> sDevices;
int sCloses = 0;

void FakeScan(ManyMouseFoundFunction found) {
    for (size_t i = 0; i < sDevices.size(); ++i) {
        sDevices[i].open = true;
        if (!found(int(i), sDevices[i].name.c_str())) {
            sDevices[i].open = false;
            ++sCloses;
        }
    }
}
int FakeRead(int handle, input_event* record) {
    FakeDevice& d = sDevices[size_t(handle)];
    if (!d.open) return -1;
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
const ManyMouseDeviceSource kFakeSource = {FakeScan, FakeRead, FakeClose};

class Mice : public ::testing::Test {
protected:
    void SetUp() override {
        sDevices.clear();
        sCloses = 0;
        ManyMouse_SetDeviceSource(&kFakeSource);
    }
    void TearDown() override {
        ManyMouse_Quit();
        ManyMouse_SetDeviceSource(nullptr);
    }
    void AddMice(int n) {
        for (int i = 0; i < n; ++i) sDevices.push_back(FakeDevice{"Mouse " + std::to_string(i), {}, false, false});
    }
    std::vector<ManyMouseEvent> Drain() {
        std::vector<ManyMouseEvent> out;
        ManyMouseEvent e;
        while (ManyMouse_PollEvent(&e)) out.push_back(e);
        return out;
    }
};

TEST_F(Mice, InitOnceCountsTheMice) {
    AddMice(3);
    EXPECT_EQ(ManyMouse_DriverName(), nullptr);
    ASSERT_EQ(ManyMouse_Init(), 3);
    EXPECT_EQ(ManyMouse_Init(), -1);  // already active
    EXPECT_STREQ(ManyMouse_DriverName(), "Linux evdev interface");
    EXPECT_STREQ(ManyMouse_DeviceName(2), "Mouse 2");
    EXPECT_EQ(ManyMouse_DeviceName(3), nullptr);
    ManyMouse_Quit();
    EXPECT_EQ(sCloses, 3);
    EXPECT_EQ(ManyMouse_DeviceName(0), nullptr);
    ManyMouseEvent e;
    EXPECT_EQ(ManyMouse_PollEvent(&e), 0);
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
    EXPECT_EQ(ManyMouse_Init(), 32);
    EXPECT_EQ(sCloses, 8);
    EXPECT_STREQ(ManyMouse_DeviceName(31), "Mouse 31");
    EXPECT_EQ(ManyMouse_DeviceName(32), nullptr);
}

TEST_F(Mice, EventsArriveInOrderWithTheirDeviceNumbers) {
    AddMice(2);
    sDevices[0].pending = {Record(EV_REL, REL_X, 4), Record(EV_SYN, SYN_REPORT, 0), Record(EV_KEY, BTN_LEFT, 1)};
    sDevices[1].pending = {Record(EV_REL, REL_Y, -2), Record(EV_REL, REL_WHEEL, -1)};
    ASSERT_EQ(ManyMouse_Init(), 2);
    std::vector<ManyMouseEvent> events = Drain();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].device, 0u);
    EXPECT_EQ(events[0].type, MANYMOUSE_EVENT_RELMOTION);
    EXPECT_EQ(events[1].type, MANYMOUSE_EVENT_BUTTON);
    EXPECT_EQ(events[2].device, 1u);
    EXPECT_EQ(events[2].item, 1u);
    EXPECT_EQ(events[3].type, MANYMOUSE_EVENT_SCROLL);
    EXPECT_EQ(events[3].value, -1);
    // Records that come later are read at the next poll.
    sDevices[1].pending = {Record(EV_KEY, BTN_RIGHT, 0)};
    events = Drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].item, 1u);
    EXPECT_EQ(events[0].value, 0);
}

TEST_F(Mice, AFullRingKeepsTheNewest1024) {
    AddMice(1);
    for (int i = 0; i < 1500; ++i) sDevices[0].pending.push_back(Record(EV_REL, REL_X, i + 1));
    ASSERT_EQ(ManyMouse_Init(), 1);
    std::vector<ManyMouseEvent> events = Drain();
    ASSERT_EQ(events.size(), 1024u);
    EXPECT_EQ(events.front().value, 1500 - 1024 + 1);
    EXPECT_EQ(events.back().value, 1500);
}

TEST_F(Mice, AnUnpluggedMouseIsReportedOnce) {
    AddMice(3);
    ASSERT_EQ(ManyMouse_Init(), 3);
    sDevices[1].pending = {Record(EV_REL, REL_X, 1)};
    sDevices[1].unplugged = true;
    int disconnects = 0;
    unsigned device = 99;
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
    EXPECT_FALSE(sDevices[1].open);
    EXPECT_TRUE(sDevices[0].open);
}

TEST(MiceOnThisMachine, ReadsWhatItMayAndNeverFails) {
    // In a container or without permission on /dev/input this finds 0 mice.
    int count = ManyMouse_Init();
    ASSERT_GE(count, 0);
    ManyMouseEvent e;
    for (int i = 0; i < 10 && ManyMouse_PollEvent(&e); ++i) {
    }
    ManyMouse_Quit();
    EXPECT_EQ(ManyMouse_DriverName(), nullptr);
}

}  // namespace
