// Placeholder file queue: replaced by the asynchronous queue.
#include "brisvel/file/File.h"

namespace brisvel {

void File_Begin(const KernelConfig&) {}
void File_End() {}
void File_Update() {}
void File_Sync() {}

}  // namespace brisvel
