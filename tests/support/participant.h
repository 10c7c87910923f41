// One participant taking a whole exam through the web executor, as the page would: identity,
// login, exam start until the question set arrives, a number of saves, finish. For load tests.
#pragma once

#include "tests/support/http_client.h"

#include <string>
#include <vector>

namespace testsupport {

struct ParticipantRun {
  int requests = 0;
  int failed = 0;          // requests without status 200 or a well-formed page reply
  bool finished = false;   // the finishing save showed the result
  std::string error;       // the first thing that went wrong
};

// Identity, login and the exam's start in `browser`, as the page asks for them; true when the
// exam runs. The requests are counted in `run`, and its error says what went wrong.
bool startExam(Browser& browser, const std::string& login, const std::string& code, const std::string& subject,
               ParticipantRun& run);

ParticipantRun runWholeExam(int port, const std::string& login, const std::string& code, const std::string& subject,
                            int saves);

// Fills the empty `folder` with a copy of the sample bank with `count` more participants (P1000..,
// code C1000..), each with the three sample subjects; returns the folder.
std::string makeCrowdBank(const std::string& folder, int count);

}  // namespace testsupport
