// The kernel started for the animation tests, and a set loaded from bytes.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "AnimFile.h"
#include "brisvel/anim/AnimResource.h"
#include "brisvel/kernel/Kernel.h"

namespace animtest {

using namespace brisvel;

class AnimFixture : public ::testing::Test {
protected:
    void SetUp() override { Kernel_Begin(KernelConfig()); }
    void TearDown() override { Kernel_End(); }

    // A resource read from the bytes (not registered with the resource system);
    // the caller releases it.
    static AnimResource* Load(const std::vector<u8>& bytes) {
        AnimResource* set = static_cast<AnimResource*>(AnimResource::CreateEmpty(0));
        set->initFromData(reinterpret_cast<const AnimSetData*>(bytes.data()), bytes.data(), u32(bytes.size()));
        return set;
    }
};

}  // namespace animtest
