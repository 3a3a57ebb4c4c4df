/*
 * Draws model resources through per-instance sections, each holding its own counted material and
 * hidden flag. A rigid draw runs the module-wide VisibilityTester (initView, then a
 * bounding-sphere test) and has each section queue its meshes with one matrix. A skinned draw lets
 * testModel mark the visible sections from joint spheres, builds skin matrices into a static
 * scratch list, and each section picks its meshes' palette matrices from that list. Each draw
 * refills the two scratch lists and the tester's visible set, and isSectionVisible only reflects
 * the test run just before it.
 */
#include "brisvel/model/RenderModel.h"

#include <cmath>

#include "brisvel/debug/DebugDraw.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/model/ModelResource.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderDevice.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/render/VertexDeclaration.h"
#include "brisvel/resource/Resource.h"

namespace brisvel {

namespace {

// The joint matrices of a skinned draw (the model matrix per joint, or each
// joint's pose times its inverse bind matrix), filled before sections are queued.
FlexArray<TransformMatrix>& JointScratch() {
    // Filled by RenderModel::draw and drawSkinned; sections read its items while filling
    // PaletteScratch, which is why the palette needs a list of its own.
    static FlexArray<TransformMatrix> list;
    return list;
}

// The matrices of one mesh's joint palette, filled before the mesh is queued.
FlexArray<TransformMatrix>& PaletteScratch() {
    static FlexArray<TransformMatrix> list;
    return list;
}

const u32 kJointColours[6] = {0x80FF0000u, 0x8000FF00u, 0x800000FFu, 0x80FF00FFu, 0x80FFFF00u, 0x8000FFFFu};

// Only custom meshes expose a vertex buffer; any other mesh type yields null, so drawSkinned draws
// it rigidly and the counts fall back to the mesh's own.
VertexBuffer* VertexBufferOf(RenderMesh* mesh) {
    return mesh && mesh->getMeshType() == kRenderMeshCustom ? static_cast<CustomRenderMesh*>(mesh)->getVertexBuffer()
                                                            : nullptr;
}

// Logs a mesh left out of a skinned draw, once per run.
void NoteUndrawable(int joint, int count) {
    // One flag for every mesh and both failure kinds (a bad joint or a palette that is too long),
    // so only the first such mesh of a run is logged.
    static bool noted = false;
    if (noted) return;
    noted = true;
    Kernel_Log("model: a mesh names joint %d of %d joint matrices (or more than %d); it is not drawn", joint, count,
               int(kMaxLocalTransforms));
}

}  // namespace

// ---------------------------------------------------------------------------
// RenderModelSection

RenderModelSection::~RenderModelSection() { SafeRelease(material); }

// The new material gains its reference before the old one is released, so re-initialising with the
// same material never drops its last reference; an out-of-range index leaves a null material.
void RenderModelSection::init(ModelResource* m, int i) {
    model = m;
    index = i;
    Material* fresh = m && i >= 0 && i < m->getNumSections() ? m->getSection(i).material : nullptr;
    if (fresh) fresh->addReference();
    SafeRelease(material);
    material = fresh;
}

// Same add-then-release order, which also covers two sections sharing one material.
void RenderModelSection::copyFrom(const RenderModelSection& other) {
    model = other.model;
    index = other.index;
    if (other.material) other.material->addReference();
    SafeRelease(material);
    material = other.material;
    hidden = other.hidden;
}

void RenderModelSection::setMaterial(Material* m) {
    if (m == material) return;
    if (m) m->addReference();
    SafeRelease(material);
    material = m;
}

int RenderModelSection::getNumMeshes() const {
    return model && index >= 0 && index < model->getNumSections() ? model->getSection(index).numMeshes : 0;
}

// The hidden flag is not checked here; RenderModel checks it before calling. Meshes without a
// render mesh are skipped.
void RenderModelSection::draw(const TransformMatrix& m, const Vector3* sortPosition) {
    RenderScene* scene = gRenderScene;
    if (!scene || !model || index < 0 || index >= model->getNumSections()) return;
    const ModelResource::Section& section = model->getSection(index);
    for (int i = 0; i < section.numMeshes; ++i)
        if (section.meshes[i].renderMesh) scene->drawLocalMesh(section.meshes[i].renderMesh, material, m, sortPosition);
}

void RenderModelSection::drawSkinned(const TransformMatrix* joints, int count, const TransformMatrix* sortMatrices) {
    RenderScene* scene = gRenderScene;
    if (!scene || !model || index < 0 || index >= model->getNumSections()) return;
    // Without joints every palette lookup fails the range check, so only nothing-to-look-up cases
    // are left out too: no mesh is drawn.
    if (!joints) count = 0;
    const ModelResource::Section& section = model->getSection(index);
    for (int i = 0; i < section.numMeshes; ++i) {
        const ModelResource::Mesh& mesh = section.meshes[i];
        if (!mesh.renderMesh) continue;
        VertexBuffer* vb = VertexBufferOf(mesh.renderMesh);
        // Skinned path: palette entry k becomes matrix k, so a vertex's blend index k means joint
        // palette[k]. Example: palette {3, 7} with count 5 finds joint 7 out of range, logs it and
        // skips the mesh.
        if (vb && vb->hasIndices()) {
            FlexArray<TransformMatrix>& palette = PaletteScratch();
            palette.clear();
            bool drawable = mesh.palette.count <= kMaxLocalTransforms;
            for (int k = 0; k < mesh.palette.count && drawable; ++k) {
                int j = mesh.palette[k];
                if (j < 0 || j >= count) {
                    NoteUndrawable(j, count);
                    drawable = false;
                    break;
                }
                palette.append(joints[j]);
            }
            if (!drawable) {
                // A palette longer than kMaxLocalTransforms never enters the loop, so it is logged
                // here with its length in place of a joint.
                if (mesh.palette.count > kMaxLocalTransforms) NoteUndrawable(mesh.palette.count, count);
                continue;
            }
            scene->drawSkinnedMesh(mesh.renderMesh, material, palette.items, palette.count, nullptr);
        } else {
            // Rigid path: the first palette joint, or joint 0. The sort position comes from
            // sortMatrices when given because RenderModel::drawSkinned passes skin matrices, whose
            // translation includes the inverse bind and is not where the joint is.
            int j = mesh.palette.count > 0 ? mesh.palette[0] : 0;
            if (j < 0 || j >= count) {
                NoteUndrawable(j, count);
                continue;
            }
            const TransformMatrix& m = joints[j];
            Vector3 sort = sortMatrices ? sortMatrices[j].getTranslation() : m.getTranslation();
            scene->drawLocalMesh(mesh.renderMesh, material, m, &sort);
        }
    }
}

// ---------------------------------------------------------------------------
// RenderModel

RenderModel::RenderModel(ModelResource* r) : resource(r) {
    // The model's own reference; sections point at the resource without counting it.
    if (resource) resource->addReference();
}

// Sections go first, releasing their materials, while the resource they point at is still held.
RenderModel::~RenderModel() {
    delete[] sections;
    SafeRelease(resource);
}

// The section count is taken now; sections the resource has later get no RenderModelSection.
RenderModel* RenderModel::CreateFromResource(ModelResource* r) {
    if (!r) return nullptr;
    RenderModel* model = new RenderModel(r);
    model->numSections = r->getNumSections();
    if (model->numSections > 0) model->sections = new RenderModelSection[size_t(model->numSections)];
    for (int i = 0; i < model->numSections; ++i) model->sections[i].init(r, i);
    return model;
}

RenderModel* RenderModel::LoadFromFileAsync(const char* name) {
    // The RenderModel adds its own reference, so the loader's reference is released on every path,
    // leaving the model as the holder.
    Resource* r = Resource_LoadFromFileAsync(name);
    if (!r) return nullptr;
    if (r->getType() != kResourceTypeModel) {
        Kernel_Log("model: %s is not a model file", name ? name : "(null)");
        r->release();
        return nullptr;
    }
    RenderModel* model = CreateFromResource(static_cast<ModelResource*>(r));
    r->release();
    return model;
}

RenderModel* RenderModel::CreateFromData(const ModelData* header, const unsigned char* base, u32 size) {
    ModelResource* r = ModelResource::CreateFromData(header, base, size);
    if (!r) return nullptr;
    RenderModel* model = CreateFromResource(r);
    r->release();
    return model;
}

// The copy shares the resource and copies each section's material and hidden flag.
RenderModel* RenderModel::createDuplicate() const {
    RenderModel* copy = new RenderModel(resource);
    copy->numSections = numSections;
    if (numSections > 0) copy->sections = new RenderModelSection[size_t(numSections)];
    for (int i = 0; i < numSections; ++i) copy->sections[i].copyFrom(sections[i]);
    return copy;
}

EdgeMesh* RenderModel::getEdgeMesh() const { return resource ? resource->getEdgeMesh() : nullptr; }

int RenderModel::getNumVerts() const {
    int total = 0;
    for (int s = 0; resource && s < resource->getNumSections(); ++s) {
        const ModelResource::Section& section = resource->getSection(s);
        for (int m = 0; m < section.numMeshes; ++m) {
            RenderMesh* mesh = section.meshes[m].renderMesh;
            if (!mesh) continue;
            VertexBuffer* vb = VertexBufferOf(mesh);
            total += vb ? vb->getNumVertices() : mesh->getNumVertices();
        }
    }
    return total;
}

// Each three indices make one triangle: 36 indices give 12.
int RenderModel::getNumTris() const {
    int total = 0;
    for (int s = 0; resource && s < resource->getNumSections(); ++s) {
        const ModelResource::Section& section = resource->getSection(s);
        for (int m = 0; m < section.numMeshes; ++m) {
            RenderMesh* mesh = section.meshes[m].renderMesh;
            if (!mesh) continue;
            IndexBuffer* ib = mesh->getIndexBuffer();
            total += (ib ? ib->getNumIndices() : mesh->getNumIndices()) / 3;
        }
    }
    return total;
}

// Whole-model sphere test only. setAll clears any earlier joint-based result, so every section
// passes isSectionVisible. With a skeleton, each joint gets m, so skinned meshes are drawn as
// stored, placed by m.
void RenderModel::draw(const TransformMatrix& m) {
    VisibilityTester& tester = VisibilityTester::Get();
    if (!resource || !tester.initView()) return;
    if (!tester.testSphere(resource->getSphere(), m)) return;
    tester.visible.setAll();
    if (!resource->getSkeleton()) {
        for (int i = 0; i < numSections; ++i)
            if (!sections[i].isHidden()) sections[i].draw(m, nullptr);
        return;
    }
    FlexArray<TransformMatrix>& list = JointScratch();
    list.clear();
    for (int j = 0; j < resource->getNumJoints(); ++j) list.append(m);
    for (int i = 0; i < numSections; ++i)
        if (!sections[i].isHidden() && tester.isSectionVisible(sections[i].getIndex()))
            sections[i].drawSkinned(list.items, list.count, nullptr);
}

// With one matrix, testModel tests the whole model's sphere under joints[0]. Without a skeleton
// the given matrices are passed on unchanged.
void RenderModel::drawSkinned(const TransformMatrix* joints, int count) {
    if (!resource || !joints || count < 1) return;
    VisibilityTester& tester = VisibilityTester::Get();
    if (!tester.testModel(resource, joints, count)) return;
    const TransformMatrix* list = joints;
    int listCount = count;
    if (resource->getSkeleton()) {
        // Each joint's pose after its inverse bind matrix; joints past the pose have none.
        FlexArray<TransformMatrix>& scratch = JointScratch();
        scratch.clear();
        // Only joints both posed and in the skeleton get skin matrices: 30 matrices for 24 joints
        // gives 24, and palettes naming joint 24 or later are not drawn.
        listCount = count < resource->getNumJoints() ? count : resource->getNumJoints();
        for (int i = 0; i < listCount; ++i) {
            TransformMatrix skin;
            Matrix_Mul3x4(&skin, joints[i], resource->getJoint(i).inverseBind);
            scratch.append(skin);
        }
        list = scratch.items;
    }
    for (int i = 0; i < numSections; ++i)
        if (!sections[i].isHidden() && tester.isSectionVisible(sections[i].getIndex()))
            sections[i].drawSkinned(list, listCount, joints);
}

// Covers only joints that both have a matrix and exist in the skeleton; colours repeat every six
// joints.
void RenderModel::drawJointSpheres(const TransformMatrix* joints, int count) {
    if (!resource || !joints) return;
    int n = count < resource->getNumJoints() ? count : resource->getNumJoints();
    for (int j = 0; j < n; ++j) {
        const Sphere& sphere = resource->getJoint(j).sphere;
        Debug_DrawSolidSphere(Matrix_TransformPoint(sphere.centre, joints[j]), sphere.radius, kJointColours[j % 6]);
    }
}

// ---------------------------------------------------------------------------
// VisibilityTester

VisibilityTester& VisibilityTester::Get() {
    static VisibilityTester tester;
    return tester;
}

// Perspective keeps tan of half the field of view (x scaled by aspect) as slopes; orthographic
// keeps the half-extents |left| and |top| as fixed bounds.
bool VisibilityTester::initView() {
    const RenderScene* scene = gRenderScene;
    if (!scene) return false;
    view = scene->getView();
    const ProjectionMatrix& p = scene->getProjection();
    if (p.fieldOfView != 0.0f) {
        perspective = 1.0f;
        yFactor = std::tan(p.fieldOfView * 0.5f);
        xFactor = yFactor * p.aspect;
    } else {
        perspective = 0.0f;
        xFactor = std::fabs(p.left);
        yFactor = std::fabs(p.top);
    }
    near = p.near;
    far = p.far;
    return true;
}

// Tested in view space against a radius scaled by the largest axis scale, so non-uniform scaling
// never shrinks the sphere below its real extent. Example: a 90 degree field of view gives yFactor
// 1, so a centre at z 9 passes while |y| minus r is at most 10; orthographic spread stays 1.
bool VisibilityTester::testSphere(const Sphere& sphere, const TransformMatrix& m) const {
    Vector3 v = Matrix_TransformPoint(Matrix_TransformPoint(sphere.centre, m), view);
    Vector3 scale = m.getScale();
    f32 largest = scale.x > scale.y ? scale.x : scale.y;
    if (scale.z > largest) largest = scale.z;
    f32 r = sphere.radius * largest;
    f32 spread = perspective * v.z + 1.0f;
    if (std::fabs(v.x) - r > xFactor * spread) return false;
    if (std::fabs(v.y) - r > yFactor * spread) return false;
    if (v.z + r < near) return false;
    if (v.z - r > far) return false;
    return true;
}

// Clearing first means a refused test leaves no section visible. Joints past the matrices or the
// skeleton are not tested, and the visible set becomes the union of the in-view joints' section
// sets.
bool VisibilityTester::testModel(const ModelResource* model, const TransformMatrix* matrices, int count) {
    visible.clearAll();
    if (!model || !matrices || !initView()) return false;
    if (count == 1) {
        if (!testSphere(model->getSphere(), matrices[0])) return false;
        visible.setAll();
        return true;
    }
    int n = count < model->getNumJoints() ? count : model->getNumJoints();
    for (int j = 0; j < n; ++j) {
        const ModelResource::Joint& joint = model->getJoint(j);
        if (testSphere(joint.sphere, matrices[j])) visible |= joint.sections;
    }
    return visible.areAnySet();
}

}  // namespace brisvel
