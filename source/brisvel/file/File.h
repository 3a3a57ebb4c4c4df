// The file module: asynchronous reads through the file queue, files and folders.
#pragma once

#include "brisvel/kernel/Kernel.h"

namespace brisvel {

void File_Begin(const KernelConfig& config);
void File_End();
void File_Update();
void File_Sync();

}  // namespace brisvel
