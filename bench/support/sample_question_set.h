// Question sets shaped like the site exam server's, for benchmarks: head values, then questions
// of five options each (one in ten with sdx 2), a stem in x0, some options with an image.
#pragma once

#include <cstddef>
#include <string>

namespace benchsupport {

// Questions are added until the JSON text reaches targetBytes or maxQuestions questions.
std::string makeSampleQuestionSet(std::size_t targetBytes, int maxQuestions = 1 << 30);

}  // namespace benchsupport
