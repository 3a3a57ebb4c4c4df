// A device over the recording gpu driver with a shader and a material to draw
// the test model files (ModelFile.h) with.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ModelFile.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/render/RenderTestUtil.h"

namespace modeltest {

using namespace brisvel;

// A device over the recording driver with the standard shader, a material of it
// and a null material.
class ModelFixture : public rendertest::RecordingFixture {
protected:
    void SetUp() override {
        rendertest::RecordingFixture::SetUp();
        shader = rendertest::MakeStandardShader();
        material = Material::CreateEmpty(shader, 0);
        gNullMaterial = Material::CreateEmpty(shader, 1);
        gNullMaterial->setFaceCulling(0);
    }
    void TearDown() override {
        gRenderScene = nullptr;
        SafeRelease(gNullMaterial);
        SafeRelease(material);
        SafeRelease(shader);
        rendertest::RecordingFixture::TearDown();
    }

    // A loaded model resource from the bytes (not registered with the resource system).
    ModelResource* Load(const std::vector<u8>& bytes) {
        ModelResource* model = static_cast<ModelResource*>(ModelResource::CreateEmpty(0));
        model->initFromData(reinterpret_cast<const ModelData*>(bytes.data()), bytes.data(), u32(bytes.size()));
        return model;
    }

    ShaderResource* shader = nullptr;
    Material* material = nullptr;
};

}  // namespace modeltest
