// Little-endian words in byte buffers: the engine's files (packages, string
// tables, save containers, leaderboards, save data) store every multi-byte
// integer least significant byte first. The pointers need no alignment.
#pragma once

#include "brisvel/kernel/Types.h"

namespace brisvel {

inline u32 LittleEndian_ReadU32(const u8* p) {
    return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24);
}

inline u64 LittleEndian_ReadU64(const u8* p) {
    return u64(LittleEndian_ReadU32(p)) | (u64(LittleEndian_ReadU32(p + 4)) << 32);
}

inline void LittleEndian_WriteU32(u8* p, u32 value) {
    p[0] = u8(value);
    p[1] = u8(value >> 8);
    p[2] = u8(value >> 16);
    p[3] = u8(value >> 24);
}

inline void LittleEndian_WriteU64(u8* p, u64 value) {
    LittleEndian_WriteU32(p, u32(value));
    LittleEndian_WriteU32(p + 4, u32(value >> 32));
}

}  // namespace brisvel
