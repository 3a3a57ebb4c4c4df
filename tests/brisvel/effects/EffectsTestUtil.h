// The effects tests' set-up: the recording device with the render module on a
// data folder holding the generated shaders, a texture and the effects files.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "EffectsFile.h"
#include "brisvel/anim/AnimResource.h"
#include "brisvel/effects/EffectsEmitter.h"
#include "brisvel/effects/EffectsResource.h"
#include "brisvel/effects/ParticleSystem.h"
#include "brisvel/file/Data.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderMemoryManager.h"
#include "brisvel/render/texture_fixture.h"
#include "brisvel/util/Random.h"

namespace effectstest {

using namespace brisvel;

inline std::string Bytes(const std::vector<u8>& v) { return std::string(v.begin(), v.end()); }

// A 2 x 2 white texture.
inline std::string WhiteTga() { return texturetest::Tga32(2, 2, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}); }

class EffectsFixture : public texturetest::RecordingDeviceTest {
protected:
    // Starts resources on the generated shaders plus the files, the render
    // module, and the animation and effects types.
    void startWith(std::map<std::string, std::string> files) {
        for (const char* s : {"error.qzshader", "flat.qzshader", "texture.qzshader", "shadowMap.qzshader"})
            files[std::string("Shaders/") + s] = testsupport::ReadFile(testsupport::DataDir() + "/Shaders/" + s);
        startResourcesOn(makeDataFolder(files));
        shaderDirectory = std::string(Resource_GetBaseDirectory()) + "/Shaders";
        RenderConfig c;
        c.shaderDirectory = shaderDirectory.c_str();
        Render_Begin(c);
        renderStarted = true;
        ResourceTypeManager* anims = Anim_Begin();
        ResourceTypeManager* effects = Effects_Begin();
        // Each registration hands back the manager of its type.
        EXPECT_EQ(anims, Resource_GetTypeManager(kResourceTypeAnim));
        EXPECT_NE(effects, nullptr);
        EXPECT_EQ(effects, Resource_GetTypeManager(kResourceTypeEffects));
    }
    void TearDown() override {
        if (renderStarted) {
            Resource_Sync();
            Effects_End();
            Anim_End();
            Render_End();
        }
        RecordingDeviceTest::TearDown();
    }

    // A resource read from the bytes outside the resource road, under a dynamic
    // id that owns what it embeds; the caller releases it.
    static EffectsResource* Load(const std::vector<u8>& bytes) {
        AutoResourceID id("loaded.qzefx", kResourceTypeEffects, AutoResourceID::kDynamic);
        EffectsResource* set = static_cast<EffectsResource*>(EffectsResource::CreateEmpty(id));
        Data* data = Data::CreateWithCopy(bytes.data(), unsigned(bytes.size()));
        set->loadFromData(data);
        data->release();
        return set;
    }

    std::string shaderDirectory;
    bool renderStarted = false;
};

}  // namespace effectstest
