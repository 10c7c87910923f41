// The result table lines: score and labels by exam kind, rows, edition word, and failures.
#include "webexec/jtproc/result_table.h"

#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Counts = std::array<std::array<int, 3>, 4>;  // [row 1..4][column 0..2]

// Builds mpel, stt and j_ujian lines followed by the fifteen count lines h10 to h42, so index 3 is
// h10, index 4 is h11 and index 5 is h12.
std::vector<std::string> record(const std::string& kind, const Counts& counts) {
  std::vector<std::string> hasil{"mpel=Matematika", "stt=1", "j_ujian=" + kind};
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 3; ++column) {
      hasil.push_back("h" + std::to_string(row + 1) + std::to_string(column) + "=" +
                      std::to_string(counts[row][column]));
    }
  }
  return hasil;
}

// The cell text for a row whose three counts are all zero.
const std::string kNotTested = "<td colspan='3'>Tidak Diujikan</td>";

std::string scoreLine(const std::string& score) {
  return "<tr><td colspan='4'>Nilai ujian Anda adalah <span style='font-weight:bold;'>" + score +
         "</span> dari nilai maksimal 100</td></tr>";
}

// Column 1 is shown first and column 0 second, so counts {2, 1, 0} read 1 under the first label
// and 2 under the second; column 2 is always the essay count.
std::string cells(const std::string& a, const std::string& b, int h1, int h0, int h2) {
  return "<td>" + a + ": " + std::to_string(h1) + "</span></td><td>" + b + ": " + std::to_string(h0) +
         "</span></td><td><span class='txblue'>Esai: " + std::to_string(h2) + "</span></td>";
}
std::string scoredCells(int h1, int h0, int h2) {
  return cells("<span class='txgreen'>Benar", "<span class='txred'>Salah", h1, h0, h2);
}
std::string answeredCells(int h1, int h0, int h2) {
  return cells("<span class='txblue'>Jawab", "<span class='txred'>Tidak", h1, h0, h2);
}

// The whole table as one jQuery call; an empty score gives the table with no score row, as for the
// unscored kind.
std::string tableLine(const std::string& score, const std::array<std::string, 4>& rows) {
  return "$(\"#jtwfin\").html(\"<table width='100%'>" + score + "<tr><td style='width:140px;'>- Pedagogik</td>" +
         rows[0] + "</tr><tr><td>- Profesional</td>" + rows[1] + "</tr><tr><td>- Sosial</td>" + rows[2] +
         "</tr><tr><td>- Kepribadian</td>" + rows[3] + "</tr></table>\");";
}

class ResultTableTest : public testsupport::LogCapture {
 protected:

  // The script starts with one earlier line that is removed after the call, so the result holds
  // only what the call appended and is empty when it appended nothing.
  std::vector<std::string> format(const std::vector<std::string>& hasil, std::string_view platform = "") {
    std::vector<std::string> script{"earlier line"};
    jtproc::ssdFormatHasil(hasil, platform, script);
    script.erase(script.begin());
    return script;
  }
};

