// The resource system.
#pragma once

namespace brisvel {

// Logs every loaded resource (used on the out-of-memory path).
void Resource_DumpLoadedResources();

}  // namespace brisvel
