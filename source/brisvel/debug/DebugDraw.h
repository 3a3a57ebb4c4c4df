// Debug shapes: each call builds one per-frame flat mesh from the current
// render scene's pools and queues it for drawing with the null material. Colours
// carry alpha in the top byte, then red, green and blue. Nothing is drawn while
// no scene is current.
#pragma once

#include "brisvel/kernel/Types.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/math/Rect.h"
#include "brisvel/math/Vector.h"

namespace brisvel {

class Curve;
class RibbonCurve;
class FlatRenderMesh;
class Material;
class Texture;

// One of a matrix's three axis rows.
enum AxisIndex { kAxisX = 0, kAxisY = 1, kAxisZ = 2 };

// The span of a slice from `start` to `end` (radians): both are reduced into
// [0, 2pi); a span that reduces to zero while the angles really differ is a
// full turn. `reducedStart` receives the reduced start.
f32 Debug_ArcSpan(f32 start, f32 end, f32* reducedStart);

// The part of a sphere between two longitudes about the matrix's z axis, in the
// matrix's frame (its rows are the local axes, its last row the centre).
void Debug_DrawSphereSection(const TransformMatrix& m, f32 radius, f32 start, f32 end, u32 colour);

// A filled sphere of that radius at the centre.
void Debug_DrawSolidSphere(const Vector3& centre, f32 radius, u32 colour);

// Shapes given by a matrix lie in its frame: its rows are the local x, y and z
// axes and its last row the centre. The forms that append to a given mesh draw
// nothing unless the whole shape fits the mesh's room; a segment count below 2
// asks for one from the size (8 to 20 for arcs, 8 to 50 for rings and cones).

// A disc of 10 segments, and its closed rim, facing the scene's camera.
void Debug_DrawSolidCircle(const Vector3& centre, f32 radius, u32 colour);
void Debug_DrawCircleOutline(const Vector3& centre, f32 radius, u32 colour);
// A pie slice from `start` to `end` (radians) in the plane of the two axes.
void Debug_DrawSolidArc(FlatRenderMesh* mesh, const Vector3& centre, const Vector3& axisX, const Vector3& axisY,
                        f32 start, f32 end, f32 radius, u32 colour, int segments);
// The slice in the matrix's x-y plane, in 10 segments.
void Debug_DrawSolidArc(const TransformMatrix& m, f32 radius, f32 start, f32 end, u32 colour);
// A flat ring between two radii.
void Debug_DrawSolidRing(FlatRenderMesh* mesh, const Vector3& centre, const Vector3& axisX, const Vector3& axisY,
                         f32 inner, f32 outer, u32 colour, int segments);
// A rectangle of the matrix's x-y plane, filled or as a closed outline.
void Debug_DrawSolidRect(const TransformMatrix& m, Rect rect, u32 colour);
void Debug_DrawRectOutline(const TransformMatrix& m, Rect rect, u32 colour);
// The texture on a rectangle of the scene's plane, blended, without depth test.
void Debug_DrawTexture(Texture* texture, const Rect& rect);
// A strip of `width` along the whole curve, facing the camera, in pieces of
// about `step` arc length.
void Debug_DrawSolidCurve(const Curve* curve, f32 step, f32 width, u32 colour);
// A strip along a ribbon, of the ribbon's own width to each side across its
// tangent and normal.
void Debug_DrawSolidRibbon(const RibbonCurve* ribbon, f32 step, u32 colour);
// A flat arrow facing the camera; nothing for a zero-length arrow or one along
// the camera's view.
void Debug_DrawSolidArrow(const Vector3& from, const Vector3& to, f32 width, u32 colour);
// The matrix's axes as red, green and blue lines of that length.
void Debug_DrawTransform(const TransformMatrix& m, f32 length);
// A box of the given half sizes, filled, or with face normals drawn with a material.
void Debug_DrawSolidBox(const TransformMatrix& m, const Vector3& halfSize, u32 colour);
void Debug_DrawLitBox(const TransformMatrix& m, const Vector3& halfSize, Material* material);
// The side of a cone from a base circle to the apex; nothing for a zero-length cone.
void Debug_DrawHollowCone(FlatRenderMesh* mesh, const Vector3& apex, const Vector3& base, f32 radius, u32 colour,
                          int segments);
// The same into a mesh of its own (null material: the plain one).
void Debug_DrawHollowCone(const Vector3& apex, const Vector3& base, f32 radius, u32 colour, Material* material);
// A cone of that length along one axis of the matrix, from its centre.
void Debug_DrawHollowCone(const TransformMatrix& m, AxisIndex axis, f32 length, f32 radius, u32 colour);
// A line with a cone for its head, a fifth of the length long.
void Debug_DrawAxisArrow(const Vector3& from, const Vector3& to, u32 colour, Material* material);
// A cylinder about the matrix's z axis between two angles, its radii and half
// height the half sizes.
void Debug_DrawCylinderSection(const TransformMatrix& m, f32 start, f32 end, const Vector3& halfSize, u32 colour);
void Debug_DrawCylinder(const TransformMatrix& m, const Vector3& halfSize, u32 colour);

}  // namespace brisvel
