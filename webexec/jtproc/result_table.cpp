// Builds the result table lines: the score (scored exams), one row per competence, and the
// closing message with the edition word. Steps are numbered for the failure log line.
#include "webexec/jtproc/result_table.h"

#include "common/log.h"
#include "common/text.h"

#include <limits>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace jtproc {
namespace {

// The value of the first line named `name` (any case); empty when there is none.
std::string recordValue(const std::vector<std::string>& hasil, std::string_view name) {
  // A line matches only when its first '=' sits exactly at the name's length, so h10x=5 never
  // answers h10, and a line without '=' is skipped. Letters are compared ignoring ASCII case, the
  // first match wins, and the value is everything after that first '='.
  for (const auto& line : hasil) {
    const auto equals = line.find('=');
    if (equals != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < equals && same; ++i) {
      auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
      same = lower(line[i]) == lower(name[i]);
    }
    if (same) return line.substr(equals + 1);
  }
  return {};
}

// Optional sign and decimal digits within 32 bits, as the record writes its counts.
std::int64_t wholeNumber(const std::string& text) {
  // Text the parser rejects, or a value outside the 32-bit range, throws invalid_argument, which
  // ssdFormatHasil catches and logs.
  const std::optional<std::int64_t> number = common::parseWholeNumber(text);
  if (!number || *number < std::numeric_limits<std::int32_t>::min() || *number > std::numeric_limits<std::int32_t>::max()) {
    throw std::invalid_argument("\"" + text + "\" is not a valid integer");
  }
  return *number;
}

// The row and column digits are joined, so row 3, column 1 gives h31. As the table shows them,
// column 1 is right or answered, 0 is wrong or not answered, and 2 is essays.
std::string countName(int row, int column) { return "h" + std::to_string(row) + std::to_string(column); }

std::string count(const std::vector<std::string>& hasil, int row, int column) {
  return recordValue(hasil, countName(row, column));
}

// Score in percent with two decimals and a decimal comma, e.g. 66,67. Halves round away from
// zero (3 of 32 is 9,38 and 1 of 32 is 3,13), not to the even digit as printf would.
std::string formatScore(double score) {
  // Rounding happens once, on hundredths, and the sign is written apart from the digits. For 2
  // right of 3, 66.666... becomes 6667 hundredths and is shown as 66,67.
  const long long hundredths = std::llround(score * 100.0);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s%lld,%02lld", hundredths < 0 ? "-" : "", std::llabs(hundredths) / 100,
                std::llabs(hundredths) % 100);
  return buffer;
}

struct Labels {
  std::string_view a;
  std::string_view b;
};

// Every count of the row is parsed here, so a missing or malformed one throws at step 70. Rows 1
// and 2 use the kind's labels, while rows 3 and 4 always show Jawab and Tidak. The labels open a
// span that the text below closes.
std::string rowCells(const std::vector<std::string>& hasil, int row, const Labels& labels) {
  const std::string h0 = count(hasil, row, 0);
  const std::string h1 = count(hasil, row, 1);
  const std::string h2 = count(hasil, row, 2);
  // When all three counts are zero, the competence is shown as not tested in one cell spanning
  // three columns.
  if (wholeNumber(h0) + wholeNumber(h1) + wholeNumber(h2) == 0) return "<td colspan='3'>Tidak Diujikan</td>";
  const std::string essay = "</span></td><td><span class='txblue'>Esai: " + h2 + "</span></td>";
  if (row <= 2) {
    return "<td>" + std::string(labels.a) + ": " + h1 + "</span></td><td>" + std::string(labels.b) + ": " + h0 + essay;
  }
  return "<td><span class='txblue'>Jawab: " + h1 + "</span></td><td><span class='txred'>Tidak: " + h0 + essay;
}

std::string recordText(const std::vector<std::string>& hasil) {
  std::string text;
  for (const auto& line : hasil) text += line + "\r\n";
  return text;
}

}  // namespace

