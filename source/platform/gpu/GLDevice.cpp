// The OpenGL 3.3 core implementation of the gpu layer (SDL2 context, libepoxy).
//
// Layout of pictures: every colour and depth image keeps the Direct3D order of
// rows, row 0 (the first in memory) at the top. Render targets are framebuffer
// attachments; the vertex epilogue flips y so that GL's window row 0 is the top
// row. The back buffer is drawn straight into the window's own framebuffer
// (whose row 0 is at the bottom: there the clip origin is the upper left, and
// viewports, scissors and windings are mirrored) whenever it is bound alone,
// at the window's size, without a depth surface of ours and in a format the
// window holds, where the driver can move the clip origin (GL 4.5 or
// ARB_clip_control). Otherwise it is a renderbuffer, copied upside down onto the
// window when a scene ends; the two places are kept in step by copies when a
// frame moves from one to the other. Renderbuffers get their storage when
// first used, so a back buffer or depth surface that is never drawn costs no
// memory. A scene's end flushes, so that the rasteriser works on the finished
// picture while the caller waits for its next frame; on Mesa's software
// rasterisers, whose swap is a copy that waits for the rasterisation, it swaps
// there and then, and the present that follows does not swap the picture again.
#include <epoxy/gl.h>

#include <SDL.h>

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "brisvel/kernel/Kernel.h"
#include "platform/gpu/DeviceBindings.h"
#include "platform/gpu/EffectSource.h"
#include "platform/gpu/Gpu.h"

namespace gpu {

namespace {

class GLDevice;

// The GL context with the objects' link to the device. Every object holds a
// reference so that the context outlives whatever still needs it for deletion.
struct GLContext {
    int refs = 1;
    SDL_GLContext context = nullptr;
    SDL_Window* window = nullptr;
    GLDevice* device = nullptr;
    GLuint currentProgram = 0;
    bool anisotropy = false;
    bool s3tc = false;
    bool s3tcSrgb = false;    // the sRGB forms of DXT1 and DXT3
    bool srgbDecode = false;  // samplers can read sRGB textures undecoded

