// The debug layer: dashboards and the console.
#pragma once

namespace brisvel {

void Debug_Begin();
void Debug_End();

}  // namespace brisvel
