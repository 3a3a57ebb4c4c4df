// Debug shapes: each call builds one per-frame flat mesh from the current
// render scene's pools and queues it for drawing with the null material. Colours
// carry alpha in the top byte, then red, green and blue. Nothing is drawn while
// no scene is current.
#pragma once

#include "brisvel/kernel/Types.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/math/Vector.h"

namespace brisvel {

// The span of a slice from `start` to `end` (radians): both are reduced into
// [0, 2pi); a span that reduces to zero while the angles really differ is a
// full turn. `reducedStart` receives the reduced start.
f32 Debug_ArcSpan(f32 start, f32 end, f32* reducedStart);

// The part of a sphere between two longitudes about the matrix's z axis, in the
// matrix's frame (its rows are the local axes, its last row the centre).
void Debug_DrawSphereSection(const TransformMatrix& m, f32 radius, f32 start, f32 end, u32 colour);

// A filled sphere of that radius at the centre.
void Debug_DrawSolidSphere(const Vector3& centre, f32 radius, u32 colour);

}  // namespace brisvel
