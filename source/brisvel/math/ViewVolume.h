// The region a camera sees: a frustum for a perspective projection, a box for an
// orthographic one, held as eight world-space corners and six outward face planes.
#pragma once

#include "brisvel/kernel/Types.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/math/Vector.h"

namespace brisvel {

class ViewVolume {
public:
    // Faces by their corners: 0 near (0, 1, 3, 2), 1 (4, 0, 2, 6), 2 (5, 1, 0, 4),
    // 3 (1, 5, 7, 3), 4 (3, 7, 6, 2), 5 far (5, 4, 6, 7).
    enum FaceIndex { kFaceNear = 0, kFace1 = 1, kFace2 = 2, kFace3 = 3, kFace4 = 4, kFaceFar = 5, kFaceCount = 6 };

    struct Face {
        Vector3 normal;  // outward unit normal
        f32 area;
    };

    // Camera-space corner order: 0 (x0, y0, near), 1 (x1, y0, near), 2 (x0, y1, near),
    // 3 (x1, y1, near), 4 to 7 the same at the far distance.
    Vector3 corners[8];
    Face faces[kFaceCount];
    bool valid = false;

    ViewVolume() = default;

    // From the camera's placement and its projection's parameters.
    void build(const TransformMatrix& camera, const ProjectionMatrix& projection);
    // A symmetric frustum: near corners (+-right, +-top) at zNear, far corners scaled
    // by zFar / zNear.
    void buildFrustum(const TransformMatrix& camera, f32 left, f32 right, f32 top, f32 bottom, f32 zNear, f32 zFar,
                      f32 faceScale);
    // A box from x0 = left, x1 = right, y0 = top, y1 = bottom at zNear and zFar.
    void buildBox(const TransformMatrix& camera, f32 left, f32 right, f32 top, f32 bottom, f32 zNear, f32 zFar,
                  f32 faceScale);
    // Places the camera-space corners by the matrix and makes the face planes, their
    // normals multiplied by faceScale (+1 or -1, so that they point outwards).
    void buildFacesFromCorners(const TransformMatrix& camera, const Vector3 cameraCorners[8], f32 faceScale);

    void getFaceCorners(Vector3 out[4], FaceIndex face) const;
    // False when not built or when the sphere lies wholly outside one face plane.
    bool isVisible(const Vector3& centre, f32 radius) const;
};

}  // namespace brisvel
