// Splits a command line into the program and its arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace console {

// Words are separated by runs of characters up to and including the blank (codes 0..32).
// A word that begins with a double quote runs to the next lone double quote and is taken
// without its quotes; two double quotes inside it stand for one. An unclosed quote runs to
// the end of the line. Other words are taken as they stand, quotes included.
std::vector<std::string> splitCommandWords(std::string_view commandLine);

}  // namespace console
