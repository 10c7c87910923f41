// Rain from noise and drops; every random number comes from one fixed-seed generator, so the
// build writes the same file each time.
#include "tools/sample-media/sound.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace samplemedia {
namespace {

void appendLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A 32-bit xorshift generator: small, and the same numbers with every standard library.
class Noise {
 public:
  double uniform() {  // in [0, 1)
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state / 4294967296.0;
  }
  double signedUniform() { return uniform() * 2 - 1; }

 private:
  std::uint32_t m_state = 0x2545F491;
};

}  // namespace

std::string wavFile(const std::vector<std::int16_t>& samples, int sampleRate) {
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::string out = "RIFF";
  appendLittleEndian(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  appendLittleEndian(out, 16, 4);  // size of the format block
  appendLittleEndian(out, 1, 2);   // PCM
  appendLittleEndian(out, 1, 2);   // mono
  appendLittleEndian(out, static_cast<std::uint32_t>(sampleRate), 4);
  appendLittleEndian(out, static_cast<std::uint32_t>(sampleRate * 2), 4);  // bytes per second
  appendLittleEndian(out, 2, 2);                                           // bytes per frame
  appendLittleEndian(out, 16, 2);                                          // bits per sample
  out += "data";
  appendLittleEndian(out, dataBytes, 4);
  for (std::int16_t s : samples) appendLittleEndian(out, static_cast<std::uint16_t>(s), 2);
  return out;
}

std::vector<std::int16_t> rainSamples(double seconds, int sampleRate) {
  const auto count = static_cast<std::size_t>(seconds * sampleRate);
  std::vector<double> mix(count, 0.0);
  Noise noise;

  // The steady hiss of distant rain: white noise through a one-pole low-pass.
  double low = 0;
  for (std::size_t i = 0; i < count; ++i) {
    low += 0.25 * (noise.signedUniform() - low);
    mix[i] = 0.35 * low;
  }

  // Drops: each a short ping of falling pitch that dies away within a few milliseconds.
  const auto drops = static_cast<int>(seconds * 45);
  for (int d = 0; d < drops; ++d) {
    const auto start = static_cast<std::size_t>(noise.uniform() * count);
    const double pitch = 1200 + noise.uniform() * 2800;
    const double loudness = 0.08 + 0.3 * noise.uniform() * noise.uniform();
    const double decay = 0.004 + 0.01 * noise.uniform();  // seconds
    const auto length = static_cast<std::size_t>(decay * 6 * sampleRate);
    for (std::size_t k = 0; k < length && start + k < count; ++k) {
      const double t = static_cast<double>(k) / sampleRate;
      const double envelope = std::exp(-t / decay);
      const double tone = std::sin(2 * std::numbers::pi * pitch * t * (1 - 2 * t));
      mix[start + k] += loudness * envelope * (0.7 * tone + 0.3 * noise.signedUniform());
    }
  }

  // A tenth of a second to fade in and out, so the clip starts and ends without a click.
  const auto fade = static_cast<std::size_t>(0.1 * sampleRate);
  std::vector<std::int16_t> out(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double edge = std::min({1.0, static_cast<double>(i) / fade, static_cast<double>(count - 1 - i) / fade});
    out[i] = static_cast<std::int16_t>(std::clamp(mix[i] * edge, -1.0, 1.0) * 32000);
  }
  return out;
}

}  // namespace samplemedia
