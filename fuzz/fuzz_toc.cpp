// Fuzzes the package.toc reader: the check must refuse every TOC the tree
// builder cannot take safely; a TOC it accepts is built into a package and
// walked with lookups.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "brisvel/file/Data.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/resource/ResourceDatabase.h"

using namespace brisvel;

namespace {

const unsigned kCapacity = 1u << 16;
const char* const kRoot = "/fuzz/data";
std::string sBaseFolder;

void StartResources() {
    ResourceConfig config;
    config.databaseCapacity = kCapacity;
    std::snprintf(config.baseDirectory, sizeof(config.baseDirectory), "%s", sBaseFolder.c_str());
    Resource_Begin(config);
}

// Looks up names derived from the tree: every file of every directory, by its
// path relative to the root, in upper case: each must be found in its own
// folder (the check refuses names that only differ in case).
void Walk(ResourcePackage* package, ResourceDirectory* directory, const std::string& relative) {
    for (ResourceEntry* entry : directory->resources) {
        std::string name = relative.empty() ? entry->name : relative + "/" + entry->name;
        for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
        if (package->findDirectoryForFile(name.c_str()) != directory) std::abort();
        if (directory->getResourceWithName(FilePath_GetName(name.c_str())) != entry) std::abort();
    }
    for (ResourceDirectory* sub : directory->subdirectories)
        Walk(package, sub, relative.empty() ? sub->name : relative + "/" + sub->name);
}

void RemoveBaseFolder() {
    std::remove((sBaseFolder + "/package.toc").c_str());
    rmdir(sBaseFolder.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/velmorack-fuzz-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) std::abort();
    sBaseFolder = dir;
    // The smallest valid TOC: header and an empty root record.
    unsigned char toc[92] = {0};
    toc[4] = 3;
    toc[8] = 92;
    FILE* f = std::fopen((sBaseFolder + "/package.toc").c_str(), "wb");
    if (!f || std::fwrite(toc, 1, sizeof(toc), f) != sizeof(toc)) std::abort();
    std::fclose(f);
    std::atexit(RemoveBaseFolder);
    Kernel_Begin(KernelConfig());
    StartResources();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    if (size > 0xFFFFFF) return 0;
    Data* data = Data::CreateEmpty(unsigned(size));
    if (size > 0) std::memcpy(data->bytes, input, size);
    data->size = unsigned(size);

    const char* reason = nullptr;
    u32 directories = 0, files = 0;
    ResourceTocStatus status =
        ResourcePackage::CheckData(data->bytes, data->size, u32(std::strlen(kRoot)), &reason, &directories, &files);
    if (status == kResourceTocValid) {
        if (files > size / 40) std::abort();
        ResourceDatabase* database = Resource_GetDatabase();
        if (database->getNumUsedEntries() + files >= database->getCapacity()) {
            Resource_End();
            StartResources();
        }
        ResourcePackage package("fuzz");
        package.loadFromData(kRoot, data->bytes, data->size);
        if (!package.getRoot()) std::abort();
        Walk(&package, package.getRoot(), "");
        package.containsFile("a/b/../c/d.x");
        package.containsFile("/elsewhere/x");
    } else if (!reason) {
        std::abort();
    }
    data->release();
    return 0;
}
