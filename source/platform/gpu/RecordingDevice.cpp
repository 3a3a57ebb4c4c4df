/*
 * Implements the recording double of the gpu layer: a driver and device that draw nothing,
 * remember what they are given and append one text line per call to a shared RecordingJournal.
 * Each resource class joins a gpu interface with RecordingTag, which holds a journal reference and
 * a per-kind label, so journal lines and RecordingLabel can name any object. The driver creates
 * the journal, createDevice builds the device, and the device's create methods build the
 * resources, all writing to that one journal. Most setters and draws write their line before
 * validating, so rejected calls still appear in order. Results are scripted through public fields
 * on the driver and device.
 */
#include "platform/gpu/RecordingDevice.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/gpu/EffectSource.h"

namespace gpu {

namespace {

// The format attribute lets the compiler check the arguments against the printf-style format at
// each call.
std::string Text(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into a 512-byte stack buffer; vsnprintf cuts longer output to 511 characters plus the
// terminator, so very long journal lines are truncated rather than overflowing.
std::string Text(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// What every recording object carries.
struct RecordingTag {
    // Set by init; every recording object holds one journal reference until done releases it, so
    // the journal can outlive the driver.
    RecordingJournal* journal = nullptr;
    std::string label;

    // Must run in each recording constructor before the label is used; the per-kind counter
    // advances even when the label is later replaced.
    void init(RecordingJournal* j, const char* kind) {
        journal = j;
        journal->addRef();
        label = journal->nextLabel(kind);
    }
    // Called from each recording destructor.
    void done(const Object* self);
};

// Skips forget and the Destroy line once the device has cleared journal->device during its own
// destruction, then drops this object's journal reference, which may delete the journal.
void RecordingTag::done(const Object* self) {
    if (journal->device) {
        journal->device->forget(self);
        journal->add("Destroy(" + label + ")");
    }
    journal->release();
}

// Short local name so the journal calls below read briefly.
std::string Label(const Object* o) { return RecordingLabel(o); }

// A surface that only reports its description; it owns no pixel storage.
class RSurface final : public Surface, public RecordingTag {
public:
    // When owner is given (a texture level), the surface holds a reference to it so the texture
    // stays alive while the level surface does.
    RSurface(RecordingJournal* j, const SurfaceDesc& d, Object* owner = nullptr) : desc(d), container(owner) {
        init(j, "Surface");
        if (container) container->addRef();
    }
    void getDesc(SurfaceDesc* out) const override { *out = desc; }
    SurfaceDesc desc;
    Object* container;

protected:
    // done runs first, then the owner reference is dropped, so a texture freed by that release is
    // journaled after the surface.
    ~RSurface() override {
        done(this);
        if (container) container->release();
    }
};

// A texture that keeps real bytes for every mip level so tests can read back what was written
// through lockRect.
class RTexture final : public Texture, public RecordingTag {
public:
    // Each level's buffer is its row pitch times its row count, both taken from the format at that
    // level's size, and starts zeroed.
    RTexture(RecordingJournal* j, u32 w, u32 h, u32 lv, u32 u, u32 f, u32 p)
        : width(w), height(h), levels(lv), usage(u), format(f), pool(p) {
        init(j, "Texture");
        data.resize(levels);
        for (u32 l = 0; l < levels; ++l)
            data[l].assign(
                size_t(FormatRowPitch(format, LevelSize(w, l))) * FormatRowCount(format, LevelSize(h, l)), 0);
        // One lock flag per level; a level can be locked only once until unlocked.
        lockedLevels.assign(levels, false);
    }
    u32 getLevelCount() const override { return levels; }
    Result getLevelDesc(u32 level, SurfaceDesc* d) const override {
        if (level >= levels) return kErrInvalidCall;
        *d = TextureLevelDesc(width, height, level, usage, format, pool);
        return kOk;
    }
    // Makes a new surface on every call, consuming a new Surface number each time; the caller gets
    // that reference and the surface keeps the texture alive.
    Result getSurfaceLevel(u32 level, Surface** out) override {
        if (level >= levels) return kErrInvalidCall;
        SurfaceDesc d;
        getLevelDesc(level, &d);
        *out = new RSurface(journal, d, this);
        return kOk;
    }
    // Rejects an out-of-range or already locked level without a journal line. READONLY wins over
    // DISCARD when both flags are set. The same bytes come back on every lock, so earlier writes
    // persist.
    Result lockRect(u32 level, LockedRect* locked, u32 flags) override {
        if (level >= levels || lockedLevels[level]) return kErrInvalidCall;
        journal->add(Text("LockRect(%s, %u, %s)", label.c_str(), level,
                            (flags & kLockReadOnly) ? "READONLY" : (flags & kLockDiscard) ? "DISCARD" : "0"));
        lockedLevels[level] = true;
        locked->pitch = i32(FormatRowPitch(format, LevelSize(width, level)));
        locked->bits = data[level].data();
        return kOk;
    }
    // Only a currently locked level can be unlocked; otherwise the call fails and is not
    // journaled.
    Result unlockRect(u32 level) override {
        if (level >= levels || !lockedLevels[level]) return kErrInvalidCall;
        journal->add(Text("UnlockRect(%s, %u)", label.c_str(), level));
        lockedLevels[level] = false;
        return kOk;
    }
    void generateMipSubLevels() override { journal->add("GenerateMipSubLevels(" + label + ")"); }

    u32 width, height, levels, usage, format, pool;
    std::vector<std::vector<u8>> data;
    std::vector<bool> lockedLevels;

protected:
    ~RTexture() override { done(this); }
};

// Same precedence as the texture lock text: READONLY, then DISCARD, else "0".
std::string LockText(u32 flags) {
    if (flags & kLockReadOnly) return "READONLY";
    if (flags & kLockDiscard) return "DISCARD";
    return "0";
}

// Shared body of vertex and index buffers; Base supplies the interface, and the bytes live as long
// as the buffer.
template <class Base>
class RBuffer final : public Base, public RecordingTag {
public:
    // kind becomes the label prefix, e.g. "VertexBuffer#1". fmt is journaled and returned by
    // getFormatValue.
    RBuffer(RecordingJournal* j, const char* kind, u32 len, u32 fmt) : length(len), format(fmt), bytes(len, 0) {
        init(j, kind);
    }
    u32 getSize() const override { return length; }
    u32 getFormatValue() const { return format; }
    Result lock(u32 offset, u32 size, void** out, u32 flags) override {
        // The u64 sum keeps offset plus size from wrapping in 32 bits; with length 16, offset 8
        // and size 8 pass while size 9 fails. A second lock before unlock also fails.
        if (locked || offset > length || u64(offset) + size > length) return kErrInvalidCall;
        journal->add(Text("Lock(%s, %u, %u, %s)", label.c_str(), offset, size, LockText(flags).c_str()));
        locked = true;
        *out = bytes.data() + offset;
        return kOk;
    }
    Result unlock() override {
        if (!locked) return kErrInvalidCall;
        journal->add("Unlock(" + label + ")");
        locked = false;
        return kOk;
    }

    u32 length, format;
    std::vector<u8> bytes;
    bool locked = false;

protected:
    ~RBuffer() override { done(this); }
};

// Supplies getFormat for index buffers; fmt starts at 16-bit and createIndexBuffer overwrites it
// with the requested format.
class RIndexBufferBase : public IndexBuffer {
public:
    u32 getFormat() const override { return fmt; }
    u32 fmt = kFormatIndex16;
};

typedef RBuffer<VertexBuffer> RVertexBuffer;
typedef RBuffer<RIndexBufferBase> RIndexBuffer;

// Keeps a copy of the elements without the terminator, returned with their count by getElements.
class RDecl final : public VertexDeclaration, public RecordingTag {
public:
    RDecl(RecordingJournal* j, std::vector<VertexElement> e) : elements(std::move(e)) { init(j, "Decl"); }
    const VertexElement* getElements(u32* count) const override {
        *count = u32(elements.size());
        return elements.data();
    }
    std::vector<VertexElement> elements;

protected:
    ~RDecl() override { done(this); }
};


// A linked program that records every uniform set through it, keyed by constant name, for
// RecordedUniforms to expose.
class RProgram final : public ConstantTableProgram, public RecordingTag {
public:
    explicit RProgram(RecordingJournal* j) { init(j, "Program"); }

    // Each call replaces the stored values for that name and increments setCount, so setting a
    // float twice leaves one value and a count of 2.
    void store(Handle h, const f32* v, u32 n) {
        RecordedUniform& u = uniforms[h->name];
        u.values.assign(v, v + n);
        ++u.setCount;
    }
    // A null handle returns with no journal line. The int is stored as a float, so 3 is kept as
    // 3.0.
    void setInt(Handle h, int v) override {
        if (!h) return;
        journal->add(Text("SetInt(%s, %s, %d)", label.c_str(), h->name.c_str(), v));
        f32 f = f32(v);
        store(h, &f, 1);
    }
    void setFloat(Handle h, f32 v) override {
        if (!h) return;
        journal->add(Text("SetFloat(%s, %s, %g)", label.c_str(), h->name.c_str(), double(v)));
        store(h, &v, 1);
    }
    void setVector(Handle h, const f32 v[4]) override {
        if (!h) return;
        journal->add(Text("SetVector(%s, %s, %g, %g, %g, %g)", label.c_str(), h->name.c_str(), double(v[0]),
                            double(v[1]), double(v[2]), double(v[3])));
        store(h, v, 4);
    }
    // count is clamped to the constant's element count before journaling; with 2 elements a
    // request for 5 journals and stores 2 vectors, i.e. 8 floats.
    void setVectorArray(Handle h, const f32* v, u32 count) override {
        if (!h) return;
        if (count > h->elements) count = h->elements;
        journal->add(Text("SetVectorArray(%s, %s, %u)", label.c_str(), h->name.c_str(), count));
        store(h, v, count * 4);
    }
    void setMatrixTranspose(Handle h, const f32 m[16]) override {
        if (!h) return;
        journal->add(Text("SetMatrix(%s, %s)", label.c_str(), h->name.c_str()));
        store(h, m, 16);
    }
    // Clamped like setVectorArray; each matrix stores 16 floats as given, with no transposition
    // here.
    void setMatrixTransposeArray(Handle h, const f32* m, u32 count) override {
        if (!h) return;
        if (count > h->elements) count = h->elements;
        journal->add(Text("SetMatrixArray(%s, %s, %u)", label.c_str(), h->name.c_str(), count));
        store(h, m, count * 16);
    }

    std::map<std::string, RecordedUniform> uniforms;

protected:
    ~RProgram() override { done(this); }
};

// A compiled stage that only remembers its stage kind and entry name, which linkProgram checks.
class RStage final : public StageShader, public RecordingTag {
public:
    RStage(RecordingJournal* j, u32 s, const char* e) : stage(s), entry(e) { init(j, "Stage"); }
    u32 getStage() const override { return stage; }
    const std::string& getEntry() const override { return entry; }
    u32 stage;
    std::string entry;

protected:
    ~RStage() override { done(this); }
};

class RCompiler final : public EffectCompiler, public RecordingTag {
public:
    RCompiler(RecordingJournal* j, std::string s) : source(std::move(s)) { init(j, "Compiler"); }
    const std::string& getSource() const override { return source; }
    // Found by searching the stored source text, not by compiling it.
    bool hasFunction(const char* name) const override { return SourceHasFunction(source, name); }
    // Any stage other than vertex is named "pixel". The attempt is journaled first; a null entry
    // appears as "null". A name absent from the source fails with an error message and a null
    // output.
    Result compileShader(const char* entry, u32 stage, StageShader** out, std::string* errors) override {
        *out = nullptr;
        const char* stageName = stage == kStageVertex ? "vertex" : "pixel";
        journal->add(Text("CompileShader(%s, %s, %s)", label.c_str(), stageName, entry ? entry : "null"));
        if (!entry || !hasFunction(entry)) {
            if (errors) *errors = std::string("no ") + stageName + " entry function '" + (entry ? entry : "") + "'";
            return kErrInvalidCall;
        }
        *out = new RStage(journal, stage, entry);
        return kOk;
    }
    // Needs a vertex stage then a pixel stage in that order; a failure writes no journal line. The
    // program is created before the line so the line can carry its new label.
    Result linkProgram(StageShader* vs, StageShader* ps, Program** out, std::string* errors) override {
        *out = nullptr;
        if (!vs || !ps || vs->getStage() != kStageVertex || ps->getStage() != kStagePixel) {
            if (errors) *errors = "a vertex and a pixel stage are needed";
            return kErrInvalidCall;
        }
        RProgram* p = new RProgram(journal);
        journal->add(Text("LinkProgram(%s, %s, %s) -> %s", label.c_str(), vs->getEntry().c_str(),
                          ps->getEntry().c_str(), p->label.c_str()));
        // Sampler constants take consecutive units by element count: a one-element sampler gets 0,
        // a two-element array then gets 1 and the next sampler starts at 3.
        int unit = 0;
        for (const UniformDecl& d : ParseUniformDecls(source)) {
            Constant c;
            c.name = d.name;
            // location is the constant's index in declaration order.
            c.location = int(p->constants.size());
            c.type = d.type;
            c.elements = d.elements;
            // A sampler that would pass kMaxSamplers gets no unit here and does not advance the
            // counter, so a later smaller sampler can still fit.
            if (c.type == kConstSampler && unit + int(c.elements) <= kMaxSamplers) {
                c.samplerUnit = unit;
                unit += int(c.elements);
            }
            p->constants.push_back(c);
        }
        *out = p;
        return kOk;
    }
    std::string source;

protected:
    ~RCompiler() override { done(this); }
};

// The description of a surface made on its own (not a texture level).
SurfaceDesc SurfaceDescOf(u32 format, u32 usage, u32 width, u32 height, u32 multiSample) {
    // Fields not listed keep SurfaceDesc's defaults.
    SurfaceDesc d;
    d.format = format;
    d.usage = usage;
    d.width = width;
    d.height = height;
    d.multiSampleType = multiSample;
    return d;
}

}  // namespace

// Counters are per kind and per journal, so numbers are shared by every device of one driver. On
// device creation the back buffer and depth buffer take Surface#1 and Surface#2 before renaming,
// so the first render target is Surface#3.
std::string RecordingJournal::nextLabel(const char* kind) {
    int n = ++counters[kind];
    return Text("%s#%d", kind, n);
}

std::string RecordingLabel(const Object* o) {
    if (!o) return "null";
    // The cross-cast works because every recording class derives from both its gpu interface and
    // RecordingTag; any other object yields "?".
    const RecordingTag* tag = dynamic_cast<const RecordingTag*>(o);
    return tag ? tag->label : "?";
}

// Objects that are not recording objects are left as they are.
void SetRecordingLabel(Object* o, const char* label) {
    RecordingTag* tag = dynamic_cast<RecordingTag*>(o);
    if (tag) tag->label = label;
}

const std::map<std::string, RecordedUniform>* RecordedUniforms(const Program* program) {
    const RProgram* p = dynamic_cast<const RProgram*>(program);
    return p ? &p->uniforms : nullptr;
}

// For a texture this is always level 0, which exists because every texture has at least one level.
const std::vector<u8>* RecordedContents(const Object* o) {
    if (auto v = dynamic_cast<const RVertexBuffer*>(o)) return &v->bytes;
    if (auto i = dynamic_cast<const RIndexBuffer*>(o)) return &i->bytes;
    if (auto t = dynamic_cast<const RTexture*>(o)) return &t->data[0];
    return nullptr;
}

// ---------------------------------------------------------------------------

RecordingDriver::RecordingDriver() : journal(new RecordingJournal) {
    // The journal starts with a count of 1 owned by the driver and released in its destructor.
    std::snprintf(identifier.deviceName, sizeof identifier.deviceName, "Recording device");
    std::snprintf(identifier.description, sizeof identifier.description, "Recording device");
    std::snprintf(identifier.driver, sizeof identifier.driver, "recording");
    identifier.vendorId = 0x1234;
    identifier.deviceId = 0x5678;
    identifier.deviceIdentifier[0] = 0xABCD;
    displayMode.width = 1920;
    displayMode.height = 1080;
    displayMode.refreshRate = 60;
    displayMode.format = kFormatX8R8G8B8;
    caps.vertexShaderMajor = 3;
    caps.pixelShaderMajor = 3;
    caps.numSimultaneousRTs = 4;
    caps.maxTextureWidth = caps.maxTextureHeight = 8192;
}

RecordingDriver::~RecordingDriver() { journal->release(); }

// The adapter queries return their scripted failure without a journal line; only the check and
// create calls are journaled.
Result RecordingDriver::getAdapterIdentifier(AdapterIdentifier* id) {
    if (Failed(identifierResult)) return identifierResult;
    *id = identifier;
    return kOk;
}

Result RecordingDriver::getAdapterDisplayMode(DisplayMode* mode) {
    if (Failed(displayModeResult)) return displayModeResult;
    *mode = displayMode;
    return kOk;
}

Result RecordingDriver::checkDeviceFormat(u32 adapterFormat, u32 usage, u32 resourceType, u32 format) {
    journal->add(Text("CheckDeviceFormat(%s, %u, %u, %s)", FormatName(adapterFormat), usage, resourceType,
                        FormatName(format)));
    // Succeeds for every format not listed, whatever the usage or resource type.
    return unsupportedFormats.count(format) ? kErrNotAvailable : kOk;
}

Result RecordingDriver::checkDeviceType(u32 displayFormat, u32 backBufferFormat, bool windowed) {
    journal->add(Text("CheckDeviceType(%s, %s, %s)", FormatName(displayFormat), FormatName(backBufferFormat),
                        windowed ? "windowed" : "fullscreen"));
    return deviceTypeResult;
}

// The pure-device flag picks which scripted result applies. A zero back buffer width or height is
// filled from the window size and written back into the caller's params before the device copies
// them.
Result RecordingDriver::createDevice(SDL_Window* window, u32 flags, PresentParameters* params, Device** out) {
    (void)window;
    journal->add(Text("CreateDevice(0x%X, %ux%u %s, %s)", flags, params->backBufferWidth, params->backBufferHeight,
                        FormatName(params->backBufferFormat), params->windowed ? "windowed" : "fullscreen"));
    *out = nullptr;
    Result r = (flags & kCreatePureDevice) ? pureDeviceResult : deviceResult;
    if (Failed(r)) return r;
    if (params->backBufferWidth == 0) params->backBufferWidth = windowWidth;
    if (params->backBufferHeight == 0) params->backBufferHeight = windowHeight;
    RecordingDevice* d = new RecordingDevice(this, *params);
    lastDevice = d;
    *out = d;
    return kOk;
}

// ---------------------------------------------------------------------------

RecordingDevice::RecordingDevice(RecordingDriver* d, const PresentParameters& p)
    : params(p), driver(d), journal(d->journal) {
    // The device holds references to the driver and the journal and registers itself as the
    // journal's device, which makes recording destructors call forget and write Destroy lines.
    driver->addRef();
    journal->addRef();
    journal->device = this;
    makeAutoTargets();
    // Binding slot 0 takes its own reference to the back buffer besides the device's, and the
    // depth binding likewise to the auto depth buffer.
    targets[0] = backBuffer;
    backBuffer->addRef();
    depthTarget = autoDepth;
    if (autoDepth) autoDepth->addRef();
    viewport.width = params.backBufferWidth;
    viewport.height = params.backBufferHeight;
}

// unbindAll runs before the device's own back buffer and depth references are released.
// DestroyDevice is journaled before journal->device is cleared, so objects freed afterwards skip
// forget and the Destroy line.
RecordingDevice::~RecordingDevice() {
    unbindAll();
    if (backBuffer) backBuffer->release();
    if (autoDepth) autoDepth->release();
    journal->add("DestroyDevice");
    journal->device = nullptr;
    if (driver->lastDevice == this) driver->lastDevice = nullptr;
    journal->release();
    driver->release();
}

// Releases any previous auto targets, then makes new ones named with the reset count, so the first
// device has BackBuffer#0 and a reset makes BackBuffer#1. The depth buffer exists only when auto
// depth-stencil is enabled.
void RecordingDevice::makeAutoTargets() {
    if (backBuffer) backBuffer->release();
    if (autoDepth) autoDepth->release();
    SurfaceDesc d = SurfaceDescOf(params.backBufferFormat, kUsageRenderTarget, params.backBufferWidth,
                                  params.backBufferHeight, params.multiSampleType);
    backBuffer = new RSurface(journal, d);
    SetRecordingLabel(backBuffer, ("BackBuffer#" + std::to_string(resetCount)).c_str());
    autoDepth = nullptr;
    if (params.enableAutoDepthStencil) {
        d.format = params.autoDepthStencilFormat;
        d.usage = kUsageDepthStencil;
        autoDepth = new RSurface(journal, d);
        SetRecordingLabel(autoDepth, ("DepthBuffer#" + std::to_string(resetCount)).c_str());
    }
}

// Uses compare on the prefix length, so a shorter call never matches and an empty prefix matches
// every call.
std::vector<std::string> RecordingDevice::callsStartingWith(const char* prefix) const {
    std::vector<std::string> out;
    for (const std::string& c : journal->calls)
        if (c.compare(0, std::strlen(prefix), prefix) == 0) out.push_back(c);
    return out;
}

Driver* RecordingDevice::getDriver() { return driver; }

Result RecordingDevice::getDeviceCaps(Caps* caps) {
    *caps = driver->caps;
    return kOk;
}

Result RecordingDevice::testCooperativeLevel() {
    // ResultName may give null for an unknown result, journaled as "?".
    journal->add(Text("TestCooperativeLevel -> %s", ResultName(cooperativeLevel) ? ResultName(cooperativeLevel) : "?"));
    return cooperativeLevel;
}

// A scripted failure returns after the Reset line but before any state changes. Otherwise the auto
// targets are rebuilt, every binding is dropped, slot 0 and depth are rebound to the new targets,
// and the viewport is reset to the new back buffer size.
Result RecordingDevice::reset(PresentParameters* p) {
    journal->add(Text("Reset(%ux%u, %s)", p->backBufferWidth, p->backBufferHeight,
                        p->windowed ? "windowed" : "fullscreen"));
    if (Failed(resetResult)) return resetResult;
    ++resetCount;
    params = *p;
    makeAutoTargets();
    for (Surface*& s : targets) replace(&s, static_cast<Surface*>(nullptr));
    replace(&targets[0], backBuffer);
    replace(&depthTarget, autoDepth);
    for (Texture*& t : textures) replace(&t, static_cast<Texture*>(nullptr));
    replace(&program, static_cast<Program*>(nullptr));
    replace(&declaration, static_cast<VertexDeclaration*>(nullptr));
    replace(&streamBuffer, static_cast<VertexBuffer*>(nullptr));
    replace(&indexBuffer, static_cast<IndexBuffer*>(nullptr));
    viewport = Viewport();
    viewport.width = params.backBufferWidth;
    viewport.height = params.backBufferHeight;
    return kOk;
}

// presentCount counts only successful presents.
Result RecordingDevice::present() {
    journal->add("Present");
    if (Failed(presentResult)) return presentResult;
    ++presentCount;
    return kOk;
}

// A scripted failure leaves inScene false.
Result RecordingDevice::beginScene() {
    journal->add("BeginScene");
    if (Failed(beginSceneResult)) return beginSceneResult;
    inScene = true;
    return kOk;
}

Result RecordingDevice::endScene() {
    journal->add("EndScene");
    inScene = false;
    return kOk;
}

Result RecordingDevice::getBackBuffer(u32 index, Surface** out) {
    if (index != 0 || !backBuffer) return kErrInvalidCall;
    backBuffer->addRef();
    *out = backBuffer;
    return kOk;
}

// out is written even when there is no auto depth buffer, so the caller receives null with
// kErrNotFound.
Result RecordingDevice::getDepthStencilSurface(Surface** out) {
    *out = autoDepth;
    if (!autoDepth) return kErrNotFound;
    autoDepth->addRef();
    return kOk;
}

Result RecordingDevice::createVertexDeclaration(const VertexElement* elements, VertexDeclaration** out) {
    std::vector<VertexElement> list;
    std::string text;
    // Reads until the element whose stream is 0xFF; that terminator is not copied or journaled,
    // and entries are joined with ", ".
    for (const VertexElement* e = elements; e->stream != 0xFF; ++e) {
        list.push_back(*e);
        if (!text.empty()) text += ", ";
        text += Text("%s%u %s @%u", DeclUsageName(e->usage), e->usageIndex, DeclTypeName(e->type), e->offset);
    }
    RDecl* d = new RDecl(journal, list);
    journal->add("CreateVertexDeclaration(" + text + ") -> " + d->label);
    *out = d;
    return kOk;
}

// Builds "|A|B" and drops the leading bar, so render target plus dynamic gives
// "RENDERTARGET|DYNAMIC"; no known bits gives "0".
static std::string UsageText(u32 usage) {
    std::string t;
    if (usage & kUsageRenderTarget) t += "|RENDERTARGET";
    if (usage & kUsageDepthStencil) t += "|DEPTHSTENCIL";
    if (usage & kUsageWriteOnly) t += "|WRITEONLY";
    if (usage & kUsageDynamic) t += "|DYNAMIC";
    if (usage & kUsageSrgb) t += "|SRGB";
    return t.empty() ? "0" : t.substr(1);
}

static const char* PoolText(u32 pool) {
    return pool == kPoolManaged ? "MANAGED" : pool == kPoolSystemMem ? "SYSTEMMEM" : "DEFAULT";
}

Result RecordingDevice::createVertexBuffer(u32 length, u32 usage, u32 pool, VertexBuffer** out) {
    RVertexBuffer* b = new RVertexBuffer(journal, "VertexBuffer", length, 0);
    journal->add(Text("CreateVertexBuffer(%u, %s, %s) -> %s", length, UsageText(usage).c_str(), PoolText(pool),
                        b->label.c_str()));
    *out = b;
    return kOk;
}

Result RecordingDevice::createIndexBuffer(u32 length, u32 usage, u32 format, u32 pool, IndexBuffer** out) {
    // Only 16- or 32-bit index formats are accepted, without a journal line on rejection.
    if (format != kFormatIndex16 && format != kFormatIndex32) return kErrInvalidCall;
    RIndexBuffer* b = new RIndexBuffer(journal, "IndexBuffer", length, format);
    b->fmt = format;
    journal->add(Text("CreateIndexBuffer(%u, %s, %s, %s) -> %s", length, UsageText(usage).c_str(),
                        FormatName(format), PoolText(pool), b->label.c_str()));
    *out = b;
    return kOk;
}

Result RecordingDevice::createTexture(u32 width, u32 height, u32 levels, u32 usage, u32 format, u32 pool,
                                      Texture** out) {
    journal->add(Text("CreateTexture(%ux%u, %u, %s, %s, %s)", width, height, levels, UsageText(usage).c_str(),
                        FormatName(format), PoolText(pool)));
    // The call is journaled before this check, so a failing request still shows up.
    if (driver->unsupportedFormats.count(format) || width == 0 || height == 0) return kErrNotAvailable;
    // levels 0 means a full chain down to 1x1: for 8x2 the loop counts 8x2, 4x1, 2x1, 1x1, giving
    // 4 levels.
    if (levels == 0) {
        levels = 1;
        for (u32 w = width, h = height; w > 1 || h > 1; w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1) ++levels;
    }
    *out = new RTexture(journal, width, height, levels, usage, format, pool);
    return kOk;
}

Result RecordingDevice::createRenderTarget(u32 width, u32 height, u32 format, u32 multiSample, u32 quality,
                                           bool lockable, u32 usage, Surface** out) {
    (void)quality;
    (void)lockable;
    journal->add(Text("CreateRenderTarget(%ux%u, %s, %u%s)", width, height, FormatName(format), multiSample,
                        (usage & kUsageSrgb) ? ", SRGB" : ""));
    if (driver->unsupportedFormats.count(format)) return kErrNotAvailable;
    *out = new RSurface(journal, SurfaceDescOf(format, kUsageRenderTarget | (usage & kUsageSrgb), width, height,
                                               multiSample));
    return kOk;
}

Result RecordingDevice::createDepthStencilSurface(u32 width, u32 height, u32 format, u32 multiSample, u32 quality,
                                                  bool discard, Surface** out) {
    (void)quality;
    (void)discard;
    journal->add(Text("CreateDepthStencilSurface(%ux%u, %s, %u)", width, height, FormatName(format), multiSample));
    if (driver->unsupportedFormats.count(format)) return kErrNotAvailable;
    *out = new RSurface(journal, SurfaceDescOf(format, kUsageDepthStencil, width, height, multiSample));
    return kOk;
}

Result RecordingDevice::createEffectCompiler(const char* source, u32 length, EffectCompiler** out,
                                             std::string* errors) {
    if (!source) {
        if (errors) *errors = "no source";
        return kErrInvalidCall;
    }
    // strnlen stops at the first NUL within length, so the source may be shorter than length.
    RCompiler* c = new RCompiler(journal, std::string(source, strnlen(source, length)));
    journal->add("CreateEffectCompiler -> " + c->label);
    *out = c;
    return kOk;
}

Result RecordingDevice::setRenderTarget(u32 index, Surface* surface) {
    journal->add(Text("SetRenderTarget(%u, %s)", index, Label(surface).c_str()));
    // Slot 0 cannot be cleared because its surface sets the viewport; a successful slot 0 change
    // resets the viewport to that surface's size.
    if (index >= driver->caps.numSimultaneousRTs || (index == 0 && !surface)) return kErrInvalidCall;
    replace(&targets[index], surface);
    if (index == 0) {
        SurfaceDesc d;
        surface->getDesc(&d);
        viewport = Viewport();
        viewport.width = d.width;
        viewport.height = d.height;
    }
    return kOk;
}

Result RecordingDevice::setDepthStencilSurface(Surface* surface) {
    journal->add("SetDepthStencilSurface(" + Label(surface) + ")");
    replace(&depthTarget, surface);
    return kOk;
}

// Journals the copy and only checks both surfaces are present; no pixels move. The filter is named
// with the sampler mag-filter texts.
Result RecordingDevice::stretchRect(Surface* source, Surface* dest, u32 filter) {
    journal->add(Text("StretchRect(%s, %s, %s)", Label(source).c_str(), Label(dest).c_str(),
                        SamplerStateValueText(kSampMagFilter, filter).c_str()));
    return source && dest ? kOk : kErrInvalidCall;
}

Result RecordingDevice::setViewport(const Viewport& v) {
    journal->add(Text("SetViewport(%u, %u, %u, %u, %g, %g)", v.x, v.y, v.width, v.height, double(v.minZ),
                        double(v.maxZ)));
    viewport = v;
    return kOk;
}

Result RecordingDevice::getViewport(Viewport* v) {
    *v = viewport;
    return kOk;
}

Result RecordingDevice::setRenderState(u32 state, u32 value) {
    journal->add(Text("SetRenderState(%s, %s)", RenderStateName(state), RenderStateValueText(state, value).c_str()));
    // The state is journaled even when out of range and then rejected.
    if (state >= kRenderStateCount) return kErrInvalidCall;
    renderStates[state] = value;
    return kOk;
}

// Out-of-range states read as 0.
u32 RecordingDevice::getRenderState(u32 state) { return state < kRenderStateCount ? renderStates[state] : 0; }

Result RecordingDevice::setSamplerState(u32 sampler, u32 state, u32 value) {
    journal->add(Text("SetSamplerState(%u, %s, %s)", sampler, SamplerStateName(state),
                        SamplerStateValueText(state, value).c_str()));
    if (sampler >= kMaxSamplers || state >= kSamplerStateCount) return kErrInvalidCall;
    samplerStates[sampler][state] = value;
    return kOk;
}

Result RecordingDevice::setTexture(u32 sampler, Texture* texture) {
    journal->add(Text("SetTexture(%u, %s)", sampler, Label(texture).c_str()));
    if (sampler >= kMaxSamplers) return kErrInvalidCall;
    replace(&textures[sampler], texture);
    return kOk;
}

Result RecordingDevice::setVertexDeclaration(VertexDeclaration* decl) {
    journal->add("SetVertexDeclaration(" + Label(decl) + ")");
    replace(&declaration, decl);
    return kOk;
}

Result RecordingDevice::setProgram(Program* p) {
    journal->add("SetProgram(" + Label(p) + ")");
    replace(&program, p);
    return kOk;
}

Result RecordingDevice::setStreamSource(u32 stream, VertexBuffer* buffer, u32 offset, u32 stride) {
    journal->add(Text("SetStreamSource(%u, %s, %u, %u)", stream, Label(buffer).c_str(), offset, stride));
    // Only stream 0 is kept; other streams are journaled and rejected.
    if (stream != 0) return kErrInvalidCall;
    replace(&streamBuffer, buffer);
    streamOffset = offset;
    streamStride = stride;
    return kOk;
}

Result RecordingDevice::setIndices(IndexBuffer* buffer) {
    journal->add("SetIndices(" + Label(buffer) + ")");
    replace(&indexBuffer, buffer);
    return kOk;
}

Result RecordingDevice::clear(u32 flags, u32 color, f32 z, u32 stencil) {
    std::string f;
    if (flags & kClearTarget) f += "|TARGET";
    if (flags & kClearZBuffer) f += "|ZBUFFER";
    if (flags & kClearStencil) f += "|STENCIL";
    journal->add(Text("Clear(%s, 0x%08X, %g, %u)", f.empty() ? "0" : f.c_str() + 1, color, double(z), stencil));
    // Clearing depth with no depth surface bound fails; the other flags always succeed.
    if ((flags & kClearZBuffer) && !depthTarget) return kErrInvalidCall;
    return kOk;
}

Result RecordingDevice::drawPrimitive(u32 type, u32 startVertex, u32 primCount) {
    journal->add(Text("DrawPrimitive(%s, start %u, prims %u)", PrimitiveTypeName(type), startVertex, primCount));
    // Draws succeed only with the needed buffers bound; ranges are journaled but not checked.
    return streamBuffer ? kOk : kErrInvalidCall;
}

Result RecordingDevice::drawIndexedPrimitive(u32 type, i32 baseVertex, u32 minIndex, u32 numVertices, u32 startIndex,
                                             u32 primCount) {
    journal->add(Text("DrawIndexedPrimitive(%s, base %d, min %u, vertices %u, start %u, prims %u)",
                        PrimitiveTypeName(type), baseVertex, minIndex, numVertices, startIndex, primCount));
    return streamBuffer && indexBuffer ? kOk : kErrInvalidCall;
}

Result RecordingDevice::drawPrimitiveUP(u32 type, u32 primCount, const void* vertices, u32 stride) {
    journal->add(Text("DrawPrimitiveUP(%s, prims %u, stride %u)", PrimitiveTypeName(type), primCount, stride));
    // A user-pointer draw unbinds stream 0, so a following drawPrimitive fails until
    // setStreamSource is called again.
    replace(&streamBuffer, static_cast<VertexBuffer*>(nullptr));
    return vertices ? kOk : kErrInvalidCall;
}

Result RecordingDevice::drawIndexedPrimitiveUP(u32 type, u32 minIndex, u32 numVertices, u32 primCount,
                                               const void* indices, u32 indexFormat, const void* vertices, u32 stride) {
    journal->add(Text("DrawIndexedPrimitiveUP(%s, min %u, vertices %u, prims %u, %s, stride %u)",
                        PrimitiveTypeName(type), minIndex, numVertices, primCount, FormatName(indexFormat), stride));
    // Both the stream and the index bindings are dropped.
    replace(&streamBuffer, static_cast<VertexBuffer*>(nullptr));
    replace(&indexBuffer, static_cast<IndexBuffer*>(nullptr));
    return vertices && indices ? kOk : kErrInvalidCall;
}

// Not journaled; fills width times height times 4 bytes of out with zeros whatever the surface
// holds, and ignores x and y.
Result RecordingDevice::readPixels(Surface* surface, u32 x, u32 y, u32 width, u32 height, void* out) {
    (void)x;
    (void)y;
    if (!surface || !out) return kErrInvalidCall;
    std::memset(out, 0, size_t(width) * height * 4);
    return kOk;
}

}  // namespace gpu
