// Placeholder debug layer: replaced by the dashboards.
#include "brisvel/debug/Debug.h"

namespace brisvel {

void Debug_Begin() {}
void Debug_End() {}

}  // namespace brisvel
