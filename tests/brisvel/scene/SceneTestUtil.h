// A recording device and a resource system on a folder of written scene files,
// with the generated data's flat shader for scene materials.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "../model/ModelTestUtil.h"
#include "../resource/ResourceTestData.h"
#include "SceneFile.h"
#include "TestSupport.h"
#include "brisvel/anim/AnimResource.h"
#include "brisvel/render/Shader.h"
#include "brisvel/resource/Resource.h"
#include "brisvel/scene/SceneResource.h"

namespace scenetest {

using namespace brisvel;
using namespace scenefile;

class SceneFixture : public modeltest::ModelFixture {
protected:
    // Files to write before the resource system starts (name -> bytes).
    std::map<std::string, std::vector<u8>> files;

    void SetUp() override { ModelFixture::SetUp(); }
    void TearDown() override {
        if (started) {
            Resource_Sync();
            Scene_End();
            Anim_End();
            Resource_UnregisterType(kResourceTypeShader);
            Resource_End();
        }
        ModelFixture::TearDown();
    }

    // Writes `files` and the shader into a fresh data folder and starts on it.
    void Start() {
        resourcetest::TocDir root, shaders;
        shaders.name = "Shaders";
        shaders.files = {"flat.qzshader"};
        root.dirs = {shaders};
        for (const auto& f : files) root.files.push_back(f.first);
        folder = resourcetest::MakeDataFolder("scenes", root);
        for (const auto& f : files)
            testsupport::WriteFile(folder + "/" + f.first, std::string(f.second.begin(), f.second.end()));
        testsupport::WriteFile(folder + "/Shaders/flat.qzshader",
                               testsupport::ReadFile(testsupport::DataDir() + "/Shaders/flat.qzshader"));
        ResourceConfig config;
        std::strcpy(config.baseDirectory, folder.c_str());
        Resource_Begin(config);
        const char* shaderExtensions[] = {"qzshader"};
        Resource_RegisterType(kResourceTypeShader, ShaderResource::CreateEmpty, shaderExtensions, 1);
        // Each registration hands back the manager of its type.
        ResourceTypeManager* anims = Anim_Begin();
        ResourceTypeManager* scenes = Scene_Begin();
        EXPECT_NE(anims, nullptr);
        EXPECT_EQ(anims, Resource_GetTypeManager(kResourceTypeAnim));
        EXPECT_EQ(scenes, Resource_GetTypeManager(kResourceTypeScene));
        EXPECT_EQ(scenes ? scenes->getType() : ResourceType(0), kResourceTypeScene);
        started = true;
    }

    // The loaded scene of a written file (the caller releases it).
    SceneResource* LoadScene(const char* name) {
        SceneResource* scene = SceneResource::LoadFromFileAsync(name);
        if (scene) Resource_BlockUntilLoaded(scene);
        return scene;
    }

    std::string folder;
    bool started = false;
};

// A scene of every node type: root (transform animation), a model under it
// (skeleton 0, scene material 0 on section 0, two anchors, a blend map,
// section-visibility animation), a point light, a camera, an atmosphere and a
// plain child of the model; one skeleton of two joints; one scene material
// (colour and alpha animations, light set 1); light sets 0x1, 0x6.
inline SceneWriter FullScene() {
    SceneWriter s;
    Node root;
    root.name = "root";
    root.bindings = {Bind(3, kSceneAnimTransform)};
    s.add(root);
    Node model;
    model.name = "model";
    model.type = kSceneObjectModel;
    model.parent = 0;
    model.transform = Translation(1, 2, 3);
    model.skeleton = 0;
    model.materials = {{0, {0}}};
    Anchor self, joint;
    self.name = "self";
    self.position[1] = 5;
    joint.name = "hand";
    joint.joint = 1;
    model.anchors = {self, joint};
    model.blendSources = {0, 1};
    model.bindings = {Bind(6, kSceneAnimSectionVisibility)};
    s.add(model);
    Node light;
    light.name = "light";
    light.type = kSceneObjectLight;
    light.parent = 0;
    s.add(light);
    Node camera;
    camera.name = "camera";
    camera.type = kSceneObjectCamera;
    camera.parent = 0;
    s.add(camera);
    Node atmosphere;
    atmosphere.name = "atmosphere";
    atmosphere.type = kSceneObjectAtmosphere;
    atmosphere.parent = 0;
    s.add(atmosphere);
    Node child;
    child.name = "child";
    child.parent = 1;
    s.add(child);
    Skeleton skeleton;
    skeleton.name = "bones";
    skeleton.joints = {SceneJointData{Translation(0, 1, 0), -1}, SceneJointData{Translation(0, 2, 0), 0}};
    s.skeletons = {skeleton};
    MaterialSpec material;
    material.name = "paint";
    material.lightSet = 1;
    material.bindings = {Bind(2, kSceneAnimDiffuse), Bind(0, kSceneAnimAlpha)};
    s.materials = {material};
    s.lightSets = {0x1, 0x6};
    return s;
}

}  // namespace scenetest