    void addRef() { ++refs; }
    void release() {
        if (--refs == 0) {
            if (context) SDL_GL_DeleteContext(context);
            delete this;
        }
    }
    void useProgram(GLuint id) {
        if (currentProgram != id) {
            glUseProgram(id);
            currentProgram = id;
        }
    }
};

struct GLFormat {
    GLenum internal = 0;
    GLenum format = 0;
    GLenum type = 0;
    bool compressed = false;
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    GLenum attachment = GL_COLOR_ATTACHMENT0;  // depth formats: depth or depth-stencil
};

bool GetGLFormat(u32 format, GLFormat* f, const GLContext* ctx) {
    *f = GLFormat();
    auto set = [f](GLenum i, GLenum fo, GLenum t) {
        f->internal = i;
        f->format = fo;
        f->type = t;
    };
    auto swz = [f](GLint r, GLint g, GLint b, GLint a) {
        f->swizzle[0] = r;
        f->swizzle[1] = g;
        f->swizzle[2] = b;
        f->swizzle[3] = a;
    };
    switch (format) {
    case kFormatA8R8G8B8: set(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE); break;
    case kFormatX8R8G8B8:
        set(GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE);
        swz(GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
        break;
    case kFormatR8G8B8: set(GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE); break;
    case kFormatA8B8G8R8: set(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE); break;
    case kFormatR5G6B5: set(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5); break;
    case kFormatA8:
        set(GL_R8, GL_RED, GL_UNSIGNED_BYTE);
        swz(GL_ZERO, GL_ZERO, GL_ZERO, GL_RED);
        break;
    case kFormatL8:
        set(GL_R8, GL_RED, GL_UNSIGNED_BYTE);
        swz(GL_RED, GL_RED, GL_RED, GL_ONE);
        break;
    case kFormatA8L8:
        set(GL_RG8, GL_RG, GL_UNSIGNED_BYTE);
        swz(GL_RED, GL_RED, GL_RED, GL_GREEN);
        break;
    case kFormatR16F:
        set(GL_R16F, GL_RED, GL_HALF_FLOAT);
        swz(GL_RED, GL_ONE, GL_ONE, GL_ONE);
        break;
    case kFormatG16R16F:
        set(GL_RG16F, GL_RG, GL_HALF_FLOAT);
        swz(GL_RED, GL_GREEN, GL_ONE, GL_ONE);
        break;
    case kFormatA16B16G16R16F: set(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT); break;
    case kFormatR32F:
        set(GL_R32F, GL_RED, GL_FLOAT);
        swz(GL_RED, GL_ONE, GL_ONE, GL_ONE);
        break;
    case kFormatG32R32F:
        set(GL_RG32F, GL_RG, GL_FLOAT);
        swz(GL_RED, GL_GREEN, GL_ONE, GL_ONE);
        break;
    case kFormatA32B32G32R32F: set(GL_RGBA32F, GL_RGBA, GL_FLOAT); break;
    case kFormatDXT1:
    case kFormatDXT3:
        if (ctx && !ctx->s3tc) return false;
        set(format == kFormatDXT1 ? GL_COMPRESSED_RGBA_S3TC_DXT1_EXT : GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_RGBA,
            GL_UNSIGNED_BYTE);
        f->compressed = true;
        break;
    case kFormatD16:
        set(GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT);
        f->attachment = GL_DEPTH_ATTACHMENT;
        break;
    case kFormatD24X8:
        set(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT);
        f->attachment = GL_DEPTH_ATTACHMENT;
        break;
    case kFormatD24S8:
    case kFormatINTZ:
    case kFormatRESV:
        set(GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8);
        f->attachment = GL_DEPTH_STENCIL_ATTACHMENT;
        break;
    case kFormatD24FS8:
        set(GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV);
        f->attachment = GL_DEPTH_STENCIL_ATTACHMENT;
        break;
    default: return false;
    }
    return true;
}

// The sRGB form of a linear storage format, 0 for none. 8-bit RGB and RGBA
// (X8R8G8B8 included) and DXT1/3 have one; one- and two-channel, packed 16-bit
// and float formats have none.
GLenum SrgbForm(GLenum internal, const GLContext* ctx) {
    switch (internal) {
    case GL_RGBA8: return GL_SRGB8_ALPHA8;
    case GL_RGB8: return GL_SRGB8;
    case GL_COMPRESSED_RGBA_S3TC_DXT1_EXT: return ctx->s3tcSrgb ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT : 0;
    case GL_COMPRESSED_RGBA_S3TC_DXT3_EXT: return ctx->s3tcSrgb ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT : 0;
    default: return 0;
    }
}

// The storage of a texture or renderbuffer made with that usage: the sRGB form
// when kUsageSrgb asks for it and one exists. A texture (sampled) keeps its
// linear form when the samplers cannot skip decoding: GL would then decode it
// at every read, even where the sampler state says the read is linear.
GLenum StorageFormat(u32 format, const GLFormat& f, u32 usage, bool sampled, const GLContext* ctx) {
    if (!(usage & kUsageSrgb)) return f.internal;
    GLenum srgb = SrgbForm(f.internal, ctx);
    if (!srgb) {
        brisvel::Kernel_Log("gpu: %s has no sRGB form; stored linearly", FormatName(format));
        return f.internal;
    }
    return sampled && !ctx->srgbDecode ? f.internal : srgb;
}

bool IsRenderableColor(u32 format) {
    switch (format) {
    case kFormatA8R8G8B8:
    case kFormatX8R8G8B8:
    case kFormatA8B8G8R8:
    case kFormatR5G6B5:
    case kFormatA8:
    case kFormatL8:
    case kFormatA8L8:
    case kFormatR16F:
    case kFormatG16R16F:
    case kFormatA16B16G16R16F:
    case kFormatR32F:
    case kFormatG32R32F:
    case kFormatA32B32G32R32F:
    case kFormatNull: return true;
    default: return false;
    }
}

// Textures are created, filled and read on this unit, so that the units the
// engine binds for drawing never change behind its back.
const GLenum kScratchUnit = GL_TEXTURE0 + kMaxSamplers;

void BindScratch(GLuint texture) {
    glActiveTexture(kScratchUnit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

u32 FullChain(u32 w, u32 h) {
    u32 levels = 1;
    while (w > 1 || h > 1) {
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        ++levels;
    }
    return levels;
}

GLenum GLPrimitive(u32 type) {
    switch (type) {
    case kPrimPointList: return GL_POINTS;
    case kPrimLineList: return GL_LINES;
    case kPrimLineStrip: return GL_LINE_STRIP;
    case kPrimTriangleStrip: return GL_TRIANGLE_STRIP;
    case kPrimTriangleFan: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

GLenum GLBlend(u32 v) {
    switch (v) {
    case kBlendZero: return GL_ZERO;
    case kBlendOne: return GL_ONE;
    case kBlendSrcColor: return GL_SRC_COLOR;
    case kBlendInvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case kBlendSrcAlpha: return GL_SRC_ALPHA;
    case kBlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case kBlendDestAlpha: return GL_DST_ALPHA;
    case kBlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case kBlendDestColor: return GL_DST_COLOR;
    case kBlendInvDestColor: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_ONE;
    }
}

GLenum GLCompare(u32 v) {
    switch (v) {
    case kCmpNever: return GL_NEVER;
    case kCmpLess: return GL_LESS;
    case kCmpEqual: return GL_EQUAL;
    case kCmpLessEqual: return GL_LEQUAL;
    case kCmpGreater: return GL_GREATER;
    case kCmpNotEqual: return GL_NOTEQUAL;
    case kCmpGreaterEqual: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

void DrainGLErrors(const char* where) {
    GLenum e;
    while ((e = glGetError()) != GL_NO_ERROR) SetLastErrorText("GL error 0x%x in %s", e, where);
}

// The free space the C library's heap keeps at its top under a software
// rasteriser (see GLDevice::init).
const int kSoftwareTrimThreshold = 32 * 1024 * 1024;

// Mesa's software rasterisers (llvmpipe, softpipe, the classic one): their
// swap waits for the frame's rasterisation, then copies the picture to the
// window system, and the back buffer keeps its picture.
bool IsSoftwareRenderer(const char* renderer) {
    if (!renderer) return false;
    for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer"})
        if (std::strstr(renderer, name)) return true;
    return false;
}

// ---------------------------------------------------------------------------

class GLTexture;

class GLSurface final : public Surface {
public:
    enum Kind { kRenderbuffer, kTextureLevel, kNoStorage };

    GLSurface(GLContext* c, Kind k, const SurfaceDesc& d) : ctx(c), kind(k), desc(d) { ctx->addRef(); }
    void getDesc(SurfaceDesc* out) const override { *out = desc; }

    // The renderbuffer, given its storage on first use.
    GLuint storage() {
        if (!hasStorage) {
            hasStorage = true;
            glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
            if (desc.multiSampleType > 1)
                glRenderbufferStorageMultisample(GL_RENDERBUFFER, GLsizei(desc.multiSampleType), internalFormat,
                                                 GLsizei(desc.width), GLsizei(desc.height));
            else
                glRenderbufferStorage(GL_RENDERBUFFER, internalFormat, GLsizei(desc.width), GLsizei(desc.height));
            glBindRenderbuffer(GL_RENDERBUFFER, 0);
        }
        return renderbuffer;
    }

    GLContext* ctx;
    Kind kind;
    SurfaceDesc desc;
    GLuint renderbuffer = 0;
    GLenum internalFormat = 0;  // of the renderbuffer's storage
    bool hasStorage = false;
    GLTexture* texture = nullptr;  // counted
    u32 level = 0;

protected:
    ~GLSurface() override;
};

class GLTexture final : public Texture {
public:
    GLTexture(GLContext* c, u32 w, u32 h, u32 lv, u32 u, u32 f, u32 p, const GLFormat& gf)
        : ctx(c), width(w), height(h), levels(lv), usage(u), format(f), pool(p), glFormat(gf) {
        ctx->addRef();
        locks.resize(levels);
    }

    u32 getLevelCount() const override { return levels; }
    Result getLevelDesc(u32 level, SurfaceDesc* d) const override {
        if (level >= levels) return kErrInvalidCall;
        *d = TextureLevelDesc(width, height, level, usage, format, pool);
        return kOk;
    }
    Result getSurfaceLevel(u32 level, Surface** out) override;
    Result lockRect(u32 level, LockedRect* locked, u32 flags) override {
        if (level >= levels || !locked) return kErrInvalidCall;
        Lock& l = locks[level];
        if (l.locked) return kErrInvalidCall;
        u32 w = LevelSize(width, level), h = LevelSize(height, level);
        u32 pitch = glFormat.compressed ? FormatRowPitch(format, w) : w * FormatBytesPerPixel(format);
        u32 rows = FormatRowCount(format, h);
        l.data.assign(size_t(pitch) * rows, 0);
        l.pitch = pitch;
        if (!(flags & kLockDiscard) && packing != kPackedNone) {
            readPacked(l.data.data());
        } else if (!(flags & kLockDiscard) && !glFormat.compressed) {
            BindScratch(id);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glGetTexImage(GL_TEXTURE_2D, GLint(level), glFormat.format, glFormat.type, l.data.data());
        } else if (!(flags & kLockDiscard)) {
            BindScratch(id);
            glGetCompressedTexImage(GL_TEXTURE_2D, GLint(level), l.data.data());
        }
        l.locked = true;
        l.readOnly = (flags & kLockReadOnly) != 0;
        locked->pitch = i32(pitch);
        locked->bits = l.data.data();
        return kOk;
    }
    Result unlockRect(u32 level) override {
        if (level >= levels || !locks[level].locked) return kErrInvalidCall;
        Lock& l = locks[level];
        if (!l.readOnly) {
            u32 w = LevelSize(width, level), h = LevelSize(height, level);
            BindScratch(id);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            Packing want = packable() ? ClassifyPacking(l.data) : kPackedNone;
            if (glFormat.compressed) {
                glCompressedTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, GLsizei(w), GLsizei(h), glFormat.internal,
                                          GLsizei(l.data.size()), l.data.data());
            } else if (want != kPackedNone) {
                storePacked(want, l.data);
            } else if (packing != kPackedNone) {
                storeFull(l.data.data());
            } else {
                glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, GLsizei(w), GLsizei(h), glFormat.format,
                                glFormat.type, l.data.data());
            }
            DrainGLErrors("unlockRect");
        }
        l.locked = false;
        std::vector<u8>().swap(l.data);
        return kOk;
    }
    void generateMipSubLevels() override {
        if (levels < 2 || glFormat.compressed) return;
        BindScratch(id);
        glGenerateMipmap(GL_TEXTURE_2D);
    }

    // A picture whose colour is the same everywhere but for its alpha (font
    // pages: white glyphs) or whose every pixel is a grey is held in one or two
    // channels, the others given back by the swizzle: a quarter or half of the
    // memory for the same texels. Only single-level textures that the program
    // fills and samples qualify: targets and dynamic textures stay as made.
    enum Packing { kPackedNone, kPackedWhite, kPackedGrey };

    bool packable() const {
        return format == kFormatA8R8G8B8 && levels == 1 &&
               !(usage & (kUsageRenderTarget | kUsageDepthStencil | kUsageDynamic | kUsageSrgb));
    }

    // Of B, G, R, A bytes.
    static Packing ClassifyPacking(const std::vector<u8>& bgra) {
        bool white = true;
        for (size_t i = 0; i + 3 < bgra.size(); i += 4) {
            const u8* p = &bgra[i];
            if (p[0] != p[1] || p[1] != p[2]) return kPackedNone;
            if (p[0] != 255) white = false;
        }
        return white ? kPackedWhite : kPackedGrey;
    }

    void storePacked(Packing how, const std::vector<u8>& bgra) {
        size_t pixels = bgra.size() / 4;
        bool white = how == kPackedWhite;
        std::vector<u8> packed(white ? pixels : pixels * 2);
        for (size_t i = 0; i < pixels; ++i) {
            if (white) {
                packed[i] = bgra[i * 4 + 3];
            } else {
                packed[i * 2] = bgra[i * 4];
                packed[i * 2 + 1] = bgra[i * 4 + 3];
            }
        }
        BindScratch(id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, white ? GL_R8 : GL_RG8, GLsizei(width), GLsizei(height), 0,
                     white ? GL_RED : GL_RG, GL_UNSIGNED_BYTE, packed.data());
        static const GLint kWhite[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        static const GLint kGrey[4] = {GL_RED, GL_RED, GL_RED, GL_GREEN};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, white ? kWhite : kGrey);
        packing = how;
    }

    // Level 0 in its own format again, from B, G, R, A bytes.
    void storeFull(const u8* bgra) {
        BindScratch(id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(glFormat.internal), GLsizei(width), GLsizei(height), 0, glFormat.format,
                     glFormat.type, bgra);
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, glFormat.swizzle);
        packing = kPackedNone;
    }

    // A packed level 0 as B, G, R, A bytes.
    void readPacked(u8* bgra) {
        bool white = packing == kPackedWhite;
        size_t pixels = size_t(width) * height;
        std::vector<u8> packed(white ? pixels : pixels * 2);
        BindScratch(id);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, white ? GL_RED : GL_RG, GL_UNSIGNED_BYTE, packed.data());
        for (size_t i = 0; i < pixels; ++i) {
            u8 grey = white ? 255 : packed[i * 2], alpha = white ? packed[i] : packed[i * 2 + 1];
            bgra[i * 4] = bgra[i * 4 + 1] = bgra[i * 4 + 2] = grey;
            bgra[i * 4 + 3] = alpha;
        }
    }

    // Before a level is attached to a framebuffer (copies and reads go
    // through framebuffers, which see no swizzle): back to its own format.
    void unpack() {
        if (packing == kPackedNone) return;
        std::vector<u8> bgra(size_t(width) * height * 4);
        readPacked(bgra.data());
        storeFull(bgra.data());
    }

    struct Lock {
        bool locked = false;
        bool readOnly = false;
        u32 pitch = 0;
        std::vector<u8> data;
    };

    GLContext* ctx;
    GLuint id = 0;
    u32 width, height, levels, usage, format, pool;
    GLFormat glFormat;
    std::vector<Lock> locks;
    Packing packing = kPackedNone;

protected:
    ~GLTexture() override;
};

GLSurface::~GLSurface() {
    if (renderbuffer) glDeleteRenderbuffers(1, &renderbuffer);
    if (texture) texture->release();
    ctx->release();
}

Result GLTexture::getSurfaceLevel(u32 level, Surface** out) {
    if (level >= levels || !out) return kErrInvalidCall;
    SurfaceDesc d;
    getLevelDesc(level, &d);
    GLSurface* s = new GLSurface(ctx, GLSurface::kTextureLevel, d);
    s->texture = this;
    addRef();
    s->level = level;
    *out = s;
    return kOk;
}

class GLIndexBufferImpl final : public IndexBuffer {
public:
    GLIndexBufferImpl(GLContext* c, u32 len, u32 fmt) : ctx(c), length(len), format(fmt) { ctx->addRef(); }
    u32 getSize() const override { return length; }
    u32 getFormat() const override { return format; }
    Result lock(u32 offset, u32 size, void** data, u32 flags) override;
    Result unlock() override;

    GLContext* ctx;
    GLuint id = 0;
    u32 length, format;
    std::vector<u8> shadow;
    bool locked = false, readOnly = false;
    u32 lockOffset = 0, lockSize = 0;

protected:
    ~GLIndexBufferImpl() override;
};

class GLVertexBufferImpl final : public VertexBuffer {
public:
    GLVertexBufferImpl(GLContext* c, u32 len) : ctx(c), length(len) { ctx->addRef(); }
    u32 getSize() const override { return length; }
    Result lock(u32 offset, u32 size, void** data, u32 flags) override;
    Result unlock() override;

    GLContext* ctx;
    GLuint id = 0;
    u32 length;
    std::vector<u8> shadow;
    bool locked = false, readOnly = false;
    u32 lockOffset = 0, lockSize = 0;

protected:
    ~GLVertexBufferImpl() override;
};

// Gives a new buffer of either kind its shadow copy and its GL store.
template <class B>
B* BufferCreate(B* b, u32 usage) {
    b->shadow.assign(b->length, 0);
    glGenBuffers(1, &b->id);
    glBindBuffer(GL_COPY_WRITE_BUFFER, b->id);
    glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(b->length), nullptr,
                 (usage & kUsageDynamic) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    return b;
}

// Shared lock logic of the two buffer kinds.
template <class B>
Result BufferLock(B* b, u32 offset, u32 size, void** data, u32 flags) {
    if (b->locked || !data || offset > b->length) return kErrInvalidCall;
    if (size == 0) size = b->length - offset;
    if (u64(offset) + size > b->length) return kErrInvalidCall;
    b->lockOffset = offset;
    b->lockSize = size;
    b->readOnly = (flags & kLockReadOnly) != 0;
    b->locked = true;
    *data = b->shadow.data() + offset;
    return kOk;
}

template <class B>
Result BufferUnlock(B* b) {
    if (!b->locked) return kErrInvalidCall;
    b->locked = false;
    if (!b->readOnly && b->lockSize) {
        // Uploaded through the copy target so that no binding of the draw path changes.
        glBindBuffer(GL_COPY_WRITE_BUFFER, b->id);
        glBufferSubData(GL_COPY_WRITE_BUFFER, GLintptr(b->lockOffset), GLsizeiptr(b->lockSize),
                        b->shadow.data() + b->lockOffset);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    }
    return kOk;
}

Result GLIndexBufferImpl::lock(u32 offset, u32 size, void** data, u32 flags) {
    return BufferLock(this, offset, size, data, flags);
}
Result GLIndexBufferImpl::unlock() { return BufferUnlock(this); }
Result GLVertexBufferImpl::lock(u32 offset, u32 size, void** data, u32 flags) {
    return BufferLock(this, offset, size, data, flags);
}
Result GLVertexBufferImpl::unlock() { return BufferUnlock(this); }

class GLVertexDeclaration final : public VertexDeclaration {
public:
    explicit GLVertexDeclaration(const std::vector<VertexElement>& e) : elements(e) {}
    const VertexElement* getElements(u32* count) const override {
        *count = u32(elements.size());
        return elements.data();
    }
    std::vector<VertexElement> elements;

protected:
    ~GLVertexDeclaration() override = default;
};

// A linked program in two variants: `id` carries the emulated alpha test in its
// pixel stage, `plainId` (0 when it could not be linked) is the same program
// without it, drawn while the test is off: a fragment stage without a discard
// is far cheaper for a software rasteriser. Constants are set in both.
class GLProgram final : public ConstantTableProgram {
public:
    explicit GLProgram(GLContext* c) : ctx(c) { ctx->addRef(); }

    void setInt(Handle h, int v) override {
        apply(h, [&](GLint loc) {
            switch (h->type) {
            case kConstInt:
            case kConstBool: glUniform1i(loc, v); break;
            case kConstFloat: glUniform1f(loc, f32(v)); break;
            case kConstVec4: glUniform4f(loc, f32(v), 0, 0, 0); break;
            default: break;
            }
        });
    }
    void setFloat(Handle h, f32 v) override {
        apply(h, [&](GLint loc) {
            switch (h->type) {
            case kConstInt:
            case kConstBool: glUniform1i(loc, int(v)); break;
            case kConstFloat: glUniform1f(loc, v); break;
            case kConstVec2: glUniform2f(loc, v, 0); break;
            case kConstVec3: glUniform3f(loc, v, 0, 0); break;
            case kConstVec4: glUniform4f(loc, v, 0, 0, 0); break;
            default: break;
            }
        });
    }
    void setVector(Handle h, const f32 v[4]) override { setVectorArray(h, v, 1); }
    void setVectorArray(Handle h, const f32* v, u32 count) override {
        if (!h || !v || count == 0) return;
        if (count > h->elements) count = h->elements;
        if (h->type == kConstVec4) {
            apply(h, [&](GLint loc) { glUniform4fv(loc, GLsizei(count), v); });
            return;
        }
        if (h->type != kConstVec3 && h->type != kConstVec2 && h->type != kConstFloat && h->type != kConstInt &&
            h->type != kConstBool)
            return;
        u32 n = h->type == kConstVec3 ? 3 : h->type == kConstVec2 ? 2 : 1;
        std::vector<f32> packed(size_t(count) * n);
        std::vector<GLint> ints(count);
        for (u32 i = 0; i < count; ++i) {
            for (u32 k = 0; k < n; ++k) packed[i * n + k] = v[i * 4 + k];
            ints[i] = GLint(v[i * 4]);
        }
        apply(h, [&](GLint loc) {
            if (h->type == kConstVec3) glUniform3fv(loc, GLsizei(count), packed.data());
            else if (h->type == kConstVec2) glUniform2fv(loc, GLsizei(count), packed.data());
            else if (h->type == kConstFloat) glUniform1fv(loc, GLsizei(count), packed.data());
            else glUniform1iv(loc, GLsizei(count), ints.data());
        });
    }
    void setMatrixTranspose(Handle h, const f32 m[16]) override { setMatrixTransposeArray(h, m, 1); }
    void setMatrixTransposeArray(Handle h, const f32* m, u32 count) override {
        if (!h || !m || count == 0 || h->type != kConstMat4) return;
        if (count > h->elements) count = h->elements;
        // Engine rows become GLSL columns: `M * v` is then the engine's v x M.
        apply(h, [&](GLint loc) { glUniformMatrix4fv(loc, GLsizei(count), GL_FALSE, m); });
    }

    void bind() { ctx->useProgram(id); }

    // Runs `set` with the constant's location in each variant, that variant bound.
    template <class F>
    void apply(Handle h, F set) {
        if (!h) return;
        ctx->useProgram(id);
        set(GLint(h->location));
        if (plainId && h->plainLocation >= 0) {
            ctx->useProgram(plainId);
            set(GLint(h->plainLocation));
        }
    }

    GLContext* ctx;
    GLuint id = 0;
    GLuint plainId = 0;
    GLint halfPixelLocation = -1, alphaFuncLocation = -1, alphaRefLocation = -1;
    GLint plainHalfPixelLocation = -1;
    f32 halfPixel[2] = {-1.0f, -1.0f};
    f32 plainHalfPixel[2] = {-1.0f, -1.0f};
    int alphaFunc = -1, alphaRef = -1;

protected:
    ~GLProgram() override;
};

class GLStageShader final : public StageShader {
public:
    GLStageShader(GLContext* c, u32 s, const char* e, GLuint i, GLuint plain)
        : ctx(c), stage(s), entry(e), id(i), plainId(plain) {
        ctx->addRef();
    }
    u32 getStage() const override { return stage; }
    const std::string& getEntry() const override { return entry; }

    GLContext* ctx;
    u32 stage;
    std::string entry;
    GLuint id;
    GLuint plainId;  // pixel stage without the alpha test; 0 for a vertex stage

protected:
    ~GLStageShader() override {
        glDeleteShader(id);
        if (plainId) glDeleteShader(plainId);
        ctx->release();
    }
};

class GLEffectCompiler final : public EffectCompiler {
public:
    GLEffectCompiler(GLContext* c, std::string s) : ctx(c), source(std::move(s)) { ctx->addRef(); }
    const std::string& getSource() const override { return source; }
    bool hasFunction(const char* name) const override { return SourceHasFunction(source, name); }
    Result compileShader(const char* entry, u32 stage, StageShader** shader, std::string* errors) override;
    Result linkProgram(StageShader* vertex, StageShader* pixel, Program** program, std::string* errors) override;

    GLContext* ctx;
    std::string source;

protected:
    ~GLEffectCompiler() override { ctx->release(); }
};

u32 ConstantTypeOf(GLenum t) {
    switch (t) {
    case GL_FLOAT: return kConstFloat;
    case GL_FLOAT_VEC2: return kConstVec2;
    case GL_FLOAT_VEC3: return kConstVec3;
    case GL_FLOAT_VEC4: return kConstVec4;
    case GL_INT:
    case GL_UNSIGNED_INT: return kConstInt;
    case GL_BOOL: return kConstBool;
    case GL_FLOAT_MAT4: return kConstMat4;
    case GL_SAMPLER_2D:
    case GL_SAMPLER_2D_SHADOW:
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_3D:
    case GL_INT_SAMPLER_2D:
    case GL_UNSIGNED_INT_SAMPLER_2D: return kConstSampler;
    default: return kConstOther;
    }
}

// A compiled stage object, or 0 (the compiler's log in *log when given).
GLuint CompileStage(GLenum type, const std::string& text, std::string* log) {
    GLuint id = glCreateShader(type);
    const char* p = text.c_str();
    glShaderSource(id, 1, &p, nullptr);
    glCompileShader(id);
    GLint ok = 0;
    glGetShaderiv(id, GL_COMPILE_STATUS, &ok);
    if (ok) return id;
    if (log) {
        GLint len = 0;
        glGetShaderiv(id, GL_INFO_LOG_LENGTH, &len);
        std::string text(size_t(len > 0 ? len : 1), '\0');
        glGetShaderInfoLog(id, len, nullptr, &text[0]);
        *log = text.c_str();
    }
    glDeleteShader(id);
    return 0;
}

// A linked program of two stage objects, or 0 (the linker's log in *log when given).
GLuint LinkStages(GLuint vertex, GLuint pixel, std::string* log) {
    GLuint id = glCreateProgram();
    glAttachShader(id, vertex);
    glAttachShader(id, pixel);
    glLinkProgram(id);
    glDetachShader(id, vertex);
    glDetachShader(id, pixel);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (ok) return id;
    if (log) {
        GLint len = 0;
        glGetProgramiv(id, GL_INFO_LOG_LENGTH, &len);
        std::string text(size_t(len > 0 ? len : 1), '\0');
        glGetProgramInfoLog(id, len, nullptr, &text[0]);
        *log = text.c_str();
    }
    glDeleteProgram(id);
    return 0;
}

Result GLEffectCompiler::compileShader(const char* entry, u32 stage, StageShader** out, std::string* errors) {
    *out = nullptr;
    const char* stageName = stage == kStageVertex ? "vertex" : "pixel";
    if (!entry || !hasFunction(entry)) {
        std::string log = std::string("no ") + stageName + " entry function '" + (entry ? entry : "") + "'";
        if (errors) *errors = log;
        SetLastErrorText("%s", log.c_str());
        return kErrInvalidCall;
    }
    std::string log;
    GLuint id = CompileStage(stage == kStageVertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER,
                             BuildStageSource(source, stage, entry), &log);
    if (!id) {
        if (errors) *errors = log;
        SetLastErrorText("%s stage of %s: %s", stageName, entry, log.c_str());
        return kErrInvalidCall;
    }
    // The pixel stage's variant without the alpha test; without it (it cannot
    // fail where the full text compiled) every draw takes the full variant.
    GLuint plain = stage == kStagePixel
                       ? CompileStage(GL_FRAGMENT_SHADER, BuildStageSource(source, stage, entry, false), nullptr)
                       : 0;
    *out = new GLStageShader(ctx, stage, entry, id, plain);
    return kOk;
}

Result GLEffectCompiler::linkProgram(StageShader* vertex, StageShader* pixel, Program** program, std::string* errors) {
    *program = nullptr;
    GLStageShader* vs = static_cast<GLStageShader*>(vertex);
    GLStageShader* ps = static_cast<GLStageShader*>(pixel);
    if (!vs || !ps || vs->stage != kStageVertex || ps->stage != kStagePixel) {
        if (errors) *errors = "a vertex and a pixel stage are needed";
        return kErrInvalidCall;
    }
    std::string log;
    GLuint id = LinkStages(vs->id, ps->id, &log);
    if (!id) {
        if (errors) *errors = log;
        SetLastErrorText("link: %s", log.c_str());
        return kErrInvalidCall;
    }
    GLProgram* p = new GLProgram(ctx);
    p->id = id;
    if (ps->plainId) p->plainId = LinkStages(vs->id, ps->plainId, nullptr);
    p->bind();
    GLint count = 0;
    glGetProgramiv(id, GL_ACTIVE_UNIFORMS, &count);
    int nextUnit = 0;
    p->constants.reserve(size_t(count));
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(id, GLuint(i), sizeof name, &length, &size, &type, name);
        std::string n(name, size_t(length));
        if (n.size() > 3 && n.compare(n.size() - 3, 3, "[0]") == 0) n.resize(n.size() - 3);
        if (n.compare(0, 3, "gpu") == 0 || n.find('.') != std::string::npos || n.find('[') != std::string::npos)
            continue;
        Constant c;
        c.name = n;
        c.location = glGetUniformLocation(id, n.c_str());
        c.type = ConstantTypeOf(type);
        c.elements = u32(size > 0 ? size : 1);
        if (p->plainId) c.plainLocation = glGetUniformLocation(p->plainId, n.c_str());
        p->constants.push_back(c);
        Constant& added = p->constants.back();
        if (added.type == kConstSampler && nextUnit + int(added.elements) <= kMaxSamplers) {
            // Units in the order of the active sampler uniforms.
            added.samplerUnit = nextUnit;
            std::vector<GLint> units(added.elements);
            for (u32 k = 0; k < added.elements; ++k) units[k] = nextUnit + GLint(k);
            p->apply(&added, [&](GLint loc) { glUniform1iv(loc, GLsizei(added.elements), units.data()); });
            nextUnit += int(added.elements);
        }
    }
    p->halfPixelLocation = glGetUniformLocation(id, kHalfPixelUniform);
    p->alphaFuncLocation = glGetUniformLocation(id, kAlphaFuncUniform);
    p->alphaRefLocation = glGetUniformLocation(id, kAlphaRefUniform);
    if (p->plainId) p->plainHalfPixelLocation = glGetUniformLocation(p->plainId, kHalfPixelUniform);
    DrainGLErrors("linkProgram");
    *program = p;
    return kOk;
}

// ---------------------------------------------------------------------------

class GLDriver;

class GLDevice final
    : public Device,
      public DeviceBindings<GLSurface, GLTexture, GLVertexDeclaration, GLProgram, GLVertexBufferImpl, GLIndexBufferImpl> {
public:
    GLDevice(GLDriver* driver, GLContext* ctx);

    Driver* getDriver() override;
    Result getDeviceCaps(Caps* out) override {
        *out = caps;
        return kOk;
    }
    Result testCooperativeLevel() override { return kOk; }
    Result reset(PresentParameters* params) override;
    Result present() override;
    Result beginScene() override {
        if (inScene) return kErrInvalidCall;
        inScene = true;
        return kOk;
    }
    Result endScene() override {
        if (!inScene) return kErrInvalidCall;
        inScene = false;
        if (!backInWindow) copyToWindow();
        // A software rasteriser's swap is a copy of the finished picture that
        // waits for its rasterisation: done here, the frame shows as soon as it
        // is complete and the next present costs nothing. Elsewhere the flush
        // starts the work and the swap waits for the present.
        if (swapCopiesPicture && windowChangedSinceSwap) {
            swapWindow();
            presentedAtSceneEnd = true;
        } else {
            glFlush();
        }
        return kOk;
    }
    Result getBackBuffer(u32 index, Surface** out) override {
        if (index != 0 || !backBuffer || !out) return kErrInvalidCall;
        backBuffer->addRef();
        *out = backBuffer;
        return kOk;
    }
    Result getDepthStencilSurface(Surface** out) override {
        if (!out) return kErrInvalidCall;
        if (!autoDepth) {
            *out = nullptr;
            return kErrNotFound;
        }
        autoDepth->addRef();
        *out = autoDepth;
        return kOk;
    }

    Result createVertexDeclaration(const VertexElement* elements, VertexDeclaration** decl) override {
        if (!elements || !decl) return kErrInvalidCall;
        std::vector<VertexElement> list;
        for (const VertexElement* e = elements; e->stream != 0xFF; ++e) list.push_back(*e);
        *decl = new GLVertexDeclaration(list);
        return kOk;
    }
    Result createVertexBuffer(u32 length, u32 usage, u32 pool, VertexBuffer** out) override {
        (void)pool;
        if (!out || length == 0) return kErrInvalidCall;
        *out = BufferCreate(new GLVertexBufferImpl(ctx, length), usage);
        return kOk;
    }
    Result createIndexBuffer(u32 length, u32 usage, u32 format, u32 pool, IndexBuffer** out) override {
        (void)pool;
        if (!out || length == 0 || (format != kFormatIndex16 && format != kFormatIndex32)) return kErrInvalidCall;
        *out = BufferCreate(new GLIndexBufferImpl(ctx, length, format), usage);
        return kOk;
    }
    Result createTexture(u32 width, u32 height, u32 levels, u32 usage, u32 format, u32 pool, Texture** out) override;
    Result createRenderTarget(u32 width, u32 height, u32 format, u32 multiSample, u32 quality, bool lockable,
                              u32 usage, Surface** out) override {
        (void)quality;
        (void)lockable;
        if (!IsRenderableColor(format)) return kErrNotAvailable;
        return makeRenderbuffer(width, height, format, multiSample, kUsageRenderTarget | (usage & kUsageSrgb), out);
    }
    Result createDepthStencilSurface(u32 width, u32 height, u32 format, u32 multiSample, u32 quality, bool discard,
                                     Surface** out) override {
        (void)quality;
        (void)discard;
        if (!IsDepthFormat(format)) return kErrNotAvailable;
        return makeRenderbuffer(width, height, format, multiSample, kUsageDepthStencil, out);
    }
    Result createEffectCompiler(const char* source, u32 length, EffectCompiler** out, std::string* errors) override {
        if (!source || !out) {
            if (errors) *errors = "no source";
            return kErrInvalidCall;
        }
        *out = new GLEffectCompiler(ctx, std::string(source, strnlen(source, length)));
        return kOk;
    }

    Result setRenderTarget(u32 index, Surface* surface) override {
        if (index >= caps.numSimultaneousRTs) return kErrInvalidCall;
        if (index == 0 && !surface) return kErrInvalidCall;
        setSlot(&targets[index], static_cast<GLSurface*>(surface));
        if (index == 0) {
            Viewport v;
            v.width = surface ? static_cast<GLSurface*>(surface)->desc.width : 0;
            v.height = surface ? static_cast<GLSurface*>(surface)->desc.height : 0;
            setViewport(v);
        }
        return kOk;
    }
    Result setDepthStencilSurface(Surface* surface) override {
        setSlot(&depthTarget, static_cast<GLSurface*>(surface));
        return kOk;
    }
    Result stretchRect(Surface* source, Surface* dest, u32 filter) override;
    Result setViewport(const Viewport& v) override {
        viewport = v;
        Box b = onWindowBox(v.x, v.y, v.width, v.height);
        glViewport(b.x, b.y, b.width, b.height);
        glDepthRange(v.minZ, v.maxZ);
        return kOk;
    }
    Result getViewport(Viewport* v) override {
        *v = viewport;
        return kOk;
    }

    Result setRenderState(u32 state, u32 value) override;
    u32 getRenderState(u32 state) override { return state < kRenderStateCount ? renderStates[state] : 0; }
    Result setSamplerState(u32 sampler, u32 state, u32 value) override;
    Result setTexture(u32 sampler, Texture* texture) override {
        if (sampler >= kMaxSamplers) return kErrInvalidCall;
        GLTexture* t = static_cast<GLTexture*>(texture);
        replace(&textures[sampler], t);
        glActiveTexture(GL_TEXTURE0 + sampler);
        glBindTexture(GL_TEXTURE_2D, t ? t->id : 0);
        return kOk;
    }
    Result setVertexDeclaration(VertexDeclaration* decl) override {
        replace(&declaration, static_cast<GLVertexDeclaration*>(decl));
        return kOk;
    }
    Result setProgram(Program* p) override {
        replace(&program, static_cast<GLProgram*>(p));
        return kOk;
    }
    Result setStreamSource(u32 stream, VertexBuffer* buffer, u32 offset, u32 stride) override {
        if (stream != 0) return kErrInvalidCall;
        replace(&streamBuffer, static_cast<GLVertexBufferImpl*>(buffer));
        streamOffset = offset;
        streamStride = stride;
        return kOk;
    }
    Result setIndices(IndexBuffer* buffer) override {
        replace(&indexBuffer, static_cast<GLIndexBufferImpl*>(buffer));
        return kOk;
    }

    Result clear(u32 flags, u32 color, f32 z, u32 stencil) override;
    Result drawPrimitive(u32 type, u32 startVertex, u32 primCount) override;
    Result drawIndexedPrimitive(u32 type, i32 baseVertex, u32 minIndex, u32 numVertices, u32 startIndex,
                                u32 primCount) override;
    Result drawPrimitiveUP(u32 type, u32 primCount, const void* vertices, u32 stride) override;
    Result drawIndexedPrimitiveUP(u32 type, u32 minIndex, u32 numVertices, u32 primCount, const void* indices,
                                  u32 indexFormat, const void* vertices, u32 stride) override;
    Result readPixels(Surface* surface, u32 x, u32 y, u32 width, u32 height, void* out) override;

    Result init(PresentParameters* params);
    Result makeRenderbuffer(u32 width, u32 height, u32 format, u32 multiSample, u32 usage, Surface** out);
    void applyDefaultStates();
    void attach(GLenum attachment, GLSurface* s);
    bool applyFramebuffer();
    bool prepareDraw();
    void applySrgbWrite(bool on) {
        if (on == srgbWriteOn) return;
        srgbWriteOn = on;
        if (on) glEnable(GL_FRAMEBUFFER_SRGB);
        else glDisable(GL_FRAMEBUFFER_SRGB);
    }
    // Draws and clears encode into sRGB targets while the write state is on.
    // Never on the window: its framebuffer may be sRGB itself (Mesa's are), and
    // the back buffer the engine knows is linear.
    void applySrgbWriteForDrawing() { applySrgbWrite(renderStates[kRsSrgbWriteEnable] != 0 && !onWindow); }
    void copyToWindow();
    void copyFromWindow();
    bool windowTakesTargets();
    // Whatever writes into the targets bound now changes the back buffer where
    // it is drawn, and the other place no longer holds its picture.
    void noteTargetWrites() {
        if (onWindow) {
            backInRenderbuffer = false;
            windowChangedSinceSwap = true;
        } else if (backBound) {
            backInWindow = false;
        }
    }
    void swapWindow();
    // A rectangle of the bound target (row 0 at the top) in GL window coordinates.
    struct Box {
        GLint x, y;
        GLsizei width, height;
    };
    Box onWindowBox(u32 x, u32 y, u32 width, u32 height) const {
        GLint gy = GLint(y);
        if (onWindow && backBuffer) gy = GLint(backBuffer->desc.height) - GLint(y) - GLint(height);
        return Box{GLint(x), gy, GLsizei(width), GLsizei(height)};
    }
    void setupAttributes(GLuint buffer, size_t base, u32 stride);
    size_t stream(GLuint buffer, size_t* capacity, size_t* position, const void* data, size_t size);

    void setSlot(GLSurface** slot, GLSurface* s) {
        if (*slot == s) return;
        replace(slot, s);
        framebufferDirty = true;
    }

    GLDriver* driver;
    GLContext* ctx;
    Caps caps;
    PresentParameters params;
    bool inScene = false;
    GLSurface* backBuffer = nullptr;
    // Where the back buffer's latest picture is: the window's framebuffer, its
    // renderbuffer, or both (after a copy, or before anything is drawn).
    bool backInWindow = true, backInRenderbuffer = true;
    // Whether the window's picture changed since its last swap, and whether
    // the last scene's end already swapped it (software rasterisers only: there
    // the swap copies the picture out and the back buffer keeps it).
    bool windowChangedSinceSwap = true, presentedAtSceneEnd = false;
    bool swapCopiesPicture = false;
    bool onWindow = false;   // draws go to the window's own framebuffer
    bool backBound = false;  // the back buffer is one of the bound targets
    // The window's colour bits, red and alpha, and whether the clip origin can
    // be moved (without, the back buffer is always a renderbuffer).
    GLint windowRedBits = 0, windowAlphaBits = 0;
    bool clipControl = false;
    GLSurface* autoDepth = nullptr;
    GLuint samplers[kMaxSamplers] = {};
    u32 samplerStates[kMaxSamplers][kSamplerStateCount] = {};
    u32 renderStates[kRenderStateCount] = {};
    Viewport viewport;
    GLuint vao = 0;
    GLuint drawFbo = 0, readFbo = 0;
    bool framebufferDirty = true;
    bool framebufferComplete = false;
    // GL_FRAMEBUFFER_SRGB: on only for draws and clears under the write state;
    // copies and reads move the stored bytes as they are.
    bool srgbWriteOn = false;
    GLuint streamVertices = 0, streamIndices = 0;
    size_t streamVertexCapacity = 0, streamVertexPos = 0;
    size_t streamIndexCapacity = 0, streamIndexPos = 0;
    // Frames presented, and the frame in which each stream (vertices, indices)
    // last took new storage: a stream filled twice in one frame doubles.
    u64 presentedFrames = 0;
    u64 streamRenewedIn[2] = {~u64(0), ~u64(0)};
    u32 enabledAttributes = 0;

protected:
    ~GLDevice() override;
};

class GLDriver final : public Driver {
public:
    Result getAdapterIdentifier(AdapterIdentifier* id) override {
        *id = identifier;
        return kOk;
    }
    Result getAdapterDisplayMode(DisplayMode* mode) override {
        SDL_DisplayMode m;
        if (SDL_GetDesktopDisplayMode(0, &m) != 0) {
            SetLastErrorText("SDL_GetDesktopDisplayMode: %s", SDL_GetError());
            return kErrNotAvailable;
        }
        mode->width = u32(m.w);
        mode->height = u32(m.h);
        mode->refreshRate = u32(m.refresh_rate);
        mode->format = kFormatX8R8G8B8;
        return kOk;
    }
    Result checkDeviceFormat(u32 adapterFormat, u32 usage, u32 resourceType, u32 format) override {
        (void)adapterFormat;
        (void)resourceType;
        if (usage & kUsageDepthStencil) return IsDepthFormat(format) ? kOk : kErrNotAvailable;
        if (usage & kUsageRenderTarget) return IsRenderableColor(format) ? kOk : kErrNotAvailable;
        if (format == kFormatNull) return kErrNotAvailable;
        GLFormat f;
        return GetGLFormat(format, &f, liveContext) ? kOk : kErrNotAvailable;
    }
    Result checkDeviceType(u32 displayFormat, u32 backBufferFormat, bool windowed) override {
        (void)displayFormat;
        (void)windowed;
        return (backBufferFormat == kFormatX8R8G8B8 || backBufferFormat == kFormatA8R8G8B8 ||
                backBufferFormat == kFormatR5G6B5)
                   ? kOk
                   : kErrNotAvailable;
    }
    Result createDevice(SDL_Window* window, u32 behaviourFlags, PresentParameters* params, Device** out) override;

    AdapterIdentifier identifier;
    GLContext* liveContext = nullptr;  // not counted; set while a device lives

protected:
    ~GLDriver() override = default;
};

GLTexture::~GLTexture() {
    if (ctx->device) ctx->device->forget(this);
    if (id) glDeleteTextures(1, &id);
    ctx->release();
}

GLIndexBufferImpl::~GLIndexBufferImpl() {
    if (ctx->device) ctx->device->forget(this);
    if (id) glDeleteBuffers(1, &id);
    ctx->release();
}

GLVertexBufferImpl::~GLVertexBufferImpl() {
    if (ctx->device) ctx->device->forget(this);
    if (id) glDeleteBuffers(1, &id);
    ctx->release();
}

GLProgram::~GLProgram() {
    if (ctx->device) ctx->device->forget(this);
    if (ctx->currentProgram == id || (plainId && ctx->currentProgram == plainId)) ctx->useProgram(0);
    if (id) glDeleteProgram(id);
    if (plainId) glDeleteProgram(plainId);
    ctx->release();
}

GLDevice::GLDevice(GLDriver* d, GLContext* c) : driver(d), ctx(c) {
    driver->addRef();
    ctx->device = this;
}

GLDevice::~GLDevice() {
    // Bound objects hold no reference to the device; unbind them all.
    unbindAll();
    if (backBuffer) backBuffer->release();
    if (autoDepth) autoDepth->release();
    glDeleteSamplers(kMaxSamplers, samplers);
    glDeleteFramebuffers(1, &drawFbo);
    glDeleteFramebuffers(1, &readFbo);
    glDeleteBuffers(1, &streamVertices);
    glDeleteBuffers(1, &streamIndices);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao);
    ctx->device = nullptr;
    if (driver->liveContext == ctx) driver->liveContext = nullptr;
    ctx->release();
    driver->release();
}

Driver* GLDevice::getDriver() { return driver; }

Result GLDevice::makeRenderbuffer(u32 width, u32 height, u32 format, u32 multiSample, u32 usage, Surface** out) {
    if (!out || width == 0 || height == 0) return kErrInvalidCall;
    SurfaceDesc d;
    d.format = format;
    d.usage = usage;
    d.pool = kPoolDefault;
    d.multiSampleType = multiSample;
    d.width = width;
    d.height = height;
    if (format == kFormatNull) {
        *out = new GLSurface(ctx, GLSurface::kNoStorage, d);
        return kOk;
    }
    GLFormat f;
    if (!GetGLFormat(format, &f, ctx) || f.compressed) return kErrNotAvailable;
    GLint maxSize = 0, maxSamples = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    if (width > u32(maxSize) || height > u32(maxSize) || (multiSample > 1 && multiSample > u32(maxSamples))) {
        SetLastErrorText("cannot make a %ux%u %s surface", width, height, FormatName(format));
        return kErrOutOfVideoMemory;
    }
    // The storage comes with the first use (see GLSurface::storage).
    GLSurface* s = new GLSurface(ctx, GLSurface::kRenderbuffer, d);
    s->internalFormat = StorageFormat(format, f, usage, false, ctx);
    glGenRenderbuffers(1, &s->renderbuffer);
    *out = s;
    return kOk;
}

Result GLDevice::createTexture(u32 width, u32 height, u32 levels, u32 usage, u32 format, u32 pool, Texture** out) {
    if (!out || width == 0 || height == 0) return kErrInvalidCall;
    GLFormat f;
    if (!GetGLFormat(format, &f, ctx)) return kErrNotAvailable;
    if ((usage & kUsageRenderTarget) && !IsRenderableColor(format)) return kErrNotAvailable;
    if ((usage & kUsageDepthStencil) && !IsDepthFormat(format)) return kErrNotAvailable;
    f.internal = StorageFormat(format, f, usage, true, ctx);
    u32 full = FullChain(width, height);
    if (levels == 0 || levels > full) levels = full;
    GLTexture* t = new GLTexture(ctx, width, height, levels, usage, format, pool, f);
    glGenTextures(1, &t->id);
    BindScratch(t->id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, f.swizzle);
    for (u32 l = 0; l < levels; ++l) {
        u32 w = LevelSize(width, l), h = LevelSize(height, l);
        if (f.compressed) {
            std::vector<u8> zero(size_t(FormatRowPitch(format, w)) * FormatRowCount(format, h), 0);
            glCompressedTexImage2D(GL_TEXTURE_2D, GLint(l), f.internal, GLsizei(w), GLsizei(h), 0, GLsizei(zero.size()),
                                   zero.data());
        } else {
            glTexImage2D(GL_TEXTURE_2D, GLint(l), GLint(f.internal), GLsizei(w), GLsizei(h), 0, f.format, f.type,
                         nullptr);
        }
    }
    if (glGetError() != GL_NO_ERROR) {
        t->release();
        SetLastErrorText("cannot make a %ux%u %s texture", width, height, FormatName(format));
        return kErrOutOfVideoMemory;
    }
    *out = t;
    return kOk;
}

void GLDevice::attach(GLenum attachment, GLSurface* s) {
    if (!s || s->kind == GLSurface::kNoStorage) {
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, attachment, GL_RENDERBUFFER, 0);
        return;
    }
    if (s->kind == GLSurface::kRenderbuffer)
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, attachment, GL_RENDERBUFFER, s->storage());
    else {
        s->texture->unpack();
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_2D, s->texture->id, GLint(s->level));
    }
}

