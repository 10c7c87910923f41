// Generated question sets of a given size for benchmarks.
#include "bench/support/sample_question_set.h"

#include <boost/json.hpp>

#include <iterator>
#include <random>

namespace benchsupport {
namespace {

// Words are drawn from this fixed pool of 24.
const char* const kWords[] = {"guru",    "siswa",     "pembelajaran", "kurikulum", "evaluasi", "kompetensi",
                              "peserta", "didik",     "kelas",        "metode",    "materi",   "penilaian",
                              "sekolah", "kegiatan",  "pendidikan",   "karakter",  "sosial",   "profesional",
                              "dan",     "yang",      "dalam",        "untuk",     "dengan",   "adalah"};

// Each word is chosen by the generator's output modulo the pool size, and words are joined by
// single spaces.
std::string sentence(std::mt19937& random, int words) {
  std::string text;
  for (int i = 0; i < words; ++i) {
    if (i) text += ' ';
    text += kWords[random() % std::size(kWords)];
  }
  return text;
}

// Each of the 40 characters is one of 16 hex digits chosen by the generator.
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

}  // namespace

std::string makeSampleQuestionSet(std::size_t targetBytes, int maxQuestions) {
  // The seed is fixed, so the same arguments always give byte-for-byte the same text and the
  // benchmarks compare identical input.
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
  // Each question uses six ids, one for the stem in x0 and one for each of five options. Question
  // 1 takes 1000 to 1005 and question 2 starts at 1006.
  int id = 1000;
  for (int q = 1;; ++q) {
    boost::json::object question;
    // Every tenth question gets sdx 2, and jenis cycles through 1 to 4.
    question["opt"] = {{"mplprop", "mp-" + std::to_string(q % 7)},
                       {"sdx", q % 10 == 0 ? 2 : 0},
                       {"c", 5},
                       {"jenis", 1 + q % 4},
                       {"path", "img/q" + std::to_string(q)}};
    question["x0"] = {{"id", id++}, {"hit", 0}, {"soal", content(random, 40)}};
    for (int o = 1; o <= 5; ++o) {
      boost::json::object option{{"id", id++}, {"hit", 0}, {"txt", content(random, 9)}};
      // The first option of every third question carries an image.
      if (o == 1 && q % 3 == 0) option["img"] = {{"hash", hexHash(random)}, {"src", "q" + std::to_string(q) + ".png"}};
      question["x" + std::to_string(o)] = std::move(option);
    }
    infix["q" + std::to_string(q)] = std::move(question);
    // The whole document is serialised after each question is added. The result is the first size
    // at or above targetBytes, so it can overshoot by up to one question.
    document["infix"] = infix;
    const std::string text = boost::json::serialize(document);
    // At least one question is always returned. For example, maxQuestions 100 stops at q = 100
    // whatever the size.
    if (text.size() >= targetBytes || q >= maxQuestions) return text;
  }
}

}  // namespace benchsupport
