// Transform blend maps: each output transform of a skeleton is made from up to four
// weighted input matrices. Also the two blends between a pair of matrices.
#pragma once

#include "brisvel/kernel/FlexArray.h"
#include "brisvel/kernel/Types.h"
#include "brisvel/math/Matrix.h"

namespace brisvel {

// File record (8 bytes): offset of the entry records from the start of the file
// data, number of entries. Each entry record is 36 bytes: four pairs {i32 source,
// f32 weight}, then the i32 number of pairs used (1 to 4).
struct TransformBlendMapData {
    u32 entryOffset;
    i32 entryCount;
};

class TransformBlendMap {
public:
    enum { kMaxInfluences = 4, kEntryRecordSize = 36 };

    struct Influence {
        i32 source;
        f32 weight;
    };
    struct Entry {
        Influence influences[kMaxInfluences];
        i32 count;
    };

    FlexArray<Entry> entries;

    TransformBlendMap() = default;
    TransformBlendMap(const TransformBlendMap&) = delete;
    TransformBlendMap& operator=(const TransformBlendMap&) = delete;

    // Appends a new entry when target equals the entry count, else appends the pair to
    // entry target. Refused (false, logged) for a target past the end or a fifth pair.
    bool addInfluence(int target, int source, f32 weight);

    // A new map from a file record; null (logged) when an entry record holds no pair
    // or more than four, the entry count is negative, or, when dataSize is given,
    // the records run past the end of the data.
    static TransformBlendMap* CreateFromData(const TransformBlendMapData* data, const unsigned char* base,
                                             u32 dataSize = 0xFFFFFFFFu);
    static TransformBlendMap* CreateDuplicate(const TransformBlendMap* map);

    // One blended matrix per entry: a single influence copies its source matrix,
    // several sum their weighted axis and translation rows (weights as stored). A
    // source outside the input list contributes nothing (a lone one gives the identity).
    void applyNormal(FlexArray<TransformMatrix>* out, const FlexArray<TransformMatrix>& in) const;
    void applyScaled(FlexArray<TransformMatrix>* out, const FlexArray<TransformMatrix>& in) const;
};

// Rotation by normalised quaternion interpolation, translation linearly; the scale of
// the inputs is not kept.
void Matrix_BlendNormal(TransformMatrix* out, const TransformMatrix& a, const TransformMatrix& b, f32 t);
// Also interpolates the per-axis scale.
void Matrix_BlendScaled(TransformMatrix* out, const TransformMatrix& a, const TransformMatrix& b, f32 t);

}  // namespace brisvel
