// The sample bank's recording: a few seconds of rain, synthesised, as a WAV file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace samplemedia {

constexpr int kSampleRate = 22050;

// Mono 16-bit PCM samples as a RIFF/WAVE file.
std::string wavFile(const std::vector<std::int16_t>& samples, int sampleRate);

// Rain on a roof: soft low-passed hiss with many short drops, the same samples on every run.
std::vector<std::int16_t> rainSamples(double seconds, int sampleRate);

}  // namespace samplemedia
