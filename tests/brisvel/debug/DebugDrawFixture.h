// A recording device with a perspective scene begun at the identity camera,
// for the tests of debug shapes.
#pragma once

#include "../model/ModelTestUtil.h"
#include "brisvel/render/RenderScene.h"

namespace debugtest {

using namespace brisvel;

class DebugDrawFixture : public modeltest::ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        ProjectionMatrix p;
        p.setPerspective(1.0f, 1.0f, 1.0f, 100.0f);
        scene.setProjection(p);
        scene.beginScene(gIdentityMatrix);
    }
    void TearDown() override {
        scene.beginScene(gIdentityMatrix);  // lets go of the queued meshes
        ModelFixture::TearDown();
    }

    RenderScene scene;
};

}  // namespace debugtest