bool GLDevice::applyFramebuffer() {
    if (!framebufferDirty) return framebufferComplete;
    backBound = false;
    for (u32 i = 0; i < kMaxRenderTargets; ++i) backBound = backBound || (backBuffer && targets[i] == backBuffer);
    bool window = windowTakesTargets();
    // Bring the picture to where it is drawn next.
    if (window && !backInWindow) copyToWindow();
    if (!window && backBound && !backInRenderbuffer) copyFromWindow();
    framebufferDirty = false;
    if (window != onWindow) {
        onWindow = window;
        // The window's row 0 is at the bottom: its clip origin is the upper left,
        // which keeps the picture upright and rasterises edges and judges
        // windings as on our own targets (the same pixels on shared edges).
        glClipControl(onWindow ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
        setViewport(viewport);
    }
    if (onWindow) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDrawBuffer(GL_BACK);
        framebufferComplete = true;
        return true;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFbo);
    GLenum buffers[kMaxRenderTargets];
    for (u32 i = 0; i < kMaxRenderTargets; ++i) {
        GLSurface* s = i < caps.numSimultaneousRTs ? targets[i] : nullptr;
        attach(GL_COLOR_ATTACHMENT0 + i, s);
        buffers[i] = (s && s->kind != GLSurface::kNoStorage) ? GLenum(GL_COLOR_ATTACHMENT0 + i) : GLenum(GL_NONE);
    }
    glDrawBuffers(GLsizei(caps.numSimultaneousRTs), buffers);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    if (depthTarget) {
        GLFormat f;
        GetGLFormat(depthTarget->desc.format, &f, ctx);
        attach(f.attachment, depthTarget);
    }
    GLenum status = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
    framebufferComplete = status == GL_FRAMEBUFFER_COMPLETE;
    if (!framebufferComplete) SetLastErrorText("render targets incomplete (0x%x)", status);
    return framebufferComplete;
}

