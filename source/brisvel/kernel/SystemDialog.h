// Queued system error dialogs, shown one at a time from the kernel's update.
#pragma once

namespace brisvel {

class SystemDialog {
public:
    static void Update();
};

}  // namespace brisvel
