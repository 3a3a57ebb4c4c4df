// Synthesised sounds, encoded by libsndfile as WAV (16-bit PCM), Ogg Vorbis or MP3.
#pragma once

#include <cstdint>
#include <vector>

#include "Manifest.h"

namespace datagen {

constexpr int kSampleRate = 44100;

// The mono samples (-1..1) that a sound line describes.
std::vector<float> Synthesise(const SoundSpec& spec);

// Encodes samples by the file's extension (.wav, .ogg or .mp3).
std::vector<uint8_t> EncodeSound(const std::vector<float>& samples, const std::string& path);

// Ogg streams carry a random serial number; this sets every page's serial to a
// fixed value and recomputes the page checksums, so that output is reproducible.
void FixOggSerial(std::vector<uint8_t>& ogg, uint32_t serial);

}  // namespace datagen