void GLDevice::applyDefaultStates() {
    static const u32 kDefaults[kRenderStateCount] = {
        1,         kFillSolid, 1, 0, kBlendOne, kBlendZero, kCullCCW, kCmpLessEqual, 0, kCmpAlways, 0,
        0xF,       0,          0, 0,
    };
    for (u32 s = 0; s < kRenderStateCount; ++s) {
        u32 v = kDefaults[s];
        if (s == kRsZEnable) v = params.enableAutoDepthStencil ? 1 : 0;
        setRenderState(s, v);
    }
    for (u32 i = 0; i < kMaxSamplers; ++i) {
        setTexture(i, nullptr);
        setSamplerState(i, kSampAddressU, kAddressWrap);
        setSamplerState(i, kSampAddressV, kAddressWrap);
        setSamplerState(i, kSampMagFilter, kFilterPoint);
        setSamplerState(i, kSampMinFilter, kFilterPoint);
        setSamplerState(i, kSampMipFilter, kFilterNone);
        setSamplerState(i, kSampMipMapLodBias, 0);
        setSamplerState(i, kSampMaxAnisotropy, 1);
        setSamplerState(i, kSampSrgbTexture, 0);
    }
}

Result GLDevice::init(PresentParameters* p) {
    Caps c;
    GLint maxDraw = 1, maxSize = 0;
    glGetIntegerv(GL_MAX_DRAW_BUFFERS, &maxDraw);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    c.textureCaps = 0;  // any size, any number of levels
    c.vertexShaderMajor = 3;
    c.pixelShaderMajor = 3;
    c.numSimultaneousRTs = u32(maxDraw < 1 ? 1 : maxDraw > kMaxRenderTargets ? kMaxRenderTargets : maxDraw);
    c.maxTextureWidth = c.maxTextureHeight = u32(maxSize);
    c.maxAnisotropy = 1;
    ctx->anisotropy = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                      epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
    ctx->s3tc = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
    ctx->s3tcSrgb = ctx->s3tc && (epoxy_has_gl_extension("GL_EXT_texture_sRGB") ||
                                  epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc_srgb"));
    ctx->srgbDecode = epoxy_has_gl_extension("GL_EXT_texture_sRGB_decode");
    if (!ctx->srgbDecode)
        brisvel::Kernel_Log("gpu: no GL_EXT_texture_sRGB_decode: sRGB textures are stored linearly and never decoded");
    if (ctx->anisotropy) {
        GLfloat m = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &m);
        c.maxAnisotropy = u32(m);
    }
    caps = c;

    // The window's own framebuffer is bound now.
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE,
                                          &windowRedBits);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE,
                                          &windowAlphaBits);
    glGetError();  // a context without a back buffer answers with an error: then never drawn into
    clipControl = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
    swapCopiesPicture = IsSoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    // A software rasteriser allocates its binned scene in blocks below the mmap
    // bound and frees them at every flush. With the C library's default trim
    // bound (128 KiB) the heap's top went back to the system and was taken again
    // several times a frame, and every return flushes the TLB of each of the
    // rasteriser's threads. The heap keeps that much free space at its top instead.
    if (swapCopiesPicture) mallopt(M_TRIM_THRESHOLD, kSoftwareTrimThreshold);

    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    for (GLuint i = 0; i < 10; ++i) glVertexAttrib4f(i, 0.0f, 0.0f, 0.0f, 1.0f);
    glGenFramebuffers(1, &drawFbo);
    glGenFramebuffers(1, &readFbo);
    glGenSamplers(kMaxSamplers, samplers);
    for (u32 i = 0; i < kMaxSamplers; ++i) glBindSampler(i, samplers[i]);
    glGenBuffers(1, &streamVertices);
    glGenBuffers(1, &streamIndices);
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glFrontFace(GL_CW);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    return reset(p);
}

