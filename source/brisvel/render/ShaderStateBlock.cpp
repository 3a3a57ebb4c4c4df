/*
 * Keeps named shader uniform values in three growable arrays: one record per name, plus flat pools
 * of vectors and matrices that the records point into by start index and slot count. The first set
 * of a name appends a record and its slots. Later sets overwrite those slots in place, never
 * resize them, and keep the name a vector or a matrix for good. clear keeps the allocations for
 * reuse, and copyFrom replaces everything with another block's contents. All arrays are moved with
 * memcpy, so their element types are handled as plain bytes.
 */
#include "brisvel/render/ShaderStateBlock.h"

#include <cstring>

#include "brisvel/kernel/Kernel.h"
#include "brisvel/memory/Memory.h"
#include "brisvel/util/String.h"

namespace brisvel {

namespace {

// Grows an array to at least `needed` elements (n + max(n, 16) per step when growing by one).
template <typename T>
void Grow(T** items, i32 count, i32* capacity, i32 needed) {
    if (needed <= *capacity) return;
    i32 fresh = *capacity;
    while (fresh < needed) fresh = fresh + (fresh > 16 ? fresh : 16);
    T* p = static_cast<T*>(Memory_Alloc(sizeof(T) * size_t(fresh), __FILE__, __LINE__));
    // Only the first count elements are carried over; the rest of the new block is left
    // uninitialised.
    if (count > 0) std::memcpy(static_cast<void*>(p), *items, sizeof(T) * size_t(count));
    Memory_Free(*items);
    *items = p;
    *capacity = fresh;
}

// Grows an array to exactly `needed` elements when it is smaller; contents are not kept.
template <typename T>
void Fit(T** items, i32* capacity, i32 needed) {
    if (needed <= *capacity) return;
    // Nothing is copied, because the caller overwrites the whole block right after.
    Memory_Free(*items);
    *items = static_cast<T*>(Memory_Alloc(sizeof(T) * size_t(needed), __FILE__, __LINE__));
    *capacity = needed;
}

}  // namespace

ShaderStateBlock::~ShaderStateBlock() {
    Memory_Free(uniforms);
    Memory_Free(vectors);
    Memory_Free(matrices);
}

// Only the counts return to zero; capacity and memory stay for the next round of sets.
void ShaderStateBlock::clear() {
    numUniforms = 0;
    numVectors = 0;
    numMatrices = 0;
}

ShaderStateBlock::Uniform* ShaderStateBlock::findUniform(const char* name) {
    for (i32 i = 0; i < numUniforms; ++i)
        if (String_AreEqual(uniforms[i].name, name)) return &uniforms[i];
    return nullptr;
}

const ShaderStateBlock::Uniform* ShaderStateBlock::findUniform(const char* name) const {
    return const_cast<ShaderStateBlock*>(this)->findUniform(name);
}

const void* ShaderStateBlock::getUniformValueAt(int i) const {
    const Uniform& u = uniforms[i];
    // Vector and vector-list records index the vector pool and matrix records the matrix pool; for
    // a list the pointer is to its first vector.
    if (u.type == kUniformMatrix) return &matrices[u.index];
    return &vectors[u.index];
}

ShaderStateBlock::Uniform* ShaderStateBlock::appendUniform(const char* name, u32 type, u32 index, u32 count) {
    Grow(&uniforms, numUniforms, &maxUniforms, numUniforms + 1);
    Uniform* u = &uniforms[numUniforms];
    // Zeroed first, so that the bytes of the name field past its text are defined when copyFrom
    // later copies the record whole.
    std::memset(u, 0, sizeof *u);
    String_MustCopy(u->name, name, sizeof u->name);
    u->type = type;
    u->index = index;
    u->count = count;
    ++numUniforms;
    return u;
}

void ShaderStateBlock::setVector(const char* name, const Vector4& v) { setVectorList(name, &v, 1); }

void ShaderStateBlock::setVectorList(const char* name, const Vector4* values, int count) {
    if (count < 0 || !values) count = 0;
    Uniform* u = findUniform(name);
    if (u) {
        if (u->type == kUniformMatrix) {
            Kernel_Log("shader: %s holds a matrix, not vectors", name);
            return;
        }
        // The name keeps the slots it was made with.
        int n = count < int(u->count) ? count : int(u->count);
        // A name made with 3 vectors and then set with 5 keeps the first 3 and logs; set with 1,
        // it overwrites only slot 0 and leaves the other two.
        if (n < count) Kernel_Log("shader: %s holds %u vectors; %d given, %d kept", name, u->count, count, n);
        for (int i = 0; i < n; ++i) vectors[u->index + u32(i)] = values[i];
        return;
    }
    if (count == 0) {
        // A record without a value would point past the stored vectors.
        Kernel_Log("shader: %s given no vectors; not stored", name ? name : "(null)");
        return;
    }
    // The index is taken before the vectors are appended, so the new name's slots run from
    // numVectors to numVectors + count - 1.
    appendUniform(name, count < 2 ? kUniformVector : kUniformVectorList, u32(numVectors), u32(count));
    for (int i = 0; i < count; ++i) {
        Grow(&vectors, numVectors, &maxVectors, numVectors + 1);
        vectors[numVectors++] = values[i];
    }
}

void ShaderStateBlock::setMatrix(const char* name, const Matrix& m) {
    Uniform* u = findUniform(name);
    if (u) {
        if (u->type != kUniformMatrix) {
            Kernel_Log("shader: %s holds vectors, not a matrix", name);
            return;
        }
        matrices[u->index] = m;
        return;
    }
    appendUniform(name, kUniformMatrix, u32(numMatrices), 1);
    // The matrix pool grows by one per new matrix name, so each matrix name holds exactly one
    // slot.
    Grow(&matrices, numMatrices, &maxMatrices, numMatrices + 1);
    matrices[numMatrices++] = m;
}

void ShaderStateBlock::copyFrom(const ShaderStateBlock& source) {
    // A copy onto itself returns early, since Fit could free the very arrays being read.
    if (&source == this) return;
    Fit(&uniforms, &maxUniforms, source.numUniforms);
    Fit(&vectors, &maxVectors, source.numVectors);
    Fit(&matrices, &maxMatrices, source.numMatrices);
    if (source.numUniforms) std::memcpy(uniforms, source.uniforms, sizeof(Uniform) * size_t(source.numUniforms));
    if (source.numVectors)
        std::memcpy(static_cast<void*>(vectors), source.vectors, sizeof(Vector4) * size_t(source.numVectors));
    if (source.numMatrices)
        std::memcpy(static_cast<void*>(matrices), source.matrices, sizeof(Matrix) * size_t(source.numMatrices));
    numUniforms = source.numUniforms;
    numVectors = source.numVectors;
    numMatrices = source.numMatrices;
}

}  // namespace brisvel
