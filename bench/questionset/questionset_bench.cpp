// Times what an exam start costs on a realistic 190 KB question set: clearSoal, then the pload
// line (MD5 hex of the copy followed by its Base64). Prints the median over many runs.
#include "common/base64.h"
#include "common/digest.h"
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

const char* const kWords[] = {"guru",    "siswa",     "pembelajaran", "kurikulum", "evaluasi", "kompetensi",
                              "peserta", "didik",     "kelas",        "metode",    "materi",   "penilaian",
                              "sekolah", "kegiatan",  "pendidikan",   "karakter",  "sosial",   "profesional",
                              "dan",     "yang",      "dalam",        "untuk",     "dengan",   "adalah"};

std::string sentence(std::mt19937& random, int words) {
  std::string text;
  for (int i = 0; i < words; ++i) {
    if (i) text += ' ';
    text += kWords[random() % std::size(kWords)];
  }
  return text;
}

std::string hexHash(std::mt19937& random) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hash;
  for (int i = 0; i < 40; ++i) hash += kHex[random() % 16];
  return hash;
}

boost::json::object content(std::mt19937& random, int words) {
  boost::json::object html;
  html["hash"] = hexHash(random);
  html["type"] = "html";
  html["data"] = "<p>" + sentence(random, words) + " &quot;Bagaimana&quot; sikap guru?</p>";
  return html;
}

// A question set shaped like the site exam server's: head values, then questions of five
// options each (one in ten an essay-like sdx 2), a stem in x0, some options with an image.
std::string makeQuestionSet() {
  std::mt19937 random(20200101);
  boost::json::object prefix;
  prefix["ver"] = 4;
  prefix["tiket"] = "TK-" + hexHash(random).substr(0, 16);
  prefix["waktu"] = 5400;
  prefix["stt"] = 0;
  prefix["fin"] = 0;
  prefix["hop"] = 0;
  prefix["j_ujian"] = 1;
  prefix["nama_mpel"] = "Pedagogik dan Profesional Guru SD";
  prefix["bankdir"] = "bank/2020/sd-01";
  prefix["rot"] = 1;
  prefix["lulus"] = 70;
  boost::json::object infix;
  boost::json::object document{{"prefix", prefix}};
  int id = 1000;
  for (int q = 1;; ++q) {
    boost::json::object question;
    question["opt"] = {{"mplprop", "mp-" + std::to_string(q % 7)},
                       {"sdx", q % 10 == 0 ? 2 : 0},
                       {"c", 5},
                       {"jenis", 1 + q % 4},
                       {"path", "img/q" + std::to_string(q)}};
    question["x0"] = {{"id", id++}, {"hit", 0}, {"soal", content(random, 40)}};
    for (int o = 1; o <= 5; ++o) {
      boost::json::object option{{"id", id++}, {"hit", 0}, {"txt", content(random, 9)}};
      if (o == 1 && q % 3 == 0) option["img"] = {{"hash", hexHash(random)}, {"src", "q" + std::to_string(q) + ".png"}};
      question["x" + std::to_string(o)] = std::move(option);
    }
    infix["q" + std::to_string(q)] = std::move(question);
    document["infix"] = infix;
    const std::string text = boost::json::serialize(document);
    if (text.size() >= kTargetBytes) return text;
  }
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
  const std::string soalText = makeQuestionSet();

  std::vector<double> clearMs, md5Ms, base64Ms, totalMs;
  std::size_t copyBytes = 0, lineBytes = 0;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const std::string copy = common::clearSoal(soalText);
    const auto cleared = std::chrono::steady_clock::now();
    const std::string digest = common::getHash(common::kMd5, copy, false);
    const auto hashed = std::chrono::steady_clock::now();
    const std::string line = "vorOvlObj.pload = \"" + digest + common::base64Encode(copy) + "\";";
    const auto done = std::chrono::steady_clock::now();
    if (copy.empty()) {
      std::fprintf(stderr, "clearSoal failed on the generated question set\n");
      return 1;
    }
    clearMs.push_back(std::chrono::duration<double, std::milli>(cleared - start).count());
    md5Ms.push_back(std::chrono::duration<double, std::milli>(hashed - cleared).count());
    base64Ms.push_back(std::chrono::duration<double, std::milli>(done - hashed).count());
    totalMs.push_back(std::chrono::duration<double, std::milli>(done - start).count());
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