void ssdFormatHasil(const std::vector<std::string>& hasil, std::string_view platform,
                    std::vector<std::string>& scriptLines) {
  // step holds the last point reached, so the log line names where the failure happened.
  int step = 10;
  try {
    // An empty or missing kind counts as scored; only "0" is the unscored kind.
    const bool scored = recordValue(hasil, "j_ujian") != "0";
    step = 20;
    // Scored exams label column 1 Benar and column 0 Salah. Unscored ones label them as answered
    // and not answered.
    const Labels labels = scored ? Labels{"<span class='txgreen'>Benar", "<span class='txred'>Salah"}
                                 : Labels{"<span class='txblue'>Jawab", "<span class='txred'>Tidak"};
    std::string table;
    if (scored) {
      step = 40;
      std::int64_t s1 = 0;
      // The score counts columns 1 and 0 of rows 1 to 4 and leaves essays out. With s1 = 2 and s0
      // = 1 the score is 2/3*100, shown as 66,67.
      for (int row = 1; row <= 4; ++row) s1 += wholeNumber(count(hasil, row, 1));
      step = 41;
      std::int64_t s0 = 0;
      for (int row = 1; row <= 4; ++row) s0 += wholeNumber(count(hasil, row, 0));
      step = 50;
      // With no right or wrong count the division would be by zero, so the throw ends the work
      // with a log line instead.
      if (s1 + s0 == 0) throw std::domain_error("Division by zero: no counted question");
      const double score = static_cast<double>(s1) / static_cast<double>(s1 + s0) * 100.0;
      step = 60;
      table = "<tr><td colspan='4'>Nilai ujian Anda adalah <span style='font-weight:bold;'>" + formatScore(score) +
              "</span> dari nilai maksimal 100</td></tr>";
    }
    step = 70;
    table += "<tr><td style='width:140px;'>- Pedagogik</td>" + rowCells(hasil, 1, labels) +
             "</tr><tr><td>- Profesional</td>" + rowCells(hasil, 2, labels) + "</tr><tr><td>- Sosial</td>" +
             rowCells(hasil, 3, labels) + "</tr><tr><td>- Kepribadian</td>" + rowCells(hasil, 4, labels) + "</tr>";
    step = 80;
    // Only the exact lowercase word lunmar selects Lunmar. Any other word, including an empty one,
    // gives Dorvik.
    const std::string_view edition = platform == "lunmar" ? "Lunmar" : "Dorvik";
    step = 90;
    std::vector<std::string> lines{
        "vorOvlObj.sdata = null;",
        "jtwFullscreen(false);",
        "$(\"#jtwfin\").html(\"<table width='100%'>" + table + "</table>\");",
        "$(\"#jtwfinbottom\").html(\"Selamat, Anda telah menyelesaikan ujian online dengan Ovela " +
            std::string(edition) +
            "<br /><br /><button onclick=\\\"$('.virtui_examctrl').fadeOut(); "
            "jtwDialogClose(this,'jtwMplListShow(true);');\\\"><img class=\\\"icon\\\" "
            "src=\\\"images/virtui/btn_ok.png\\\" />Selesai</button>\");",
        "if (($(\"#btn_mulai\").length>0) && ($(\"#btn_mulai\").attr(\"tag\")>-1)) "
        "{try{vorOvlObj.mpel[$(\"#btn_mulai\").attr(\"tag\")].sudah=1; "
        "$(\"#mpltd\"+$(\"#btn_mulai\").attr(\"tag\")).addClass(\"done\");}catch{}};"};
    // The lines are appended only after all of them are built, so a failure at any step adds
    // nothing.
    scriptLines.insert(scriptLines.end(), lines.begin(), lines.end());
  } catch (const std::exception& e) {
    common::doLog("ssdFormatHasil Exception(" + std::to_string(step) + "): " + e.what());
    // Steps 40 and 41 parse the counts summed for the score, so the whole record is logged as
    // well, one CRLF-ended line per entry.
    if (step == 40 || step == 41) {
      common::doLog("ssdFormatHasil Data: " + recordText(hasil));
    }
  }
}

}  // namespace jtproc
