// The engine's canvas: the render module's rectangles and flat meshes in the
// current render scene, text through the text renderer.
#include "brisvel/debug/DebugCanvas.h"

#include "brisvel/math/Matrix.h"
#include "brisvel/math/Rect.h"
#include "brisvel/math/Vector.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/RenderDevice.h"
#include "brisvel/render/RenderMesh.h"
#include "brisvel/render/RenderScene.h"
#include "brisvel/text/Font.h"
#include "brisvel/text/TextRenderer.h"

namespace brisvel {

namespace {

// Wraps one TextRenderer of a given font and height. The renderer draws its queue when it goes, so
// a caller's text appears when the caller deletes the EngineText, after anything drawn before
// that.
class EngineText : public DebugText {
public:
    EngineText(FontResource* font, float height) : renderer(font, height) {}
    float getLineHeight() override { return renderer.getLineHeight(); }
    void drawJustified(float x, float y, int justification, const char* text) override {
        // The int from the DebugText interface is passed straight through as the renderer's
        // Justification.
        renderer.drawJustified(Vector2(x, y), Justification(justification), text);
    }

private:
    TextRenderer renderer;  // draws what is queued when it goes
};

class EngineCanvas : public DebugCanvas {
public:
    // Both sizes are 0 while there is no render device.
    int getTargetWidth() override { return gRenderDevice ? gRenderDevice->getTargetWidth() : 0; }
    int getTargetHeight() override { return gRenderDevice ? gRenderDevice->getTargetHeight() : 0; }

    bool isSceneCurrent() override { return gRenderScene != nullptr; }

    // Refuses when there is no device or a screen scene is already open, so begin and end must
    // alternate. The scene maps x 0..width and y 0..height orthographically, with depth -1..1 and
    // the identity as camera.
    bool beginScreenScene() override {
        if (!gRenderDevice || scene) return false;
        scene = new RenderScene();
        ProjectionMatrix projection;
        projection.setOrthographic(0.0f, float(getTargetWidth()), 0.0f, float(getTargetHeight()), -1.0f, 1.0f);
        scene->setProjection(projection);
        scene->beginScene(gIdentityMatrix);
        return true;
    }

    // Does nothing when no scene is open; otherwise ends and deletes the scene this canvas
    // created.
    void endScreenScene() override {
        if (!scene) return;
        scene->endScene();
        delete scene;
        scene = nullptr;
    }

    void drawRect(float x, float y, float width, float height, Color32 color) override {
        if (!gRenderScene || !gNullMaterial) return;
        Render_DrawRect(gIdentityMatrix, Rect(x, y, width, height), gNullMaterial, color);
    }

    void drawFlatQuad(float x, float y, float width, float height, Color32 color) override {
        if (!gRenderScene || !gNullMaterial) return;
        FlatRenderMesh* mesh = gRenderScene->getFlatMesh(gNullMaterial, 4, 6, kPrimitiveIndexedTriangles);
        if (!mesh) return;
        int base = mesh->getNumVertices();
        FlatVertex* v = mesh->getVertices() + base;
        // Corners 0 and 1 lie on edge y, and 2 and 3 at y + height; triangles 0-1-2 and 1-3-2
        // cover the quad, with indices relative to base.
        const float xs[4] = {x, x + width, x, x + width};
        const float ys[4] = {y, y, y + height, y + height};
        for (int i = 0; i < 4; ++i) v[i] = FlatVertex{xs[i], ys[i], 0.0f, color};
        mesh->numVertices += 4;
        const u16 indices[6] = {0, 1, 2, 1, 3, 2};
        mesh->addIndices(indices, 6, base);
        gRenderScene->releaseMesh(mesh);
    }

    void drawLineStrip(const float* xy, int n, Color32 color) override {
        if (!gRenderScene || !gNullMaterial || n < 2) return;
        FlatRenderMesh* mesh = gRenderScene->getFlatMesh(gNullMaterial, n, 0, kPrimitiveLineStrip);
        if (!mesh) return;
        // Unlike drawFlatQuad, the points are written from the mesh's first vertex and the count
        // is set to n, with no indices for a strip.
        FlatVertex* v = mesh->getVertices();
        for (int i = 0; i < n; ++i) v[i] = FlatVertex{xy[2 * i], xy[2 * i + 1], 0.0f, color};
        mesh->numVertices = n;
        gRenderScene->releaseMesh(mesh);
    }

    FontResource* getDefaultFont() override { return Font_GetDefaultFont(); }
    // Paired with releaseFont; both ignore a null font.
    void retainFont(FontResource* font) override {
        if (font) font->addReference();
    }
    void releaseFont(FontResource* font) override {
        if (font) font->release();
    }
    // The caller owns the result and deletes it; null when there is no font.
    DebugText* createText(FontResource* font, float height) override {
        return font ? new EngineText(font, height) : nullptr;
    }

    const RenderStats* getLastFrameStats() override { return Render_GetLastFrameStats(); }

private:
    RenderScene* scene = nullptr;
};

}  // namespace

DebugCanvas* Debug_GetEngineCanvas() {
    // One canvas for the program's life, built on the first call.
    static EngineCanvas canvas;
    return &canvas;
}

}  // namespace brisvel
