// A sprite frame drawn as a band: two rows of points on the screen, the frame's
// picture laid along them column by column. Poles, forearms and grass tufts
// bend or stretch their pictures this way.
#pragma once

#include "brisvel/kernel/Types.h"
#include "brisvel/math/Transform.h"
#include "brisvel/math/Vector.h"

class SpriteFrame;
namespace brisvel {
class Material;
}

namespace Skelvanti {
namespace Render {

// A world point (metres) on the screen through the transform.
inline brisvel::Vector2 ToScreen(const brisvel::Transform& t, float x, float y) {
    brisvel::Vector3 out;
    t.transform(&out, brisvel::Vector3(x, y, 0.0f));
    return brisvel::Vector2(out.x, out.y);
}

// Draws `frame` over `columns` pairs of screen points: top[k] and bottom[k]
// take the texture's u at u[k] of the frame's width (0 its left edge, 1 its
// right) and the frame's top and bottom v (swapped when flipV). The quads are
// wound for the screen whichever way the points run. `material` is used when
// the frame has none of its own. Nothing is drawn without a render scene, a
// material or at least two columns.
void DrawBand(const SpriteFrame* frame, brisvel::Material* material, const brisvel::Vector2* top,
              const brisvel::Vector2* bottom, const float* u, int columns, bool flipV, float depth,
              brisvel::Color32 colour);

}  // namespace Render
}  // namespace Skelvanti
