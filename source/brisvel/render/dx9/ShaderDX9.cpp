/*
 * Binds the DirectX 9 device's compiled shader programs to the engine's shader classes. A
 * ShaderVariantDX9 is made from a packed record: it creates an effect compiler from the record's
 * source, copies the entry-point names and builds its single binding at once. That binding
 * compiles the vertex and pixel entries and links them into one program, which its vertex and
 * pixel shader objects share. It also maps each sampler of the shader resource to a pixel-stage
 * sampler index. Each ShaderDX9 caches one handle per name in kShaderUniformNames, its setters
 * skip uniforms the program lacks, and device objects are freed through the delayed-release list.
 */
#include "brisvel/render/dx9/ShaderDX9.h"

#include <cstring>
#include <string>

#include "brisvel/kernel/Kernel.h"
#include "brisvel/render/Render.h"
#include "brisvel/render/ShaderStateBlock.h"
#include "brisvel/render/dx9/RenderDeviceDX9.h"
#include "brisvel/util/String.h"

namespace brisvel {

// The order must match ShaderUniformIndex, because the ShaderDX9 constructor fills handles[i] from
// entry i; a reordered name would send values to the wrong uniform.
const char* const kShaderUniformNames[kNumShaderUniforms] = {
    "sLocalMatrixList",       "sWorldMatrix",         "sProjectionMatrix",     "sLocalToProjMatrix",
    "sWorldToProjMatrix",     "sCameraPosition",      "sPositionScale",        "sTexCoordScale0",
    "sPointLightPosList",     "sPointLightDiffuseList", "sPointLightSpecList", "sNumPointLights",
    "sSpotLightPosList",      "sSpotLightDirList",    "sSpotLightDiffuseList", "sSpotLightSpecList",
    "sNumSpotLights",         "sDirLightDirList",     "sDirLightDiffuseList",  "sDirLightSpecList",
    "sNumShadowedDirLights",  "sNumDirLights",        "sGlobalAmbient",        "sDirAmbientColor",
    "sAmbientColor",          "sDiffuseColor",        "sSpecularColor",        "sSpecularExponent",
    "sMaterialAlpha",         "sFogColor",            "sFogParams",            "sUVTransformList",
    "sShadowMatrix",          "sShadowColor",
};

namespace {

RenderDeviceDX9* Device() { return static_cast<RenderDeviceDX9*>(gRenderDevice); }

// Device objects that the frame being built may still use go through the delayed list.
void ReleaseLater(gpu::Object* o) {
    if (!o) return;
    RenderDeviceDX9* d = Device();
    // Without a render device there is no delayed list, so the object is released at once.
    if (d) d->delayedRelease(o);
    else o->release();
}

}  // namespace

// ---------------------------------------------------------------------------
// ShaderDX9

ShaderDX9::ShaderDX9(ShaderVariantDX9* v, gpu::Program* p) : variant(v), program(p) {
    // The vertex and pixel shader objects share one program, and each takes its own reference,
    // which its destructor hands to ReleaseLater; the binding holds a further one.
    program->addRef();
    // A name the program does not use yields a null handle, which every setter below treats as
    // nothing to set.
    for (int i = 0; i < kNumShaderUniforms; ++i) handles[i] = program->getConstantByName(kShaderUniformNames[i]);
}

ShaderDX9::~ShaderDX9() { ReleaseLater(program); }

gpu::Handle ShaderDX9::getUniformHandle(const char* name) const { return program->getConstantByName(name); }

int ShaderDX9::getUniformCount(ShaderUniformIndex index) const {
    gpu::ConstantDesc d;
    // Gives the number of array elements of the uniform, or 0 when the description lookup fails,
    // for example for a name absent from the program.
    return program->getConstantDesc(handles[index], &d) ? int(d.elements) : 0;
}

void ShaderDX9::setInt(ShaderUniformIndex index, int v) {
    if (handles[index]) program->setInt(handles[index], v);
}

void ShaderDX9::setFloat(ShaderUniformIndex index, f32 v) {
    if (handles[index]) program->setFloat(handles[index], v);
}

void ShaderDX9::setVector(ShaderUniformIndex index, const Vector4& v) {
    if (handles[index]) program->setVector(handles[index], &v.x);
}

void ShaderDX9::setColor(ShaderUniformIndex index, const RealColor& c) {
    if (handles[index]) program->setVector(handles[index], &c.r);
}

void ShaderDX9::setVectorList(ShaderUniformIndex index, const Vector4* v, int count) {
    // Null data or a count of 0 or less sends nothing.
    if (handles[index] && v && count > 0) program->setVectorArray(handles[index], &v[0].x, u32(count));
}

void ShaderDX9::setColorList(ShaderUniformIndex index, const RealColor* c, int count) {
    if (handles[index] && c && count > 0) program->setVectorArray(handles[index], &c[0].r, u32(count));
}

void ShaderDX9::setMatrix(ShaderUniformIndex index, const Matrix& m) {
    // Matrices are uploaded transposed, and the list forms do the same for each element.
    if (handles[index]) program->setMatrixTranspose(handles[index], m.m);
}

void ShaderDX9::setMatrixList(ShaderUniformIndex index, const Matrix* m, int count) {
    if (handles[index] && m && count > 0) program->setMatrixTransposeArray(handles[index], m[0].m, u32(count));
}

void ShaderDX9::setVector(const char* name, const Vector4& v) {
    // The named setters look the handle up on every call instead of using the cached table.
    gpu::Handle h = getUniformHandle(name);
    if (h) program->setVector(h, &v.x);
}

void ShaderDX9::setColor(const char* name, const RealColor& c) {
    gpu::Handle h = getUniformHandle(name);
    if (h) program->setVector(h, &c.r);
}

void ShaderDX9::setVectorList(const char* name, const Vector4* v, int count) {
    gpu::Handle h = getUniformHandle(name);
    if (h && v && count > 0) program->setVectorArray(h, &v[0].x, u32(count));
}

void ShaderDX9::setMatrix(const char* name, const Matrix& m) {
    gpu::Handle h = getUniformHandle(name);
    if (h) program->setMatrixTranspose(h, m.m);
}

void ShaderDX9::setMatrixList(const char* name, const Matrix* m, int count) {
    gpu::Handle h = getUniformHandle(name);
    if (h && m && count > 0) program->setMatrixTransposeArray(h, m[0].m, u32(count));
}

void ShaderDX9::setVectorListAt(const char* name, const Vector4* v, int count) {
    if (!name) return;
    setVectorList(name, v, count);
}

int ShaderDX9::getSamplerIndex(const char* name) const {
    gpu::Handle h = getUniformHandle(name);
    // Returns -1 when the program has no uniform of that name.
    return h ? program->getSamplerIndex(h) : -1;
}

void ShaderDX9::flushStateBlock(const ShaderStateBlock& block) {
    // Uniforms are applied by name in block order. A vector list starts at u.index in the block's
    // shared vector array and takes u.count entries, so index 4 with count 3 sends vectors 4 to 6.
    // Any other uniform type is skipped.
    for (int i = 0; i < block.getNumUniforms(); ++i) {
        const ShaderStateBlock::Uniform& u = block.getUniformAt(i);
        switch (u.type) {
        case ShaderStateBlock::kUniformVector: setVector(u.name, block.getVectors()[u.index]); break;
        case ShaderStateBlock::kUniformVectorList: setVectorList(u.name, &block.getVectors()[u.index], int(u.count)); break;
        case ShaderStateBlock::kUniformMatrix: setMatrix(u.name, block.getMatrices()[u.index]); break;
        default: break;
        }
    }
}

// ---------------------------------------------------------------------------
// ShaderBindingDX9

ShaderBindingDX9::ShaderBindingDX9(ShaderVariantDX9* v, VertexDeclaration* d) : ShaderBinding(v), declaration(d) {
    gpu::EffectCompiler* compiler = v->getCompiler();
    std::string errors;
    gpu::StageShader* vs = nullptr;
    gpu::StageShader* ps = nullptr;
    // A compile or link failure stops the program with the compiler's error text, so a binding
    // exists only with a linked program.
    if (gpu::Failed(compiler->compileShader(v->getVertexEntry(), gpu::kStageVertex, &vs, &errors)))
        Kernel_Panic("shader: failed to compile vertex shader\n%s", errors.c_str());
    if (gpu::Failed(compiler->compileShader(v->getPixelEntry(), gpu::kStagePixel, &ps, &errors)))
        Kernel_Panic("shader: failed to compile pixel shader\n%s", errors.c_str());
    gpu::Result r = compiler->linkProgram(vs, ps, &program, &errors);
    // The stage objects are dropped once linking has been tried, and the binding keeps only the
    // program.
    vs->release();
    ps->release();
    if (gpu::Failed(r)) Kernel_Panic("shader: failed to link %s\n%s", v->getName(), errors.c_str());
    vertexShader = new VertexShaderDX9(v, program);
    pixelShader = new PixelShaderDX9(v, program);
    ShaderResource* shader = v->getShader();
    // Each of the numLocations samplers of the shader resource is mapped by name to its
    // pixel-stage sampler index, which is -1 when the program does not use it.
    for (i32 i = 0; i < numLocations; ++i) locations[i] = pixelShader->getSamplerIndex(shader->getSamplerAt(i)->name);
}

ShaderBindingDX9::~ShaderBindingDX9() {
    // The shader objects are deleted first, and each hands its program reference to the delayed
    // list, as the binding then does with its own.
    delete vertexShader;
    delete pixelShader;
    ReleaseLater(program);
}

ShaderBindingDX9* ShaderBindingDX9::CreateDefault(ShaderVariantDX9* variant, VertexDeclaration* declaration) {
    return new ShaderBindingDX9(variant, declaration);
}

// ---------------------------------------------------------------------------
// ShaderVariantDX9

ShaderVariantDX9::ShaderVariantDX9(ShaderResource* s, unsigned k, gpu::EffectCompiler* c,
                                   const ShaderVariantData* record)
    : compiler(c) {
    shader = s;
    key = k;
    char text[41];
    // The entry names are fixed-width fields that need not end in a terminator, so 40 bytes (32
    // for the pixel entry) are copied and a terminator added. A 40-character name fills text[0] to
    // text[39], and text[40] ends it.
    std::memcpy(text, record->vertexEntry, 40);
    text[40] = '\0';
    String_MustCopy(vertexEntry, text, sizeof vertexEntry);
    std::memcpy(text, record->pixelEntry, 32);
    text[32] = '\0';
    String_MustCopy(pixelEntry, text, sizeof pixelEntry);
}

ShaderVariantDX9::~ShaderVariantDX9() {
    // The bindings are deleted before the compiler they were built with is released.
    for (ShaderBindingDX9* b : bindings) delete b;
    if (compiler) compiler->release();
}

ShaderVariantDX9* ShaderVariantDX9::CreateFromData(ShaderResource* shader, unsigned key,
                                                   const ShaderVariantData* record, const unsigned char* base) {
    RenderDeviceDX9* d = Device();
    char name[33];
    // The name is also a 32-byte field, copied with its own terminator and used only in error
    // messages.
    std::memcpy(name, record->name, 32);
    name[32] = '\0';
    if (!d) Kernel_Panic("shader: failed to create effect compiler for %s\n%s", name, "no render device");
    gpu::EffectCompiler* compiler = nullptr;
    std::string errors;
    // The source starts sourceOffset bytes past base and spans sourceLength bytes.
    gpu::Result r = d->getDevice()->createEffectCompiler(reinterpret_cast<const char*>(base + record->sourceOffset),
                                                         record->sourceLength, &compiler, &errors);
    if (gpu::Failed(r) || !compiler)
        Kernel_Panic("shader: failed to create effect compiler for %s\n%s", name, errors.c_str());
    ShaderVariantDX9* v = new ShaderVariantDX9(shader, key, compiler, record);
    v->initFromData(record);
    // Building the binding now compiles and links at load time, so a bad shader stops the program
    // here rather than at first draw.
    v->getBinding(nullptr);
    return v;
}

ShaderBindingDX9* ShaderVariantDX9::getBinding(VertexDeclaration*) {
    // One binding serves every declaration.
    for (ShaderBindingDX9* b : bindings)
        if (b) return b;
    ShaderBindingDX9* b = ShaderBindingDX9::CreateDefault(this, nullptr);
    bindings.append(b);
    return b;
}

unsigned ShaderVariantDX9::getMemoryUsage(MemoryRegion region) const {
    // Nothing is counted in video memory, and any other region gets 156 plus 320 per binding, for
    // example 476 for a single binding.
    return region == kMemoryRegionVideo ? 0u : unsigned(156 + 320 * bindings.count);
}

// Generic members bound to this platform.
ShaderVariant* ShaderVariant::CreateFromData(ShaderResource* shader, unsigned key, const ShaderVariantData* record,
                                             const unsigned char* base) {
    return ShaderVariantDX9::CreateFromData(shader, key, record, base);
}

ShaderBinding* ShaderVariant::getBinding(VertexDeclaration* declaration, const Material*) {
    // Every ShaderVariant on this platform must be a ShaderVariantDX9, and the material argument
    // is ignored.
    return static_cast<ShaderVariantDX9*>(this)->getBinding(declaration);
}

unsigned ShaderVariant::getMemoryUsage(MemoryRegion region) const {
    return static_cast<const ShaderVariantDX9*>(this)->getMemoryUsage(region);
}

}  // namespace brisvel
