#include "brisvel/math/ViewVolume.h"

namespace brisvel {

namespace {

const int kFaceCorners[6][4] = {
    {0, 1, 3, 2}, {4, 0, 2, 6}, {5, 1, 0, 4}, {1, 5, 7, 3}, {3, 7, 6, 2}, {5, 4, 6, 7},
};

f32 Sign(f32 v) { return v < 0.0f ? -1.0f : 1.0f; }

}  // namespace

void ViewVolume::build(const TransformMatrix& camera, const ProjectionMatrix& p) {
    f32 zNear = p.near * p.zDirection;
    f32 zFar = p.far * p.zDirection;
    // The face scale turns the planes outwards whatever way the axes are mirrored:
    // z by the z direction, x by the sign of (right - left), y by the y direction for
    // a frustum (whose top is built from it). An orthographic box takes its edges as
    // given, so its vertical mirror is the sign of (top - bottom): a y-down box such
    // as (0, 1920, 0, 1080) would otherwise have every plane facing inwards and
    // hide everything.
    bool orthographic = p.fieldOfView == 0.0f;
    f32 vertical = orthographic ? Sign(p.top - p.bottom) : p.yDirection;
    f32 faceScale = p.zDirection * vertical * Sign(p.right - p.left);
    if (orthographic)
        buildBox(camera, p.left, p.right, p.top, p.bottom, zNear, zFar, faceScale);
    else
        buildFrustum(camera, p.left, p.right, p.top, p.bottom, zNear, zFar, faceScale);
}

void ViewVolume::buildFrustum(const TransformMatrix& camera, f32, f32 right, f32 top, f32, f32 zNear, f32 zFar,
                              f32 faceScale) {
    Vector3 c[8];
    c[0].set(-right, top, zNear);
    c[1].set(right, top, zNear);
    c[2].set(-right, -top, zNear);
    c[3].set(right, -top, zNear);
    f32 k = zFar / zNear;
    for (int i = 0; i < 4; ++i) c[i + 4].set(c[i].x * k, c[i].y * k, zFar);
    buildFacesFromCorners(camera, c, faceScale);
}

void ViewVolume::buildBox(const TransformMatrix& camera, f32 left, f32 right, f32 top, f32 bottom, f32 zNear,
                          f32 zFar, f32 faceScale) {
    Vector3 c[8];
    c[0].set(left, top, zNear);
    c[1].set(right, top, zNear);
    c[2].set(left, bottom, zNear);
    c[3].set(right, bottom, zNear);
    for (int i = 0; i < 4; ++i) c[i + 4].set(c[i].x, c[i].y, zFar);
    buildFacesFromCorners(camera, c, faceScale);
}

void ViewVolume::buildFacesFromCorners(const TransformMatrix& camera, const Vector3 cameraCorners[8], f32 faceScale) {
    for (int i = 0; i < 8; ++i) corners[i] = Matrix_TransformPoint(cameraCorners[i], camera);
    for (int f = 0; f < kFaceCount; ++f) {
        const Vector3& c0 = corners[kFaceCorners[f][0]];
        const Vector3& c1 = corners[kFaceCorners[f][1]];
        const Vector3& c2 = corners[kFaceCorners[f][2]];
        const Vector3& c3 = corners[kFaceCorners[f][3]];
        Vector3 n = Vector3_Cross(c1 - c0, c2 - c0);
        Vector3 n2 = Vector3_Cross(c2 - c0, c3 - c0);
        faces[f].normal = Vector3_Normalize(n) * faceScale;
        faces[f].area = 0.5f * (Vector3_Length(n) + Vector3_Length(n2));
    }
    valid = true;
}

void ViewVolume::getFaceCorners(Vector3 out[4], FaceIndex face) const {
    if (face < 0 || face >= kFaceCount) return;
    for (int i = 0; i < 4; ++i) out[i] = corners[kFaceCorners[face][i]];
}

bool ViewVolume::isVisible(const Vector3& centre, f32 radius) const {
    if (!valid) return false;
    for (int f = 0; f < kFaceCount; ++f) {
        f32 d = Vector3_Dot(centre - corners[kFaceCorners[f][0]], faces[f].normal);
        if (!(d < radius)) return false;
    }
    return true;
}

}  // namespace brisvel
