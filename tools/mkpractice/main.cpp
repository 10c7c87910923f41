// mkpractice: writes the practice file resdx01.bin from a question set (or shows one back).
#include "tools/mkpractice/practice.h"

#include "common/file.h"

#include <charconv>
#include <cstdio>
#include <iostream>
#include <string_view>
#include <vector>

namespace {

// Printed for an unknown option and for a wrong number of paths, both with exit code 2.
const char* const kUsage =
    "usage: mkpractice [--shift N] QUESTIONSET.json OUTPUT.bin\n"
    "       mkpractice --decode PRACTICE.bin\n"
    "  --shift N   byte shift 0..255 (default 77)\n";

// Writes beside the target and renames, so a reader never sees half a file.
bool writeFile(const std::string& path, const std::string& bytes) {
  // Any std::exception from writeFileWhole becomes false, and main then reports the output path.
  try {
    common::writeFileWhole(path, bytes);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  int shift = mkpractice::kDefaultShift;
  std::vector<std::string> paths;
  bool decode = false;
  // Options and paths may come in any order; a later --shift replaces an earlier one.
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--decode") {
      decode = true;
    } else if (arg == "--shift" && i + 1 < argc) {
      std::string_view text = argv[++i];
      // from_chars must consume the whole text: "7x" stops at the x and is refused, and "300" or
      // "-5" parse but fall outside 0..255.
      auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), shift);
      if (ec != std::errc() || ptr != text.data() + text.size() || shift < 0 || shift > 255) {
        std::cerr << "mkpractice: --shift needs a number 0..255\n";
        return 2;
      }
    } else if (!arg.empty() && arg[0] == '-') {
      std::cerr << kUsage;
      return 2;
    } else {
      paths.emplace_back(arg);
    }
  }
  // Decoding takes exactly one path and encoding exactly two, so "--decode a b" prints usage.
  if (paths.size() != (decode ? 1u : 2u)) {
    std::cerr << kUsage;
    return 2;
  }
  std::string input;
  if (!common::readWholeFile(paths[0], input)) {
    std::cerr << "mkpractice: cannot read " << paths[0] << "\n";
    return 1;
  }
  // Decoding ignores --shift; an empty result from decodePractice is reported as a file that lacks
  // the two leading hex digits.
  if (decode) {
    auto text = mkpractice::decodePractice(input);
    if (!text) {
      std::cerr << "mkpractice: " << paths[0] << " does not start with two hexadecimal digits\n";
      return 1;
    }
    std::cout << *text;
    return 0;
  }
  std::string error;
  // The set is checked before anything is written, so a bad set leaves the output file untouched.
  if (!mkpractice::checkQuestionSet(input, error)) {
    std::cerr << "mkpractice: " << paths[0] << ": " << error << "\n";
    return 1;
  }
  if (!writeFile(paths[1], mkpractice::encodePractice(input, shift))) {
    std::cerr << "mkpractice: cannot write " << paths[1] << "\n";
    return 1;
  }
  return 0;
}
