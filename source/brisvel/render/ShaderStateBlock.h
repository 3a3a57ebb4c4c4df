// A small store of named shader constants: vectors, vector lists and matrices.
// Materials and scenes keep one each; the device cache keeps a global and a
// material copy that the platform flush sends to the shader by name.
#pragma once

#include "brisvel/kernel/Types.h"
#include "brisvel/math/Matrix.h"
#include "brisvel/math/Vector.h"

namespace brisvel {

class ShaderStateBlock {
public:
    enum UniformType { kUniformVector = 0, kUniformVectorList = 1, kUniformMatrix = 2 };

    struct Uniform {
        char name[32];
        u32 type;   // UniformType
        u32 index;  // first slot in the vector array (types 0, 1) or the matrix array (2)
        u32 count;  // vectors held (1 for a matrix)
    };

    ShaderStateBlock() = default;
    ~ShaderStateBlock();
    ShaderStateBlock(const ShaderStateBlock&) = delete;
    ShaderStateBlock& operator=(const ShaderStateBlock&) = delete;

    bool isEmpty() const { return numUniforms == 0; }
    // Counts to 0; storage stays.
    void clear();
    Uniform* findUniform(const char* name);
    const Uniform* findUniform(const char* name) const;
    // The first value of uniform i (matrix array for matrices, else vector array).
    const void* getUniformValueAt(int i) const;

    void setVector(const char* name, const Vector4& v);
    // A name that exists keeps the slots it was made with: at most that many
    // vectors are stored and the surplus is dropped (its neighbours are never
    // overwritten). A new name of 32 characters or more stops the program; a new
    // name with no vectors is not stored.
    void setVectorList(const char* name, const Vector4* values, int count);
    void setMatrix(const char* name, const Matrix& m);

    // Makes this block a copy of another, its arrays sized to exactly the source's counts
    // when they are too small.
    void copyFrom(const ShaderStateBlock& source);

    int getNumUniforms() const { return numUniforms; }
    const Uniform& getUniformAt(int i) const { return uniforms[i]; }
    int getNumVectors() const { return numVectors; }
    int getNumMatrices() const { return numMatrices; }
    const Vector4* getVectors() const { return vectors; }
    const Matrix* getMatrices() const { return matrices; }

private:
    Uniform* appendUniform(const char* name, u32 type, u32 index, u32 count);

    Uniform* uniforms = nullptr;
    i32 numUniforms = 0;
    i32 maxUniforms = 0;
    Vector4* vectors = nullptr;
    i32 numVectors = 0;
    i32 maxVectors = 0;
    Matrix* matrices = nullptr;
    i32 numMatrices = 0;
    i32 maxMatrices = 0;
};

}  // namespace brisvel
