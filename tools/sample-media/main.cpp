// sample-media: draws the sample bank's pictures and synthesises its recording into a media
// folder (one subfolder per question set's bankdir).
#include "tools/sample-media/pictures.h"
#include "tools/sample-media/sound.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace samplemedia;

// Parent folders are made for each file; closing before the check makes a failed final flush count
// as an error.
void writeFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument: the media folder.
  if (argc != 2) {
    std::fputs("usage: sample-media <media folder>\n", stderr);
    return 2;
  }
  try {
    const fs::path media = argv[1];
    // The pattern is encoded once and written to both folders.
    const std::string pattern = patternPicture().png();
    writeFile(media / "mtk2024/pola.png", pattern);
    writeFile(media / "latihan/pola.png", pattern);  // the practice asks about the same picture
    // Falling is grafik-a, Flat grafik-b, Rising the unlettered grafik.png and UpAndDown grafik-d.
    writeFile(media / "mtk2024/grafik-a.png", graphPicture(Trend::Falling).png());
    writeFile(media / "mtk2024/grafik-b.png", graphPicture(Trend::Flat).png());
    writeFile(media / "mtk2024/grafik.png", graphPicture(Trend::Rising).png());
    writeFile(media / "mtk2024/grafik-d.png", graphPicture(Trend::UpAndDown).png());
    writeFile(media / "ipa2024/sel.png", cellPicture().png());
    // Three seconds of rain at kSampleRate.
    writeFile(media / "ipa2024/suara.wav", wavFile(rainSamples(3.0, kSampleRate), kSampleRate));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sample-media: %s\n", e.what());
    return 1;
  }
}