TEST_F(ResultTableTest, FiveLinesAroundTheTable) {
  const auto out = format(record("1", Counts{{{2, 1, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}));
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[0], "vorOvlObj.sdata = null;");
  EXPECT_EQ(out[1], "jtwFullscreen(false);");
  // Row one {2, 1, 0} has 1 in column 1 and 2 in column 0, so 1 of 3 gives 33.333, written with
  // two decimals and a comma.
  EXPECT_EQ(out[2], tableLine(scoreLine("33,33"), {scoredCells(1, 2, 0), kNotTested, kNotTested, kNotTested}));
  EXPECT_EQ(out[3],
            R"($("#jtwfinbottom").html("Selamat, Anda telah menyelesaikan ujian online dengan Ovela Dorvik<br /><br /><button onclick=\"$('.virtui_examctrl').fadeOut(); jtwDialogClose(this,'jtwMplListShow(true);');\"><img class=\"icon\" src=\"images/virtui/btn_ok.png\" />Selesai</button>");)");
  EXPECT_EQ(out[4],
            R"(if (($("#btn_mulai").length>0) && ($("#btn_mulai").attr("tag")>-1)) {try{vorOvlObj.mpel[$("#btn_mulai").attr("tag")].sudah=1; $("#mpltd"+$("#btn_mulai").attr("tag")).addClass("done");}catch{}};)");
  // A successful call logs nothing.
  EXPECT_TRUE(lines().empty());
}

TEST_F(ResultTableTest, TableByKindAndCounts) {
  struct Case {
    const char* name;
    std::string kind;
    Counts counts;
    std::string expected;
  };
  // Worked scores: {31, 1} gives 1 of 32, which is 3.125 and is written 3,13; {29, 3} gives 3 of
  // 32, which is 9.375 and is written 9,38. For kind 2, column 1 summed over all four rows is 3
  // against 5 answers, giving 60,00. With every count at -1 the ratio is 50,00 whichever rows
  // count.
  const std::vector<Case> cases{
      {"two of three", "1", Counts{{{1, 2, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
       tableLine(scoreLine("66,67"), {scoredCells(2, 1, 0), kNotTested, kNotTested, kNotTested})},
      {"an exact half rounds up", "1", Counts{{{31, 1, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
       tableLine(scoreLine("3,13"), {scoredCells(1, 31, 0), kNotTested, kNotTested, kNotTested})},
      {"and so does the next one", "1", Counts{{{29, 3, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
       tableLine(scoreLine("9,38"), {scoredCells(3, 29, 0), kNotTested, kNotTested, kNotTested})},
      {"rows 3 and 4 show answered, not correct", "2", Counts{{{0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
       tableLine(scoreLine("60,00"),
                 {scoredCells(1, 0, 0), scoredCells(0, 1, 0), answeredCells(1, 1, 0), answeredCells(1, 0, 0)})},
      {"failed post: every count -1", "1", Counts{{{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}}},
       tableLine(scoreLine("50,00"), {scoredCells(-1, -1, -1), scoredCells(-1, -1, -1), answeredCells(-1, -1, -1),
                                      answeredCells(-1, -1, -1)})},
      {"empty kind is scored", "", Counts{{{0, 0, 0}, {0, 4, 0}, {0, 0, 0}, {0, 0, 0}}},
       tableLine(scoreLine("100,00"), {kNotTested, scoredCells(4, 0, 0), kNotTested, kNotTested})},
      {"unscored", "0", Counts{{{3, 1, 0}, {0, 0, 0}, {0, 2, 1}, {0, 0, 0}}},
       tableLine("", {answeredCells(1, 3, 0), kNotTested, answeredCells(2, 0, 1), kNotTested})},
      {"unscored without any count", "0", Counts{},
       tableLine("", {kNotTested, kNotTested, kNotTested, kNotTested})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = format(record(c.kind, c.counts));
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[2], c.expected);
  }
  EXPECT_TRUE(lines().empty());
}

TEST_F(ResultTableTest, EditionWordFollowsThePlatformExactly) {
  // Only row one is set, so the other three rows show as not tested; the check looks only at the
  // closing line.
  const auto hasil = record("0", Counts{{{1, 1, 0}}});
  // Only the exact lowercase platform name changes the edition word; another casing or an empty
  // platform keeps the default word.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"lunmar", "Ovela Lunmar<br />"}, {"Lunmar", "Ovela Dorvik<br />"}, {"", "Ovela Dorvik<br />"}};
  for (const auto& [platform, word] : cases) {
    SCOPED_TRACE(platform);
    const auto out = format(hasil, platform);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_NE(out[3].find(word), std::string::npos) << out[3];
  }
}

TEST_F(ResultTableTest, FailuresAppendNothing) {
  struct Case {
    const char* name;
    std::vector<std::string> hasil;
    std::vector<std::string> logLines;
  };
  // The bad value sits in h11 of a scored record and in h12 of an unscored one, so the two
  // failures are reached at different steps.
  auto badCount = record("1", Counts{});
  badCount[4] = "h11=x";
  auto badUnscored = record("0", Counts{});
  badUnscored[5] = "h12=";
  // A failure appends no line and logs its step number. Only step 40 also logs the record, its
  // lines joined with CRLF, and an empty record gives an empty data line. All-zero counts in a
  // scored kind end at step 50.
  const std::vector<Case> cases{
      {"no counted question", record("1", Counts{}),
       {"ssdFormatHasil Exception(50): Division by zero: no counted question"}},
      {"empty record", {},
       {"ssdFormatHasil Exception(40): \"\" is not a valid integer", "ssdFormatHasil Data: "}},
      {"count that is not a number", badCount,
       {"ssdFormatHasil Exception(40): \"x\" is not a valid integer",
        "ssdFormatHasil Data: mpel=Matematika\r\nstt=1\r\nj_ujian=1\r\nh10=0\r\nh11=x\r\nh12=0\r\nh20=0\r\nh21=0\r\n"
        "h22=0\r\nh30=0\r\nh31=0\r\nh32=0\r\nh40=0\r\nh41=0\r\nh42=0\r\n"}},
      {"unscored, first row", badUnscored, {"ssdFormatHasil Exception(70): \"\" is not a valid integer"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is cleared so that each case sees only its own lines.
    clearLines();
    EXPECT_TRUE(format(c.hasil).empty());
    EXPECT_EQ(lines(), c.logLines);
  }
}

}  // namespace
