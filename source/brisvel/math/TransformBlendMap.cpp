/*
 * Builds per-entry lists of weighted source indices, from a packed record block or one pair at a
 * time, and applies them to an array of matrices, one output matrix per entry. The record reader
 * checks the block's range and every record's pair count before allocating, so a refused block
 * leaves no partial map behind. Matrix_BlendNormal and Matrix_BlendScaled blend two transforms:
 * the rotation through normalised quaternion interpolation, the translation linearly, and in the
 * scaled form the row lengths linearly too.
 */
#include "brisvel/math/TransformBlendMap.h"

#include <cmath>
#include <cstring>

#include "brisvel/kernel/Kernel.h"
#include "brisvel/math/Quaternion.h"

namespace brisvel {

namespace {

// memcpy reads the value at any alignment, in the host's byte order.
i32 ReadI32(const unsigned char* p) {
    i32 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

f32 ReadF32(const unsigned char* p) {
    f32 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Only elements 12 to 15 are written; out's 3x3 block and elements 3, 7, 11 keep what they had.
void SetTranslationRow(TransformMatrix* out, const TransformMatrix& a, const TransformMatrix& b, f32 t) {
    for (int c = 0; c < 3; ++c) out->m[12 + c] = a.m[12 + c] * (1.0f - t) + b.m[12 + c] * t;
    out->m[15] = 1.0f;
}

// The rotation part t of the way from a's to b's (each matrix's rotation read
// as a quaternion), as a matrix.
TransformMatrix BlendRotation(const TransformMatrix& a, const TransformMatrix& b, f32 t) {
    Quaternion qa, qb, q;
    // Quaternion::build reads each 3x3 block as a rotation as it stands; Matrix_BlendScaled
    // divides out the row lengths before calling here.
    qa.build(a);
    qb.build(b);
    Quaternion_Interpolate(&q, qa, qb, t);
    TransformMatrix r;
    q.getMatrix(&r);
    return r;
}

}  // namespace

bool TransformBlendMap::addInfluence(int target, int source, f32 weight) {
    // A target equal to the entry count appends a new entry holding this first pair, so entries
    // are only ever created in order; a target further on is refused below.
    if (target == entries.count) {
        Entry e;
        std::memset(&e, 0, sizeof e);
        e.influences[0].source = source;
        e.influences[0].weight = weight;
        e.count = 1;
        entries.append(e);
        return true;
    }
    if (target < 0 || target > entries.count) {
        Kernel_Log("TransformBlendMap: influence for entry %d refused (%d entries)", target, entries.count);
        return false;
    }
    Entry& e = entries[target];
    // A full entry keeps its pairs; the new pair is dropped with a log line.
    if (e.count >= kMaxInfluences) {
        Kernel_Log("TransformBlendMap: entry %d already has %d influences", target, e.count);
        return false;
    }
    e.influences[e.count].source = source;
    e.influences[e.count].weight = weight;
    ++e.count;
    return true;
}

TransformBlendMap* TransformBlendMap::CreateFromData(const TransformBlendMapData* data, const unsigned char* base,
                                                     u32 dataSize) {
    if (data == nullptr || base == nullptr) return nullptr;
    if (data->entryCount < 0) {
        Kernel_Log("TransformBlendMap: invalid entry count %d", data->entryCount);
        return nullptr;
    }
    // Computed in 64 bits so that a large offset or count cannot wrap past the check; a dataSize
    // of 0xFFFFFFFF skips the range check.
    u64 end = u64(data->entryOffset) + u64(data->entryCount) * kEntryRecordSize;
    if (dataSize != 0xFFFFFFFFu && end > dataSize) {
        Kernel_Log("TransformBlendMap: %d entries at offset %u run past the data (%u bytes)", data->entryCount,
                   data->entryOffset, dataSize);
        return nullptr;
    }
    const unsigned char* records = base + data->entryOffset;
    // Every record must hold one to four pairs: a record of none would leave the
    // following entries' indices past the end of the list.
    for (i32 i = 0; i < data->entryCount; ++i) {
        // Each record holds its pairs as (i32 source, f32 weight) at 8-byte steps, followed by the
        // pair count at byte 32.
        i32 used = ReadI32(records + i * kEntryRecordSize + 32);
        if (used < 1 || used > kMaxInfluences) {
            Kernel_Log("TransformBlendMap: entry %d has %d influences (1 to 4 allowed)", i, used);
            return nullptr;
        }
    }
    TransformBlendMap* map = new TransformBlendMap();
    for (i32 i = 0; i < data->entryCount; ++i) {
        const unsigned char* r = records + i * kEntryRecordSize;
        i32 used = ReadI32(r + 32);
        // For k = 0 the entry count equals i, so addInfluence appends entry i; the later pairs of
        // the record are added to it.
        for (i32 k = 0; k < used; ++k) map->addInfluence(i, ReadI32(r + k * 8), ReadF32(r + k * 8 + 4));
    }
    return map;
}

TransformBlendMap* TransformBlendMap::CreateDuplicate(const TransformBlendMap* map) {
    if (map == nullptr) return nullptr;
    TransformBlendMap* copy = new TransformBlendMap();
    // An empty map gives an empty copy.
    if (map->entries.count > 0) {
        copy->entries.resize(map->entries.count);
        for (const Entry& e : map->entries) copy->entries.append(e);
    }
    return copy;
}

void TransformBlendMap::applyNormal(FlexArray<TransformMatrix>* out, const FlexArray<TransformMatrix>& in) const {
    // out is cleared first, so its earlier contents never mix in; its capacity is raised to the
    // entry count only when smaller.
    out->clear();
    if (out->capacity < entries.count) out->resize(entries.count);
    for (const Entry& e : entries) {
        TransformMatrix m;
        // A single pair copies its source as it is and ignores the weight; a source outside in
        // leaves the identity.
        if (e.count == 1) {
            i32 s = e.influences[0].source;
            if (s >= 0 && s < in.count) m = in[s];
        } else {
            m.setZero();
            // Weighted sum of columns 0 to 2 over all four rows, using the weights as given:
            // weights 0.5 and 0.5 on translations (2, 0, 0) and (4, 0, 0) give (3, 0, 0). Sources
            // outside in are skipped; if none is valid the 3x3 block stays zero.
            for (i32 k = 0; k < e.count; ++k) {
                i32 s = e.influences[k].source;
                if (s < 0 || s >= in.count) continue;
                f32 w = e.influences[k].weight;
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 3; ++c) m.m[r * 4 + c] += in[s].m[r * 4 + c] * w;
            }
            // The projective column, which the sum never touched, is set to (0, 0, 0, 1).
            m.m[3] = m.m[7] = m.m[11] = 0.0f;
            m.m[15] = 1.0f;
        }
        out->append(m);
    }
}

void TransformBlendMap::applyScaled(FlexArray<TransformMatrix>* out, const FlexArray<TransformMatrix>& in) const {
    // Gives exactly the result of applyNormal.
    applyNormal(out, in);
}

void Matrix_BlendNormal(TransformMatrix* out, const TransformMatrix& a, const TransformMatrix& b, f32 t) {
    // The rotation comes from the quaternion blend, the translation from the linear blend of the
    // last rows.
    TransformMatrix r = BlendRotation(a, b, t);
    SetTranslationRow(&r, a, b, t);
    *out = r;
}

void Matrix_BlendScaled(TransformMatrix* out, const TransformMatrix& a, const TransformMatrix& b, f32 t) {
    TransformMatrix na = a, nb = b;
    f32 la[3], lb[3];
    for (int r = 0; r < 3; ++r) {
        f32* ra = na.m + r * 4;
        f32* rb = nb.m + r * 4;
        // The lengths include element 3, which is 0 for affine matrices; the 1e-37 keeps a zero
        // row from dividing by zero.
        la[r] = std::sqrt(ra[0] * ra[0] + ra[1] * ra[1] + ra[2] * ra[2] + ra[3] * ra[3]);
        lb[r] = std::sqrt(rb[0] * rb[0] + rb[1] * rb[1] + rb[2] * rb[2] + rb[3] * rb[3]);
        f32 ka = 1.0f / (1e-37f + la[r]), kb = 1.0f / (1e-37f + lb[r]);
        for (int c = 0; c < 4; ++c) {
            ra[c] *= ka;
            rb[c] *= kb;
        }
    }
    TransformMatrix r = BlendRotation(na, nb, t);
    for (int row = 0; row < 3; ++row) {
        // Each row's length is blended linearly: lengths 1 and 3 at t = 0.5 give 2.
        f32 s = la[row] * (1.0f - t) + lb[row] * t;
        for (int c = 0; c < 3; ++c) r.m[row * 4 + c] *= s;
        r.m[row * 4 + 3] = 0.0f;
    }
    // The translation comes from the original a and b, not the normalised copies; elements 3, 7
    // and 11 were zeroed just above.
    SetTranslationRow(&r, a, b, t);
    *out = r;
}

}  // namespace brisvel