Result GLDevice::reset(PresentParameters* p) {
    if (!p) return kErrInvalidCall;
    PresentParameters np = *p;
    if (np.backBufferWidth == 0 || np.backBufferHeight == 0) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(ctx->window, &w, &h);
        if (np.backBufferWidth == 0) np.backBufferWidth = u32(w > 0 ? w : 1);
        if (np.backBufferHeight == 0) np.backBufferHeight = u32(h > 0 ? h : 1);
    }
    if (np.backBufferFormat == kFormatUnknown) np.backBufferFormat = kFormatX8R8G8B8;
    Surface* color = nullptr;
    Result r = makeRenderbuffer(np.backBufferWidth, np.backBufferHeight, np.backBufferFormat, np.multiSampleType,
                                kUsageRenderTarget, &color);
    if (Failed(r)) return r;
    Surface* depth = nullptr;
    if (np.enableAutoDepthStencil) {
        r = makeRenderbuffer(np.backBufferWidth, np.backBufferHeight, np.autoDepthStencilFormat, np.multiSampleType,
                             kUsageDepthStencil, &depth);
        if (Failed(r)) {
            color->release();
            return r;
        }
    }
    if (backBuffer) backBuffer->release();
    if (autoDepth) autoDepth->release();
    backBuffer = static_cast<GLSurface*>(color);
    autoDepth = static_cast<GLSurface*>(depth);
    backInWindow = backInRenderbuffer = true;
    framebufferDirty = true;
    params = np;
    *p = np;
    SDL_GL_SetSwapInterval(np.presentationInterval == kPresentIntervalImmediate ? 0 : 1);

    // As after a Direct3D reset: every state back to its default, the automatic
    // targets bound, nothing else.
    for (u32 i = 1; i < kMaxRenderTargets; ++i) setSlot(&targets[i], nullptr);
    setRenderTarget(0, backBuffer);
    setDepthStencilSurface(autoDepth);
    setVertexDeclaration(nullptr);
    setProgram(nullptr);
    setStreamSource(0, nullptr, 0, 0);
    setIndices(nullptr);
    applyDefaultStates();
    DrainGLErrors("reset");
    return kOk;
}

