// A scripted source of mice for the several-mice driver: the scan finds a set
// number of mice and each read hands out the records queued for that mouse.
#pragma once

#include <linux/input.h>

#include <deque>
#include <utility>

#include "platform/mice/ManyMouseEvdev.h"

namespace testsupport {

struct FakeMice {
    static int& Count() {
        static int count = 0;
        return count;
    }
    static std::deque<std::pair<int, input_event>>& Records() {
        static std::deque<std::pair<int, input_event>> records;
        return records;
    }
    static const ManyMouseDeviceSource* Source() {
        static const ManyMouseDeviceSource source = {Scan, Read, Close, nullptr};
        return &source;
    }

    // Mouse m moves by value along axis 0 (horizontal) or 1 (vertical). Each
    // move and each button is a report of its own, ended as a mouse ends it.
    static void Move(int mouse, int axis, int value) { Report(mouse, EV_REL, axis == 0 ? REL_X : REL_Y, value); }
    static void Button(int mouse, int button, bool down) { Report(mouse, EV_KEY, BTN_LEFT + button, down ? 1 : 0); }

    static void Reset(int count) {
        Count() = count;
        Records().clear();
    }

private:
    static const int kFirstHandle = 100;

    static void Queue(int mouse, int type, int code, int value) {
        input_event r = {};
        r.type = __u16(type);
        r.code = __u16(code);
        r.value = value;
        Records().push_back({kFirstHandle + mouse, r});
    }
    static void Report(int mouse, int type, int code, int value) {
        Queue(mouse, type, code, value);
        Queue(mouse, EV_SYN, SYN_REPORT, 0);
    }
    static void Scan(ManyMouseFoundFunction found) {
        for (int i = 0; i < Count(); ++i) found(kFirstHandle + i, "Scripted mouse");
    }
    static int Read(int handle, input_event* record) {
        std::deque<std::pair<int, input_event>>& q = Records();
        for (auto it = q.begin(); it != q.end(); ++it) {
            if (it->first != handle) continue;
            *record = it->second;
            q.erase(it);
            return 1;
        }
        return 0;
    }
    static void Close(int) {}
};

}  // namespace testsupport
