// A web root holding what the measured page steps need: running exams with a 195 KB question
// set, a 100-question exam to save into, a cached 40 KB media file, a 2 MB asset archive with a
// 30 KB script, and the static trivial CGI program beside the real ones.
#pragma once

#include "tests/support/web_root.h"

#include <string>
#include <vector>

namespace benchsupport {

struct ExamFixture {
  ExamFixture();

  testsupport::TempWebRoot root;
  std::string htdocs;       // the document root with jtproc.cgi, ..., trivial.cgi
  std::string bigSet;       // the 195 KB question set
  std::string smallExam;    // session of a running exam without a question set (logout)
  std::string bareExam;     // the same again, for media requests: no step clears it
  std::string runningExam;  // session of a running exam with the 195 KB set
  std::string savingExam;   // session of a running exam with a 100-question set
  std::string saveBody;     // the form of a save of 20 answers
  std::size_t mediaBytes = 40 * 1024;
  std::string mediaQuery;   // jtresource's query for the cached media file
  std::string assetQuery;   // jtresdata's query for the 30 KB script
  std::size_t assetBytes = 30 * 1024;

  // `count` more sessions of running exams with the 195 KB set, for rotating cookies.
  std::vector<std::string> runningExams(int count) const;
  std::size_t sessionFileBytes(const std::string& id) const;
};

}  // namespace benchsupport