Result GLDevice::setRenderState(u32 state, u32 value) {
    if (state >= kRenderStateCount) return kErrInvalidCall;
    renderStates[state] = value;
    const u32* rs = renderStates;
    switch (state) {
    case kRsZEnable:
        if (value) glEnable(GL_DEPTH_TEST);
        else glDisable(GL_DEPTH_TEST);
        break;
    case kRsFillMode: glPolygonMode(GL_FRONT_AND_BACK, value == kFillWireframe ? GL_LINE : value == kFillPoint ? GL_POINT : GL_FILL); break;
    case kRsZWriteEnable: glDepthMask(value ? GL_TRUE : GL_FALSE); break;
    case kRsSrcBlend:
    case kRsDestBlend: glBlendFunc(GLBlend(rs[kRsSrcBlend]), GLBlend(rs[kRsDestBlend])); break;
    case kRsCullMode:
        // Windings are judged on the target as Direct3D sees it (y down); with
        // glFrontFace(GL_CW) in those coordinates, Direct3D's clockwise faces are
        // GL's back faces (on the window too, through its upper-left clip origin).
        if (value == kCullNone) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(value == kCullCW ? GL_BACK : GL_FRONT);
        }
        break;
    case kRsZFunc: glDepthFunc(GLCompare(value)); break;
    case kRsAlphaBlendEnable:
        if (value) glEnable(GL_BLEND);
        else glDisable(GL_BLEND);
        break;
    case kRsColorWriteEnable:
        glColorMask((value & 1) != 0, (value & 2) != 0, (value & 4) != 0, (value & 8) != 0);
        break;
    case kRsSlopeScaleDepthBias:
    case kRsDepthBias: {
        f32 slope = BitsFloat(rs[kRsSlopeScaleDepthBias]), bias = BitsFloat(rs[kRsDepthBias]);
        if (slope != 0.0f || bias != 0.0f) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            glEnable(GL_POLYGON_OFFSET_LINE);
            // Direct3D's bias is in depth units; GL's unit is the smallest step of a 24-bit buffer.
            glPolygonOffset(slope, bias * 16777215.0f);
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
            glDisable(GL_POLYGON_OFFSET_LINE);
        }
        break;
    }
    default: break;  // alpha test: sent with each draw; sRGB writes: set for each draw and clear
    }
    return kOk;
}

