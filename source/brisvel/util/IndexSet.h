// A fixed-size set of indices 0..count-1 as a bit set: index i is bit (i mod 32) of
// word i / 32. Its raw form (getRawData/setFromRawData) is the words in order, four
// little-endian bytes each, so bit i is bit (i mod 8) of byte i / 8. Bits of the last
// word past count are never set.
#pragma once

#include "brisvel/kernel/Types.h"

namespace brisvel {

class IndexSet {
public:
    u32* words = nullptr;
    u32 count = 0;
    u32 wordCount = 0;

    // All clear.
    explicit IndexSet(unsigned count);
    IndexSet(const IndexSet& other);
    // Becomes a copy of other, its count included.
    IndexSet& operator=(const IndexSet& other);
    ~IndexSet();

    // Single indices; indices at or past count are never set.
    bool isSet(unsigned i) const { return i < count && (words[i >> 5] >> (i & 31)) & 1u; }
    void set(unsigned i) {
        if (i < count) words[i >> 5] |= 1u << (i & 31);
    }
    void clear(unsigned i) {
        if (i < count) words[i >> 5] &= ~(1u << (i & 31));
    }

    // The number of set indices.
    unsigned getNumSet() const;
    bool areAnySet() const;
    // The lowest clear index below count; false when every index is set.
    bool getClearIndex(unsigned* out) const;
    // The lowest set index, -1 when none.
    int getMinIndex() const;
    // The highest set index, 0 when none.
    int getMaxIndex() const;
    // Bit (i - lo) set when index i is set, for i from lo to hi (at most 32 indices);
    // 0 when lo > hi.
    u32 getMaskInRange(unsigned lo, unsigned hi) const;
    // Writes the raw form of all words; false (nothing written) when size is too small.
    bool getRawData(unsigned char* out, unsigned size) const;
    // Reads size bytes of raw form; bytes past the word storage are ignored (logged).
    void setFromRawData(const unsigned char* in, unsigned size);
    void setAll();
    void clearAll();
    // Logs "label: 0110..." for indices 0..getMaxIndex().
    void print(const char* label) const;

    bool operator==(const IndexSet& other) const;
    bool operator!=(const IndexSet& other) const { return !(*this == other); }
    // Adds other's indices (those below this set's count).
    IndexSet& operator|=(const IndexSet& other);

    // out = a and b, over out's indices (an index missing from a or b is clear).
    static void GetIntersection(IndexSet* out, const IndexSet& a, const IndexSet& b);

private:
    // Clears the bits of the last word past count.
    void maskTail();
};

}  // namespace brisvel
