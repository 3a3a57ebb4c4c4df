// Render models: drawable instances of a model resource. Each section of the
// model has its own material and hidden flag; a model is drawn rigidly with one
// matrix or skinned with joint matrices, after a visibility test of its
// bounding sphere (or its joints' spheres) against the current render scene's
// view. The scene graph's model nodes create, duplicate and draw them.
#pragma once

#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/math/Sphere.h"
#include "brisvel/math/Vector.h"
#include "brisvel/util/IndexSet.h"

namespace brisvel {

class EdgeMesh;
class Material;
class ModelResource;
struct ModelData;

class RenderModelSection {
public:
    RenderModelSection() = default;
    ~RenderModelSection();
    RenderModelSection(const RenderModelSection&) = delete;
    RenderModelSection& operator=(const RenderModelSection&) = delete;

    // Section `index` of the model, with that section's material (a reference added).
    void init(ModelResource* model, int index);
    // The same model, index, material (a reference added) and hidden flag as `other`.
    void copyFrom(const RenderModelSection& other);

    // Takes a reference to the new material and releases the old one (when they differ).
    void setMaterial(Material* material);
    Material* getMaterial() const { return material; }
    void setHidden(bool hide) { hidden = hide; }
    bool isHidden() const { return hidden; }
    int getIndex() const { return index; }
    int getNumMeshes() const;

    // Each mesh of the section with the matrix (and sort position) into the current scene.
    void draw(const TransformMatrix& m, const Vector3* sortPosition);
    // Each mesh with blend indices skinned by the joint matrices its palette
    // names; each other mesh rigidly by the matrix of its first palette joint
    // (joint 0 without a palette), sorted by that joint's sort matrix when sort
    // matrices are given. A mesh whose palette names a joint at or past `count`
    // is not drawn.
    void drawSkinned(const TransformMatrix* joints, int count, const TransformMatrix* sortMatrices);
    void drawNormals(const TransformMatrix&) {}
    void drawSkinnedNormals(const TransformMatrix*, int) {}

private:
    ModelResource* model = nullptr;  // not counted: the render model holds it
    i32 index = -1;
    Material* material = nullptr;    // counted
    bool hidden = false;
};

class RenderModel {
public:
    // A model on the resource (a reference added) with no sections.
    explicit RenderModel(ModelResource* resource);
    ~RenderModel();
    RenderModel(const RenderModel&) = delete;
    RenderModel& operator=(const RenderModel&) = delete;

    // One section per section the resource has at this moment.
    static RenderModel* CreateFromResource(ModelResource* resource);
    // Starts loading the file; null (logged) when it is not a model file.
    static RenderModel* LoadFromFileAsync(const char* name);
    // A model embedded in other data (see ModelResource::CreateFromData), with
    // its sections; null when the data is refused.
    static RenderModel* CreateFromData(const ModelData* header, const unsigned char* base, u32 size);
    // The same resource and copies of every section.
    RenderModel* createDuplicate() const;

    ModelResource* getResource() const { return resource; }
    EdgeMesh* getEdgeMesh() const;
    int getNumSections() const { return numSections; }
    RenderModelSection* getSectionAt(int i) { return &sections[i]; }
    // Vertices and triangles over every mesh of every section of the resource.
    int getNumVerts() const;
    int getNumTris() const;

    // Draws the model placed by one matrix when its bounding sphere is in view.
    void draw(const TransformMatrix& m);
    // Draws the model posed by joint matrices (one per skeleton joint): the
    // sections of the joints in view, skinned.
    void drawSkinned(const TransformMatrix* joints, int count);
    // Each joint's sphere, posed by its joint matrix, as a half-transparent
    // debug sphere (red, green, blue, magenta, yellow, cyan, then again).
    void drawJointSpheres(const TransformMatrix* joints, int count);

private:
    ModelResource* resource;              // counted
    RenderModelSection* sections = nullptr;  // owned
    i32 numSections = 0;
};

// The visibility test of render models against the current render scene's view.
class VisibilityTester {
public:
    // The one module-wide tester.
    static VisibilityTester& Get();

    // Takes the current scene's view and projection; false without a current scene.
    bool initView();
    // Whether the sphere, placed by the matrix, may be seen (initView first).
    bool testSphere(const Sphere& sphere, const TransformMatrix& m) const;
    // After initView: with one matrix, the model's bounding sphere under it (all
    // sections visible when it is in view); with any other count, each skeleton
    // joint's sphere under its joint matrix, the sections of every joint in view
    // becoming visible. Whether anything is visible.
    bool testModel(const ModelResource* model, const TransformMatrix* matrices, int count);
    bool isSectionVisible(int section) const { return section >= 0 && visible.isSet(unsigned(section)); }

    TransformMatrix view;
    f32 xFactor = 1.0f, yFactor = 1.0f;
    f32 near = 0.0f, far = 0.0f;
    f32 perspective = 1.0f;  // 1 perspective, 0 orthographic
    IndexSet visible{512};

private:
    VisibilityTester() = default;
};

}  // namespace brisvel