Result GLDevice::setSamplerState(u32 sampler, u32 state, u32 value) {
    if (sampler >= kMaxSamplers || state >= kSamplerStateCount) return kErrInvalidCall;
    samplerStates[sampler][state] = value;
    GLuint s = samplers[sampler];
    const u32* ss = samplerStates[sampler];
    auto wrap = [](u32 v) -> GLint {
        return v == kAddressClamp ? GL_CLAMP_TO_EDGE : v == kAddressMirror ? GL_MIRRORED_REPEAT : GL_REPEAT;
    };
    switch (state) {
    case kSampAddressU: glSamplerParameteri(s, GL_TEXTURE_WRAP_S, wrap(value)); break;
    case kSampAddressV: glSamplerParameteri(s, GL_TEXTURE_WRAP_T, wrap(value)); break;
    case kSampMagFilter:
        glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, value == kFilterPoint || value == kFilterNone ? GL_NEAREST : GL_LINEAR);
        if (ctx->anisotropy)
            glSamplerParameterf(s, GL_TEXTURE_MAX_ANISOTROPY,
                                (value == kFilterAnisotropic || ss[kSampMinFilter] == kFilterAnisotropic)
                                    ? f32(ss[kSampMaxAnisotropy] ? ss[kSampMaxAnisotropy] : 1)
                                    : 1.0f);
        break;
    case kSampMinFilter:
    case kSampMipFilter: {
        bool linear = ss[kSampMinFilter] == kFilterLinear || ss[kSampMinFilter] == kFilterAnisotropic;
        GLint f;
        if (ss[kSampMipFilter] == kFilterNone) f = linear ? GL_LINEAR : GL_NEAREST;
        else if (ss[kSampMipFilter] == kFilterPoint) f = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else f = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, f);
        break;
    }
    case kSampMipMapLodBias: glSamplerParameterf(s, GL_TEXTURE_LOD_BIAS, BitsFloat(value)); break;
    case kSampMaxAnisotropy:
        if (ctx->anisotropy && (ss[kSampMinFilter] == kFilterAnisotropic || ss[kSampMagFilter] == kFilterAnisotropic))
            glSamplerParameterf(s, GL_TEXTURE_MAX_ANISOTROPY, f32(value ? value : 1));
        break;
    case kSampSrgbTexture:
        // Acts on textures stored as sRGB only; linear ones read as stored.
        if (ctx->srgbDecode)
            glSamplerParameteri(s, GL_TEXTURE_SRGB_DECODE_EXT, value ? GL_DECODE_EXT : GL_SKIP_DECODE_EXT);
        break;
    default: break;
    }
    return kOk;
}

Result GLDevice::stretchRect(Surface* source, Surface* dest, u32 filter) {
    GLSurface* src = static_cast<GLSurface*>(source);
    GLSurface* dst = static_cast<GLSurface*>(dest);
    if (!src || !dst || src->kind == GLSurface::kNoStorage || dst->kind == GLSurface::kNoStorage)
        return kErrInvalidCall;
    bool depth = IsDepthFormat(src->desc.format);
    if (depth != IsDepthFormat(dst->desc.format)) return kErrInvalidCall;
    if ((src == backBuffer || dst == backBuffer) && !backInRenderbuffer) copyFromWindow();
    if (dst == backBuffer) backInWindow = false;
    applySrgbWrite(false);
    GLFormat fs, fd;
    GetGLFormat(src->desc.format, &fs, ctx);
    GetGLFormat(dst->desc.format, &fd, ctx);
    GLuint tmp = 0;
    glGenFramebuffers(1, &tmp);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, tmp);
    auto bindTo = [](GLenum target, GLenum attachment, GLSurface* s) {
        if (s->kind == GLSurface::kRenderbuffer)
            glFramebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, s->storage());
        else {
            s->texture->unpack();
            glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D, s->texture->id, GLint(s->level));
        }
    };
    bindTo(GL_READ_FRAMEBUFFER, depth ? fs.attachment : GL_COLOR_ATTACHMENT0, src);
    bindTo(GL_DRAW_FRAMEBUFFER, depth ? fd.attachment : GL_COLOR_ATTACHMENT0, dst);
    if (!depth) {
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        GLenum b = GL_COLOR_ATTACHMENT0;
        glDrawBuffers(1, &b);
    }
    glBlitFramebuffer(0, 0, GLint(src->desc.width), GLint(src->desc.height), 0, 0, GLint(dst->desc.width),
                      GLint(dst->desc.height), depth ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT,
                      (filter == kFilterLinear && !depth) ? GL_LINEAR : GL_NEAREST);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, depth ? fs.attachment : GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFbo);
    framebufferDirty = true;
    glDeleteFramebuffers(1, &tmp);
    DrainGLErrors("stretchRect");
    return kOk;
}

Result GLDevice::clear(u32 flags, u32 color, f32 z, u32 stencil) {
    bool hasColor = targets[0] && targets[0]->kind != GLSurface::kNoStorage;
    if ((flags & kClearTarget) && !targets[0]) return kErrInvalidCall;
    if ((flags & (kClearZBuffer | kClearStencil)) && !depthTarget) return kErrInvalidCall;
    if (!applyFramebuffer()) return kErrInvalidCall;
    GLbitfield bits = 0;
    if ((flags & kClearTarget) && hasColor) bits |= GL_COLOR_BUFFER_BIT;
    if (flags & kClearZBuffer) bits |= GL_DEPTH_BUFFER_BIT;
    if (flags & kClearStencil) bits |= GL_STENCIL_BUFFER_BIT;
    if (!bits) return kOk;
    noteTargetWrites();
    // Like Direct3D 9, the clear colour is linear and encoded into an sRGB
    // target while the write state is on.
    applySrgbWriteForDrawing();
    // Limited to the viewport, regardless of the write masks. A viewport over
    // the whole target needs no scissor: the driver then clears whole tiles
    // instead of drawing a rectangle over every pixel.
    const GLSurface* sized = hasColor ? targets[0] : depthTarget;
    bool whole = sized && viewport.x == 0 && viewport.y == 0 && viewport.width >= sized->desc.width &&
                 viewport.height >= sized->desc.height;
    if (!whole) {
        glEnable(GL_SCISSOR_TEST);
        Box b = onWindowBox(viewport.x, viewport.y, viewport.width, viewport.height);
        glScissor(b.x, b.y, b.width, b.height);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(f32((color >> 16) & 0xFF) / 255.0f, f32((color >> 8) & 0xFF) / 255.0f, f32(color & 0xFF) / 255.0f,
                 f32((color >> 24) & 0xFF) / 255.0f);
    glClearDepth(z);
    glClearStencil(GLint(stencil));
    glClear(bits);
    glDisable(GL_SCISSOR_TEST);
    setRenderState(kRsColorWriteEnable, renderStates[kRsColorWriteEnable]);
    setRenderState(kRsZWriteEnable, renderStates[kRsZWriteEnable]);
    DrainGLErrors("clear");
    return kOk;
}

bool GLDevice::prepareDraw() {
    if (!program || !declaration) {
        SetLastErrorText("draw without %s", program ? "a vertex declaration" : "a program");
        return false;
    }
    if (!applyFramebuffer()) return false;
    noteTargetWrites();
    applySrgbWriteForDrawing();
    GLProgram* p = program;
    int func = renderStates[kRsAlphaTestEnable] ? int(renderStates[kRsAlphaFunc]) : int(kCmpAlways);
    if (func < int(kCmpNever) || func > int(kCmpAlways)) func = kCmpAlways;
    const f32 shift[2] = {viewport.width ? 1.0f / f32(viewport.width) : 0.0f,
                          viewport.height ? 1.0f / f32(viewport.height) : 0.0f};
    // The bound program's half-pixel shift, sent when it changed.
    auto sendShift = [&shift](GLint location, f32* sent) {
        if (location < 0 || (sent[0] == shift[0] && sent[1] == shift[1])) return;
        glUniform2f(location, shift[0], shift[1]);
        sent[0] = shift[0];
        sent[1] = shift[1];
    };
    if (func == int(kCmpAlways) && p->plainId) {
        // Every fragment passes: the variant without the test draws the same.
        ctx->useProgram(p->plainId);
        sendShift(p->plainHalfPixelLocation, p->plainHalfPixel);
        return true;
    }
    p->bind();
    sendShift(p->halfPixelLocation, p->halfPixel);
    int ref = int(renderStates[kRsAlphaRef] & 0xFF);
    if (p->alphaFuncLocation >= 0 && p->alphaFunc != func) {
        glUniform1i(p->alphaFuncLocation, func);
        p->alphaFunc = func;
    }
    if (p->alphaRefLocation >= 0 && p->alphaRef != ref) {
        glUniform1i(p->alphaRefLocation, ref);
        p->alphaRef = ref;
    }
    return true;
}

void GLDevice::setupAttributes(GLuint buffer, size_t base, u32 stride) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    u32 used = 0;
    for (const VertexElement& e : declaration->elements) {
        if (e.stream != 0) continue;
        int loc = DeclAttributeLocation(e.usage, e.usageIndex);
        if (loc < 0) continue;
        GLint size;
        GLenum type;
        GLboolean normalized = GL_FALSE;
        switch (e.type) {
        case kDeclFloat1: size = 1; type = GL_FLOAT; break;
        case kDeclFloat2: size = 2; type = GL_FLOAT; break;
        case kDeclFloat3: size = 3; type = GL_FLOAT; break;
        case kDeclFloat4: size = 4; type = GL_FLOAT; break;
        case kDeclColor: size = GL_BGRA; type = GL_UNSIGNED_BYTE; normalized = GL_TRUE; break;
        case kDeclUByte4: size = 4; type = GL_UNSIGNED_BYTE; break;
        case kDeclShort2: size = 2; type = GL_SHORT; break;
        case kDeclFloat16x2: size = 2; type = GL_HALF_FLOAT; break;
        case kDeclFloat16x4: size = 4; type = GL_HALF_FLOAT; break;
        default: continue;
        }
        glVertexAttribPointer(GLuint(loc), size, type, normalized, GLsizei(stride),
                              reinterpret_cast<const void*>(base + e.offset));
        used |= 1u << loc;
    }
    for (GLuint i = 0; i < 10; ++i) {
        bool want = (used >> i) & 1, have = (enabledAttributes >> i) & 1;
        if (want && !have) glEnableVertexAttribArray(i);
        if (!want && have) glDisableVertexAttribArray(i);
    }
    enabledAttributes = used;
}

size_t GLDevice::stream(GLuint buffer, size_t* capacity, size_t* position, const void* data, size_t size) {
    GLenum target = buffer == streamIndices ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
    glBindBuffer(target, buffer);
    size_t pos = (*position + 15) & ~size_t(15);
    if (pos + size > *capacity) {
        // Orphan the old storage: draws still reading it keep it alive. Every
        // page of the store is written as the position runs through it, so it
        // starts small and grows only when one frame streams more than it holds.
        u64& renewed = streamRenewedIn[target == GL_ELEMENT_ARRAY_BUFFER ? 1 : 0];
        size_t cap = *capacity ? *capacity : size_t(256) << 10;
        if (*capacity && renewed == presentedFrames) cap *= 2;
        renewed = presentedFrames;
        while (cap < size) cap *= 2;
        glBufferData(target, GLsizeiptr(cap), nullptr, GL_STREAM_DRAW);
        *capacity = cap;
        pos = 0;
    }
    glBufferSubData(target, GLintptr(pos), GLsizeiptr(size), data);
    *position = pos + size;
    return pos;
}

