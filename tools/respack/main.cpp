// respack: packs a folder of page files into an asset archive ("resdata.bin").
#include "tools/respack/pack.h"

#include <cctype>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

namespace {

int usage() {
  std::fputs("usage: respack [--shift HH] <folder> <archive>\n"
             "  --shift HH  the byte shift, two hex digits (default 5A)\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Used when --shift is absent; --shift is recognised only as the first argument.
  unsigned shift = 0x5A;
  int next = 1;
  if (next < argc && std::string_view(argv[next]) == "--shift") {
    if (next + 1 >= argc)
      return usage();
    const std::string_view digits = argv[next + 1];
    // Exactly two hex digits, so "a5" gives 0xA5 while "5" or "0x5A" prints usage; after this
    // check stoul cannot fail.
    if (digits.size() != 2 || !std::isxdigit(static_cast<unsigned char>(digits[0])) ||
        !std::isxdigit(static_cast<unsigned char>(digits[1])))
      return usage();
    shift = static_cast<unsigned>(std::stoul(std::string(digits), nullptr, 16));
    next += 2;
  }
  // What remains must be exactly the folder and then the archive path.
  if (argc - next != 2)
    return usage();

  // A failure while collecting, packing or writing is printed with the tool's name and gives exit
  // code 1.
  try {
    const auto assets = respack::collectAssets(argv[next]);
    respack::writeArchive(argv[next + 1], respack::packArchive(assets, static_cast<std::uint8_t>(shift)));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "respack: %s\n", e.what());
    return 1;
  }
}
