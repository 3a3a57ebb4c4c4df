// Placeholder resource system: replaced by the resource road.
#include "brisvel/resource/Resource.h"

namespace brisvel {

void Resource_DumpLoadedResources() {}

}  // namespace brisvel
