// The recording test double of the gpu layer: a driver and a device that draw
// nothing, keep every state they are given and write every call, in order, into
// a journal of text lines such as
//
//   SetRenderState(SRCBLEND, SRCALPHA)
//   SetSamplerState(0, MINFILTER, LINEAR)
//   SetTexture(0, Texture#3)
//   DrawIndexedPrimitiveUP(TRIANGLELIST, min 0, vertices 6, prims 4, INDEX16, stride 24)
//   SetMatrix(Program#1, sWorldMatrix)
//
// Objects are named by kind and creation number ("Texture#3", "Surface#1"); a
// test may rename one with SetRecordingLabel. Failures are scripted through the
// public fields (a lost device, a failed reset, unsupported formats).
// The effect compiler reads the uniform declarations of the source text (all
// of them count as active; samplers get units in declaration order).
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/gpu/DeviceBindings.h"
#include "platform/gpu/Gpu.h"

namespace gpu {

class RecordingDevice;

// The journal shared by a driver, its device and their objects.
struct RecordingJournal {
    int refs = 1;
    std::vector<std::string> calls;
    RecordingDevice* device = nullptr;
    std::map<std::string, int> counters;

    void addRef() { ++refs; }
    void release() {
        if (--refs == 0) delete this;
    }
    std::string nextLabel(const char* kind);
    void add(const std::string& line) { calls.push_back(line); }
};

// The label of a recording object ("null" for null, "?" for other objects).
std::string RecordingLabel(const Object* o);
void SetRecordingLabel(Object* o, const char* label);

class RecordingDriver final : public Driver {
public:
    RecordingDriver();

    Result getAdapterIdentifier(AdapterIdentifier* id) override;
    Result getAdapterDisplayMode(DisplayMode* mode) override;
    Result checkDeviceFormat(u32 adapterFormat, u32 usage, u32 resourceType, u32 format) override;
    Result checkDeviceType(u32 displayFormat, u32 backBufferFormat, bool windowed) override;
    Result createDevice(SDL_Window* focusWindow, u32 behaviourFlags, PresentParameters* params,
                        Device** device) override;

    std::vector<std::string>& calls() { return journal->calls; }

    // Script.
    AdapterIdentifier identifier;
    Result identifierResult = kOk;
    DisplayMode displayMode;  // 1920x1080, 60 Hz, X8R8G8B8
    Result displayModeResult = kOk;
    std::set<u32> unsupportedFormats;  // checkDeviceFormat fails for these
    Result deviceTypeResult = kOk;
    Result pureDeviceResult = kOk;     // createDevice with the pure-device flag
    Result deviceResult = kOk;         // createDevice without it
    Caps caps;                         // given to new devices (shader model 3.0, 4 targets)
    u32 windowWidth = 640, windowHeight = 480;  // the client area a device sees

    RecordingJournal* journal;
    RecordingDevice* lastDevice = nullptr;  // not counted

protected:
    ~RecordingDriver() override;
};

// What the device keeps of a program's uniforms.
struct RecordedUniform {
    std::vector<f32> values;  // floats as set (ints converted)
    u32 setCount = 0;
};

class RecordingDevice final
    : public Device,
      public DeviceBindings<Surface, Texture, VertexDeclaration, Program, VertexBuffer, IndexBuffer> {
public:
    RecordingDevice(RecordingDriver* driver, const PresentParameters& params);

    Driver* getDriver() override;
    Result getDeviceCaps(Caps* caps) override;
    Result testCooperativeLevel() override;
    Result reset(PresentParameters* params) override;
    Result present() override;
    Result beginScene() override;
    Result endScene() override;
    Result getBackBuffer(u32 index, Surface** surface) override;
    Result getDepthStencilSurface(Surface** surface) override;
    Result createVertexDeclaration(const VertexElement* elements, VertexDeclaration** decl) override;
    Result createVertexBuffer(u32 length, u32 usage, u32 pool, VertexBuffer** buffer) override;
    Result createIndexBuffer(u32 length, u32 usage, u32 format, u32 pool, IndexBuffer** buffer) override;
    Result createTexture(u32 width, u32 height, u32 levels, u32 usage, u32 format, u32 pool,
                         Texture** texture) override;
    Result createRenderTarget(u32 width, u32 height, u32 format, u32 multiSample, u32 quality, bool lockable,
                              u32 usage, Surface** surface) override;
    Result createDepthStencilSurface(u32 width, u32 height, u32 format, u32 multiSample, u32 quality, bool discard,
                                     Surface** surface) override;
    Result createEffectCompiler(const char* source, u32 length, EffectCompiler** compiler,
                                std::string* errors) override;
    Result setRenderTarget(u32 index, Surface* surface) override;
    Result setDepthStencilSurface(Surface* surface) override;
    Result stretchRect(Surface* source, Surface* dest, u32 filter) override;
    Result setViewport(const Viewport& viewport) override;
    Result getViewport(Viewport* viewport) override;
    Result setRenderState(u32 state, u32 value) override;
    u32 getRenderState(u32 state) override;
    Result setSamplerState(u32 sampler, u32 state, u32 value) override;
    Result setTexture(u32 sampler, Texture* texture) override;
    Result setVertexDeclaration(VertexDeclaration* decl) override;
    Result setProgram(Program* program) override;
    Result setStreamSource(u32 stream, VertexBuffer* buffer, u32 offset, u32 stride) override;
    Result setIndices(IndexBuffer* buffer) override;
    Result clear(u32 flags, u32 color, f32 z, u32 stencil) override;
    Result drawPrimitive(u32 type, u32 startVertex, u32 primCount) override;
    Result drawIndexedPrimitive(u32 type, i32 baseVertex, u32 minIndex, u32 numVertices, u32 startIndex,
                                u32 primCount) override;
    Result drawPrimitiveUP(u32 type, u32 primCount, const void* vertices, u32 stride) override;
    Result drawIndexedPrimitiveUP(u32 type, u32 minIndex, u32 numVertices, u32 primCount, const void* indices,
                                  u32 indexFormat, const void* vertices, u32 stride) override;
    Result readPixels(Surface* surface, u32 x, u32 y, u32 width, u32 height, void* out) override;

    std::vector<std::string>& calls() { return journal->calls; }
    void clearCalls() { journal->calls.clear(); }
    // The calls whose text starts with the prefix, in order.
    std::vector<std::string> callsStartingWith(const char* prefix) const;

    // Script.
    Result cooperativeLevel = kOk;   // testCooperativeLevel's answer
    Result resetResult = kOk;        // reset's answer
    Result presentResult = kOk;      // present's answer
    Result beginSceneResult = kOk;   // beginScene's answer

    // State as given.
    PresentParameters params;
    u32 renderStates[kRenderStateCount] = {};
    u32 samplerStates[kMaxSamplers][kSamplerStateCount] = {};
    // (and the bound objects: DeviceBindings)
    Viewport viewport;
    bool inScene = false;
    u32 presentCount = 0;
    u32 resetCount = 0;

private:
    ~RecordingDevice() override;
    void makeAutoTargets();

    RecordingDriver* driver;
    RecordingJournal* journal;
    Surface* backBuffer = nullptr;
    Surface* autoDepth = nullptr;
};

// The uniforms a recording program has been given (null for other programs).
const std::map<std::string, RecordedUniform>* RecordedUniforms(const Program* program);

// The bytes of a recording buffer or texture level 0 (null for other objects).
const std::vector<u8>* RecordedContents(const Object* o);

}  // namespace gpu
