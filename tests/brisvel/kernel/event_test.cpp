/*
 * Checks that Event_DispatchEvent passes each system and input event type to the matching
 * operation of the delegate, which is given through the config or Event_SetInputDelegate, and only
 * between Event_Begin and Event_End. It also checks ReferencedObject counting and FlexArray
 * growth. RecordingSystem and RecordingInput turn every operation into an entry, so the recorded
 * list shows which types reached an operation and in what order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brisvel/kernel/Event.h"
#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/kernel/ReferencedObject.h"

using namespace brisvel;

namespace {

// Each operation appends its own name, so the list shows which operations ran and in which order.
struct RecordingSystem : SystemEventDelegate {
    std::vector<std::string> calls;
    void requestQuit() override { calls.push_back("requestQuit"); }
    void applicationDidGainFocus() override { calls.push_back("gain"); }
    void applicationWillLoseFocus() override { calls.push_back("lose"); }
    void systemWillSleep() override { calls.push_back("sleep"); }
    void systemDidWake() override { calls.push_back("wake"); }
    void renderDeviceLost() override { calls.push_back("lost"); }
    void renderDeviceGained() override { calls.push_back("gained"); }
    void overlayDidActivate() override { calls.push_back("overlayOn"); }
    void overlayDidDeactivate() override { calls.push_back("overlayOff"); }
    void safeAreaUpdate() override { calls.push_back("safeArea"); }
    void windowDidGainFocus(const WindowEvent*) override { calls.push_back("windowGain"); }
    void windowWillLoseFocus(const WindowEvent*) override { calls.push_back("windowLose"); }
    void windowDidResize(const WindowEvent*) override { calls.push_back("resize"); }
};

// Each operation appends its position in the declaration, 1 to 16, so the expected list is simply
// 1 through 16.
struct RecordingInput : InputEventDelegate {
    std::vector<int> calls;
    void mouseButtonDown(const MouseEvent*) override { calls.push_back(1); }
    void mouseButtonUp(const MouseEvent*) override { calls.push_back(2); }
    void mouseWheelMoved(const MouseEvent*) override { calls.push_back(3); }
    void mouseDragged(const MouseEvent*) override { calls.push_back(4); }
    void mouseMoved(const MouseEvent*) override { calls.push_back(5); }
    void mouseLeftWindow(const MouseEvent*) override { calls.push_back(6); }
    void keyDown(const KeyEvent*) override { calls.push_back(7); }
    void keyUp(const KeyEvent*) override { calls.push_back(8); }
    void gamepadConnected(const GamepadEvent*) override { calls.push_back(9); }
    void gamepadDisconnected(const GamepadEvent*) override { calls.push_back(10); }
    void gamepadButtonDown(const GamepadEvent*) override { calls.push_back(11); }
    void gamepadButtonUp(const GamepadEvent*) override { calls.push_back(12); }
    void touchBegan(const TouchEvent*) override { calls.push_back(13); }
    void touchMoved(const TouchEvent*) override { calls.push_back(14); }
    void touchEnded(const TouchEvent*) override { calls.push_back(15); }
    void touchCancelled(const TouchEvent*) override { calls.push_back(16); }
};

}  // namespace

// Fifteen types, 0 to 14, are sent and thirteen names come back, one per operation in declared
// order, so two of the types reach no operation.
TEST(Event, SystemEventsReachTheirOperation) {
    RecordingSystem system;
    KernelConfig config;
    config.systemDelegate = &system;
    SystemEvent before{1};
    // Dispatch before Event_Begin and after Event_End records nothing, so type 1 sent at both ends
    // adds no entry.
    Event_DispatchEvent(&before);  // before Event_Begin: nothing
    Event_Begin(config);
    for (int type = 0; type <= 14; ++type) {
        SystemEvent e{type};
        Event_DispatchEvent(&e);
    }
    Event_End();
    Event_DispatchEvent(&before);
    std::vector<std::string> expected = {"requestQuit", "gain", "lose", "sleep", "wake", "lost", "gained",
                                         "overlayOn", "overlayOff", "safeArea", "windowGain", "windowLose", "resize"};
    EXPECT_EQ(system.calls, expected);
}

// Of the eighteen input types 0 to 17, sixteen reach an operation, each once and in the order the
// operations are declared.
TEST(Event, InputEventsReachTheirOperation) {
    RecordingInput input;
    KernelConfig config;
    Event_Begin(config);
    InputEvent e{1};
    // With no input delegate the event is dropped, not held for later: the expected list has no
    // extra entry for it.
    Event_DispatchEvent(&e);  // no input delegate yet
    Event_SetInputDelegate(&input);
    for (int type = 0; type <= 17; ++type) {
        InputEvent ev{type};
        Event_DispatchEvent(&ev);
    }
    Event_End();
    std::vector<int> expected;
    for (int i = 1; i <= 16; ++i) expected.push_back(i);
    EXPECT_EQ(input.calls, expected);
}

namespace {
int sDestroyed = 0;
struct Counted : ReferencedObject {
    ~Counted() override { ++sDestroyed; }
};
}  // namespace

// A new object starts at one reference. Two addReference calls make 3, one release makes 2, and
// the last two releases reach 0 and run the destructor once.
TEST(ReferencedObject, ReleaseDestroysAtTheLastReference) {
    sDestroyed = 0;
    Counted* c = new Counted();
    c->addReference();
    c->addReference();
    c->release();
    EXPECT_EQ(c->getReferenceCount(), 2);
    c->release();
    c->release();
    EXPECT_EQ(sDestroyed, 1);

    // Storage not owned by the count: only the destructor runs.
    alignas(Counted) unsigned char storage[sizeof(Counted)];
    // One release from the starting count of one destroys the object, so sDestroyed goes from 1 to
    // 2.
    Counted* placed = new (storage) Counted();
    placed->setAllocationType(ReferencedObject::kAllocationNotOwned);
    placed->release();
    EXPECT_EQ(sDestroyed, 2);
}

// Capacity is 16 after the first append and doubles when full: the 17th item makes it 32 and the
// 33rd makes it 64. insert at 0 shifts every item up one, so the last of 34 items, 33, sits at
// index 33. After removeAt(0), item 17 is at index 16.
TEST(FlexArray, GrowsByCountOrSixteen) {
    FlexArray<int> a;
    a.append(1);
    EXPECT_EQ(a.capacity, 16);
    for (int i = 2; i <= 17; ++i) a.append(i);
    EXPECT_EQ(a.capacity, 32);
    for (int i = 18; i <= 33; ++i) a.append(i);
    EXPECT_EQ(a.capacity, 64);
    a.insert(0, 0);
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ(a[33], 33);
    a.removeAt(0);
    EXPECT_EQ(a.count, 33);
    EXPECT_EQ(a.indexOf(17), 16);
}

// Appending or inserting one of the array's own items while it grows: the value is
// read before the old storage is freed.
TEST(FlexArray, OwnItemsSurviveTheGrowth) {
    FlexArray<int> a;
    for (int i = 0; i < 16; ++i) a.append(100 + i);
    // The array is full, so the next append must grow while a[3] still refers to the old storage.
    ASSERT_EQ(a.count, a.capacity);
    a.append(a[3]);
    EXPECT_EQ(a[16], 103);
    while (a.count < a.capacity) a.append(0);
    a.insert(0, a[16]);
    EXPECT_EQ(a[0], 103);
    EXPECT_EQ(a[17], 103);
}
