// Times what an exam start costs on a realistic 190 KB question set: clearSoal, then the pload
// line (MD5 hex of the copy followed by its Base64). Prints the median over many runs.
#include "common/base64.h"
#include "common/digest.h"
#include "bench/support/sample_question_set.h"
#include "common/questionset.h"

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kTargetBytes = 190 * 1024;

// The vector is sorted by value and the index is floor(p·(n−1)). With n = 300, p = 0.9 gives 269
// and p = 0.5 gives 149, the lower middle. This differs from benchsupport::median, which takes the
// upper middle.
double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
  // At least one run is forced, so percentile never indexes an empty vector.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
  const std::string soalText = benchsupport::makeSampleQuestionSet(kTargetBytes);

  std::vector<double> clearMs, md5Ms, base64Ms, totalMs;
  std::size_t copyBytes = 0, lineBytes = 0;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    // Only the copy that clearSoal returns is hashed and encoded. The original text is not.
    const std::string copy = common::clearSoal(soalText);
    const auto cleared = std::chrono::steady_clock::now();
    const std::string digest = common::getHash(common::kMd5, copy, false);
    const auto hashed = std::chrono::steady_clock::now();
    // The hex digest and the Base64 text are joined with no separator between them.
    const std::string line = "vorOvlObj.pload = \"" + digest + common::base64Encode(copy) + "\";";
    const auto done = std::chrono::steady_clock::now();
    // An empty copy is taken as clearSoal failing. The check comes after the timestamps, so it
    // does not add to any timing.
    if (copy.empty()) {
      std::fprintf(stderr, "clearSoal failed on the generated question set\n");
      return 1;
    }
    clearMs.push_back(std::chrono::duration<double, std::milli>(cleared - start).count());
    md5Ms.push_back(std::chrono::duration<double, std::milli>(hashed - cleared).count());
    base64Ms.push_back(std::chrono::duration<double, std::milli>(done - hashed).count());
    totalMs.push_back(std::chrono::duration<double, std::milli>(done - start).count());
    // The input is the same every run, so the sizes from the last run stand for all of them.
    copyBytes = copy.size();
    lineBytes = line.size();
  }
  std::printf("question set: %zu bytes; browser copy: %zu bytes; pload line: %zu bytes; runs: %d\n",
              soalText.size(), copyBytes, lineBytes, runs);
  std::printf("clearSoal:                median %.3f ms  (p10 %.3f, p90 %.3f)\n", percentile(clearMs, 0.5),
              percentile(clearMs, 0.1), percentile(clearMs, 0.9));
  std::printf("  MD5 of the copy:        median %.3f ms\n", percentile(md5Ms, 0.5));
  std::printf("  Base64 and the line:    median %.3f ms\n", percentile(base64Ms, 0.5));
  std::printf("clearSoal + pload line:   median %.3f ms  (p10 %.3f, p90 %.3f)  goal < 3 ms\n",
              percentile(totalMs, 0.5), percentile(totalMs, 0.1), percentile(totalMs, 0.9));
  return 0;
}
