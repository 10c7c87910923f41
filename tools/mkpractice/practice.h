// The practice file resdx01.bin as the tool writes it, and the check of its question set.
#pragma once

#include "common/practice_file.h"

#include <string>
#include <string_view>

namespace mkpractice {

inline constexpr int kDefaultShift = 77;

using common::decodePractice;
using common::encodePractice;

// True when `json` is a question set that the exam-delivery program can run: an object with a
// `prefix` object holding a whole-number `waktu` and an `infix` object whose questions each have
// an `opt` object with a whole-number `sdx`. `error` says what is wrong otherwise.
bool checkQuestionSet(std::string_view json, std::string& error);

}  // namespace mkpractice
