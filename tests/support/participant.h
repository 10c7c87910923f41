// One participant taking a whole exam through the web executor, as the page would: identity,
// login, exam start until the question set arrives, a number of saves, finish. For load tests.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct ParticipantRun {
  int requests = 0;
  int failed = 0;          // requests without status 200 or a well-formed page reply
  bool finished = false;   // the finishing save showed the result
  std::string error;       // the first thing that went wrong
};

ParticipantRun runWholeExam(int port, const std::string& login, const std::string& code, const std::string& subject,
                            int saves);

// A copy of the sample bank with `count` more participants (P1000.., code C1000..), each with the
// three sample subjects; returns the folder (removed by the caller).
std::string makeCrowdBank(int count);

}  // namespace testsupport
