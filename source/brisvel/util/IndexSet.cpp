/*
 * Stores the set as a heap array of 32-bit words, with at least one word allocated even for an
 * empty set. Every method that fills whole words (setAll, raw input, union, intersection) ends
 * with maskTail, so whole-word scans such as getNumSet and operator== need not check count.
 */
#include "brisvel/util/IndexSet.h"

#include <cstring>
#include <string>

#include "brisvel/kernel/Kernel.h"
#include "brisvel/util/LittleEndian.h"

namespace brisvel {

namespace {

// Both helpers are undefined for a zero word; every caller passes a word known to be nonzero.
int LowestBit(u32 w) { return __builtin_ctz(w); }
int HighestBit(u32 w) { return 31 - __builtin_clz(w); }

}  // namespace

// Rounds up to whole words (n = 33 gives 2 words); the () zeroes them.
IndexSet::IndexSet(unsigned n) : count(n), wordCount((u32(n) + 31) / 32) {
    words = new u32[wordCount ? wordCount : 1]();
}

IndexSet::IndexSet(const IndexSet& other) : count(other.count), wordCount(other.wordCount) {
    words = new u32[wordCount ? wordCount : 1]();
    if (wordCount) std::memcpy(words, other.words, wordCount * sizeof(u32));
}

IndexSet& IndexSet::operator=(const IndexSet& other) {
    if (this == &other) return *this;
    // A set of another size is reallocated: copying other's words into storage of
    // a different length would read or write past one of them.
    if (wordCount != other.wordCount) {
        // The new array is allocated before the old one is deleted, so this set is unchanged if
        // new throws.
        u32* fresh = new u32[other.wordCount ? other.wordCount : 1]();
        delete[] words;
        words = fresh;
        wordCount = other.wordCount;
    }
    count = other.count;
    if (wordCount) std::memcpy(words, other.words, wordCount * sizeof(u32));
    return *this;
}

IndexSet::~IndexSet() { delete[] words; }

void IndexSet::maskTail() {
    // With count a multiple of 32 the last word is full, and the mask below would be (1 << 0) - 1
    // = 0, which would clear that word; hence the early return. Count 40 keeps the low 8 bits of
    // word 1.
    if (wordCount == 0 || (count & 31) == 0) return;
    words[wordCount - 1] &= (1u << (count & 31)) - 1u;
}

unsigned IndexSet::getNumSet() const {
    unsigned n = 0;
    for (u32 i = 0; i < wordCount; ++i) n += unsigned(__builtin_popcount(words[i]));
    return n;
}

bool IndexSet::areAnySet() const {
    for (u32 i = 0; i < wordCount; ++i)
        if (words[i]) return true;
    return false;
}

bool IndexSet::getClearIndex(unsigned* out) const {
    for (u32 i = 0; i < wordCount; ++i) {
        // The lowest clear bit is the lowest set bit of the inverse. Count 40 with word 0 full and
        // word 1 = 0xFF gives index 40, which is past count, so the result is false.
        if (words[i] == 0xFFFFFFFFu) continue;
        unsigned index = i * 32 + unsigned(LowestBit(~words[i]));
        // The free bits of the last word past count are not indices of the set.
        if (index >= count) return false;
        *out = index;
        return true;
    }
    return false;
}

int IndexSet::getMinIndex() const {
    for (u32 i = 0; i < wordCount; ++i)
        if (words[i]) return int(i * 32) + LowestBit(words[i]);
    return -1;
}

int IndexSet::getMaxIndex() const {
    for (u32 i = wordCount; i-- > 0;)
        if (words[i]) return int(i * 32) + HighestBit(words[i]);
    return 0;
}

u32 IndexSet::getMaskInRange(unsigned lo, unsigned hi) const {
    if (lo > hi) return 0;
    u32 mask = 0;
    // Stops after 32 indices (lo 10, hi 50 covers 10..41); isSet reads indices past count as 0.
    for (unsigned i = lo; i <= hi && i - lo < 32; ++i)
        if (isSet(i)) mask |= 1u << (i - lo);
    return mask;
}

bool IndexSet::getRawData(unsigned char* out, unsigned size) const {
    unsigned need = wordCount * 4;
    if (size < need) {
        Kernel_Log("IndexSet: raw buffer of %u bytes is too small for %u", size, need);
        return false;
    }
    for (u32 i = 0; i < wordCount; ++i) LittleEndian_WriteU32(out + i * 4, words[i]);
    return true;
}

void IndexSet::setFromRawData(const unsigned char* in, unsigned size) {
    unsigned room = wordCount * 4;
    if (size > room) {
        Kernel_Log("IndexSet: %u raw bytes for a set of %u bytes, the rest ignored", size, room);
        size = room;
    }
    for (unsigned b = 0; b < size; ++b) {
        // Byte b replaces bits 8*(b mod 4) of word b / 4; bytes past size keep their old values.
        u32 shift = (b & 3) * 8;
        u32& w = words[b >> 2];
        w = (w & ~(0xFFu << shift)) | (u32(in[b]) << shift);
    }
    maskTail();
}

void IndexSet::setAll() {
    for (u32 i = 0; i < wordCount; ++i) words[i] = 0xFFFFFFFFu;
    maskTail();
}

void IndexSet::clearAll() {
    for (u32 i = 0; i < wordCount; ++i) words[i] = 0;
}

void IndexSet::print(const char* label) const {
    std::string bits;
    int last = getMaxIndex();
    for (int i = 0; i <= last; ++i) bits += isSet(unsigned(i)) ? '1' : '0';
    Kernel_Log("%s: %s", label ? label : "", bits.c_str());
}

bool IndexSet::operator==(const IndexSet& other) const {
    // count itself is not compared: sets of 33 and 40 indices both have two words and are equal
    // when their bits match.
    if (wordCount != other.wordCount) return false;
    return wordCount == 0 || std::memcmp(words, other.words, wordCount * sizeof(u32)) == 0;
}

IndexSet& IndexSet::operator|=(const IndexSet& other) {
    u32 n = wordCount < other.wordCount ? wordCount : other.wordCount;
    for (u32 i = 0; i < n; ++i) words[i] |= other.words[i];
    maskTail();
    return *this;
}

void IndexSet::GetIntersection(IndexSet* out, const IndexSet& a, const IndexSet& b) {
    // Each word is read from a and b before out's word is written, so out may be the same object
    // as a or b.
    for (u32 i = 0; i < out->wordCount; ++i) {
        u32 wa = i < a.wordCount ? a.words[i] : 0;
        u32 wb = i < b.wordCount ? b.words[i] : 0;
        out->words[i] = wa & wb;
    }
    out->maskTail();
}

}  // namespace brisvel