Result GLDevice::drawPrimitive(u32 type, u32 startVertex, u32 primCount) {
    u32 n = PrimitiveVertexCount(type, primCount);
    if (!streamBuffer) return kErrInvalidCall;
    if (n == 0) return kOk;
    if (!prepareDraw()) return kErrInvalidCall;
    setupAttributes(streamBuffer->id, streamOffset, streamStride);
    glDrawArrays(GLPrimitive(type), GLint(startVertex), GLsizei(n));
    return kOk;
}

Result GLDevice::drawIndexedPrimitive(u32 type, i32 baseVertex, u32 minIndex, u32 numVertices, u32 startIndex,
                                      u32 primCount) {
    (void)minIndex;
    (void)numVertices;
    u32 n = PrimitiveVertexCount(type, primCount);
    if (!streamBuffer || !indexBuffer) return kErrInvalidCall;
    if (n == 0) return kOk;
    if (!prepareDraw()) return kErrInvalidCall;
    setupAttributes(streamBuffer->id, streamOffset, streamStride);
    u32 isize = indexBuffer->format == kFormatIndex32 ? 4 : 2;
    if (u64(startIndex + n) * isize > indexBuffer->length) return kErrInvalidCall;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer->id);
    glDrawElementsBaseVertex(GLPrimitive(type), GLsizei(n), isize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(size_t(startIndex) * isize), baseVertex);
    return kOk;
}

Result GLDevice::drawPrimitiveUP(u32 type, u32 primCount, const void* vertices, u32 stride) {
    u32 n = PrimitiveVertexCount(type, primCount);
    if (!vertices || stride == 0) return kErrInvalidCall;
    if (n == 0) return kOk;
    if (!prepareDraw()) return kErrInvalidCall;
    size_t at = stream(streamVertices, &streamVertexCapacity, &streamVertexPos, vertices, size_t(n) * stride);
    setupAttributes(streamVertices, at, stride);
    glDrawArrays(GLPrimitive(type), 0, GLsizei(n));
    // Like Direct3D, a client-memory draw leaves no stream source or index buffer set.
    setStreamSource(0, nullptr, 0, 0);
    return kOk;
}

Result GLDevice::drawIndexedPrimitiveUP(u32 type, u32 minIndex, u32 numVertices, u32 primCount, const void* indices,
                                        u32 indexFormat, const void* vertices, u32 stride) {
    u32 n = PrimitiveVertexCount(type, primCount);
    if (!vertices || !indices || stride == 0 || (indexFormat != kFormatIndex16 && indexFormat != kFormatIndex32))
        return kErrInvalidCall;
    if (n == 0) return kOk;
    if (!prepareDraw()) return kErrInvalidCall;
    u32 isize = indexFormat == kFormatIndex32 ? 4 : 2;
    size_t at = stream(streamVertices, &streamVertexCapacity, &streamVertexPos, vertices,
                       size_t(minIndex + numVertices) * stride);
    setupAttributes(streamVertices, at, stride);
    size_t iat = stream(streamIndices, &streamIndexCapacity, &streamIndexPos, indices, size_t(n) * isize);
    glDrawElements(GLPrimitive(type), GLsizei(n), isize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(iat));
    setStreamSource(0, nullptr, 0, 0);
    setIndices(nullptr);
    return kOk;
}

void GLDevice::copyToWindow() {
    GLSurface* bb = backBuffer;
    applySrgbWrite(false);
    backInWindow = true;
    windowChangedSinceSwap = true;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(ctx->window, &w, &h);
    GLuint resolveFbo = 0, resolveRb = 0;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, bb->storage());
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    if (bb->desc.multiSampleType > 1) {
        // A multisampled picture is resolved first: flipping copies need one sample.
        glGenFramebuffers(1, &resolveFbo);
        glGenRenderbuffers(1, &resolveRb);
        glBindRenderbuffer(GL_RENDERBUFFER, resolveRb);
        glRenderbufferStorage(GL_RENDERBUFFER, bb->internalFormat, GLsizei(bb->desc.width), GLsizei(bb->desc.height));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveRb);
        glBlitFramebuffer(0, 0, GLint(bb->desc.width), GLint(bb->desc.height), 0, 0, GLint(bb->desc.width),
                          GLint(bb->desc.height), GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo);
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    bool same = u32(w) == bb->desc.width && u32(h) == bb->desc.height;
    glBlitFramebuffer(0, 0, GLint(bb->desc.width), GLint(bb->desc.height), 0, h, w, 0, GL_COLOR_BUFFER_BIT,
                      same ? GL_NEAREST : GL_LINEAR);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    if (resolveFbo) {
        glDeleteFramebuffers(1, &resolveFbo);
        glDeleteRenderbuffers(1, &resolveRb);
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFbo);
    framebufferDirty = true;
    DrainGLErrors("copyToWindow");
}

// The window's picture into the back buffer's renderbuffer (upside down: the
// renderbuffer's row 0 is the top row).
void GLDevice::copyFromWindow() {
    GLSurface* bb = backBuffer;
    applySrgbWrite(false);
    backInRenderbuffer = true;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(ctx->window, &w, &h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, readFbo);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, bb->storage());
    GLenum b = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &b);
    bool same = u32(w) == bb->desc.width && u32(h) == bb->desc.height;
    glBlitFramebuffer(0, h, w, 0, 0, 0, GLint(bb->desc.width), GLint(bb->desc.height), GL_COLOR_BUFFER_BIT,
                      same ? GL_NEAREST : GL_LINEAR);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFbo);
    framebufferDirty = true;
    DrainGLErrors("copyFromWindow");
}

// True when the bound targets are the back buffer alone, drawable into the
// window's own framebuffer: one sample, the window's size, a format whose
// channels the window holds, no depth surface of ours (the window's cannot be
// combined with it).
bool GLDevice::windowTakesTargets() {
    GLSurface* bb = backBuffer;
    if (!clipControl || !bb || targets[0] != bb || bb->desc.multiSampleType > 1) return false;
    for (u32 i = 1; i < kMaxRenderTargets; ++i)
        if (targets[i] && targets[i]->kind != GLSurface::kNoStorage) return false;
    if (depthTarget && depthTarget->kind != GLSurface::kNoStorage) return false;
    bool formatFits = (bb->desc.format == kFormatX8R8G8B8 && windowRedBits == 8) ||
                      (bb->desc.format == kFormatA8R8G8B8 && windowRedBits == 8 && windowAlphaBits == 8);
    if (!formatFits) return false;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(ctx->window, &w, &h);
    return u32(w) == bb->desc.width && u32(h) == bb->desc.height;
}

Result GLDevice::present() {
    if (inScene) return kErrInvalidCall;
    if (!backBuffer) return kErrInvalidCall;
    if (!backInWindow) copyToWindow();
    // A picture the scene's end already showed is not swapped again.
    if (!presentedAtSceneEnd || windowChangedSinceSwap) swapWindow();
    presentedAtSceneEnd = false;
    DrainGLErrors("present");
    return kOk;
}

void GLDevice::swapWindow() {
    SDL_GL_SwapWindow(ctx->window);
    windowChangedSinceSwap = false;
    ++presentedFrames;
    // The window's back buffer keeps its picture over the swap (as Mesa's
    // software path does), where the back buffer can still be read.
    framebufferDirty = true;
}

Result GLDevice::readPixels(Surface* surface, u32 x, u32 y, u32 width, u32 height, void* out) {
    GLSurface* s = static_cast<GLSurface*>(surface);
    if (!s || !out || s->kind == GLSurface::kNoStorage || IsDepthFormat(s->desc.format) ||
        u64(x) + width > s->desc.width || u64(y) + height > s->desc.height)
        return kErrInvalidCall;
    if (s == backBuffer && !backInRenderbuffer) copyFromWindow();
    applySrgbWrite(false);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
    if (s->kind == GLSurface::kRenderbuffer)
        glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s->storage());
    else {
        s->texture->unpack();
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s->texture->id,
                               GLint(s->level));
    }
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Row 0 of every target is its top row, which is also GL's row 0 here.
    glReadPixels(GLint(x), GLint(y), GLsizei(width), GLsizei(height), GL_BGRA, GL_UNSIGNED_BYTE, out);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    GLenum e = glGetError();
    if (e != GL_NO_ERROR) {
        SetLastErrorText("readPixels: GL error 0x%x", e);
        return kErrInvalidCall;
    }
    return kOk;
}

Result GLDriver::createDevice(SDL_Window* window, u32 behaviourFlags, PresentParameters* params, Device** out) {
    (void)behaviourFlags;
    if (!window || !params || !out) return kErrInvalidCall;
    *out = nullptr;
    if (liveContext) {
        SetLastErrorText("one device at a time");
        return kErrNotAvailable;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        SetLastErrorText("SDL_GL_CreateContext: %s", SDL_GetError());
        return kErrNotAvailable;
    }
    if (SDL_GL_MakeCurrent(window, context) != 0 || epoxy_gl_version() < 33) {
        SetLastErrorText("no OpenGL 3.3 core context: %s", SDL_GetError());
        SDL_GL_DeleteContext(context);
        return kErrNotAvailable;
    }
    GLContext* ctx = new GLContext;
    ctx->context = context;
    ctx->window = window;
    GLDevice* device = new GLDevice(this, ctx);
    liveContext = ctx;
    Result r = device->init(params);
    if (Failed(r)) {
        device->release();
        return r;
    }
    // Adapter description from the context that now exists.
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    std::snprintf(identifier.deviceName, sizeof identifier.deviceName, "%s", renderer ? renderer : "OpenGL");
    std::snprintf(identifier.description, sizeof identifier.description, "%s (%s)", renderer ? renderer : "OpenGL",
                  vendor ? vendor : "");
    std::snprintf(identifier.driver, sizeof identifier.driver, "OpenGL %s", version ? version : "");
    *out = device;
    return kOk;
}

}  // namespace

Driver* CreateGLDriver() {
    GLDriver* d = new GLDriver;
    std::snprintf(d->identifier.deviceName, sizeof d->identifier.deviceName, "OpenGL");
    std::snprintf(d->identifier.description, sizeof d->identifier.description, "OpenGL 3.3 core");
    std::snprintf(d->identifier.driver, sizeof d->identifier.driver, "OpenGL");
    return d;
}

void PrepareGLWindowFormat() {
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

}  // namespace gpu
