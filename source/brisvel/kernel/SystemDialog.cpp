// Placeholder dialog queue: replaced by the queued dialogs.
#include "brisvel/kernel/SystemDialog.h"

namespace brisvel {

void SystemDialog::Update() {}

}  // namespace brisvel
