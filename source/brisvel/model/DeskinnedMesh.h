// Skinning on the CPU: a rigid copy of a skinned mesh under the current joint
// matrices, its positions and normals blended and its blend components gone.
#pragma once

#include "brisvel/math/Matrix.h"

namespace brisvel {

class RenderMesh;

// From a skinned mesh with a vertex buffer (blend indices of one unsigned byte
// each, blend weights of one float each) and `count` joint matrices: a new
// persistent mesh, one reference for the caller, holding every vertex component
// of the source except the blend indices and weights, packed from offset 0 in
// the source order (unsigned-byte components one byte per element, all others
// four), with position and normal blended by the joints:
//   p' = sum over influences of (p x joints[index]) x weight
//   n' = sum over influences of (n x the joint's 3x3 block) x weight.
// A vertex without influences gets zero position and normal. Influences naming
// a joint at or past `count` are left out. Without blend weights the influences
// of a vertex share equally. The index data and primitive type are the
// source's. Null (logged) for a mesh without vertices, without a vertex buffer
// or without float positions.
RenderMesh* Render_CreateDeskinnedMesh(RenderMesh* mesh, const TransformMatrix* joints, int count);

}  // namespace brisvel
