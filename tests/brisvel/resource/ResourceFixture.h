// A running kernel and resource system on a temporary data folder, with test
// resource types: "tst" (type 50, no invalid resource) and "tsx" (type 51, with
// an invalid resource).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ResourceTestData.h"
#include "brisvel/file/Data.h"
#include "brisvel/file/File.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/kernel/Log.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/resource/ResourceDatabase.h"

namespace resourcetest {

using namespace brisvel;

const ResourceType kTestType = ResourceType(50);
const ResourceType kTestTypeWithInvalid = ResourceType(51);

// What the test resources did, in order ("start <name>", "parse <name>").
inline std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}
inline int& ReadsInFlight() {
    static int count = 0;
    return count;
}

// A resource that keeps its file's text. A text "needs <name>" loads that file
// as a dependency; "embeds <n>" makes n embedded resources; "never" never
// becomes usable.
class TestResource : public Resource {
public:
    static Resource* Create(unsigned id) { return new TestResource(id); }
    explicit TestResource(unsigned id) : Resource(id) {}
    ~TestResource() override {
        SafeRelease(dependency);
        for (Resource* r : embedded) r->release();
    }
    void notifyFileWillStartLoading(InputFile*) override {
        EXPECT_EQ(ReadsInFlight(), 0) << "only one file may be read at a time";
        ++ReadsInFlight();
        Events().push_back(std::string("start ") + getName());
    }
    void loadFromData(Data* data) override {
        --ReadsInFlight();
        text.assign(reinterpret_cast<const char*>(data->bytes), data->size);
        Events().push_back(std::string("parse ") + getName());
        if (text.rfind("needs ", 0) == 0) dependency = Resource_LoadFromFileAsync(text.c_str() + 6);
        if (text.rfind("embeds ", 0) == 0) {
            int n = std::atoi(text.c_str() + 7);
            for (int i = 0; i < n; ++i) {
                AutoResourceID id(("part" + std::to_string(i)).c_str(), kTestType, AutoResourceID::kEmbedded);
                TestResource* part = new TestResource(id);
                part->addMemoryUsage(kMemoryRegionMain, 1000);
                part->doneLoading();
                embedded.push_back(part);
            }
        }
        if (text != "never") doneLoading();
    }
    std::string text;
    Resource* dependency = nullptr;
    std::vector<Resource*> embedded;
};

class ResourceFixture : public testing::Test {
protected:
    void SetUp() override {
        Events().clear();
        ReadsInFlight() = 0;
        Kernel_Begin(KernelConfig());
    }

    // Starts the resource system on a data folder holding the tree.
    void Start(const TocDir& root, const std::vector<std::string>& skip = {}) {
        folder = MakeDataFolder("road", root, skip);
        StartOn(folder);
    }
    void StartOn(const std::string& base) {
        ResourceConfig config;
        std::strcpy(config.baseDirectory, base.c_str());
        Resource_Begin(config);
        started = true;
        const char* tst[] = {"tst"};
        const char* tsx[] = {"tsx"};
        Resource_RegisterType(kTestType, TestResource::Create, tst, 1);
        ResourceTypeManager* withInvalid = Resource_RegisterType(kTestTypeWithInvalid, TestResource::Create, tsx, 1);
        AutoResourceID id("invalid", kTestTypeWithInvalid, AutoResourceID::kDynamic);
        invalid = new TestResource(id);
        invalid->doneLoading();
        withInvalid->setInvalidResource(invalid);
        invalid->release();  // the manager holds it
    }

    void TearDown() override {
        if (started) Resource_End();
        Kernel_End();
    }

    void UpdateUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 1000000 && !done(); ++i) Kernel_Update();
        ASSERT_TRUE(done());
    }

    static std::string LastLog() { return gLogManager->getLastLog(); }

    std::string folder;
    bool started = false;
    Resource* invalid = nullptr;
};

}  // namespace resourcetest
