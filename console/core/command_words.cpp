// Command-line word splitting for runCapture.
#include "console/core/command_words.h"

namespace console {
namespace {

// The cast to unsigned makes UTF-8 bytes of 128 and up word characters rather than separators.
bool isSeparator(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

std::vector<std::string> splitCommandWords(std::string_view line) {
  std::vector<std::string> words;
  size_t pos = 0;
  while (true) {
    while (pos < line.size() && isSeparator(line[pos])) ++pos;
    // Trailing separators or an empty line end the split here, so no empty word is ever added.
    if (pos >= line.size()) return words;
    std::string word;
    if (line[pos] != '"') {
      while (pos < line.size() && !isSeparator(line[pos])) word += line[pos++];
      words.push_back(std::move(word));
      continue;
    }
    // A pair of quotes with nothing inside gives an empty word.
    ++pos;  // the opening quote
    while (pos < line.size()) {
      if (line[pos] != '"') {
        word += line[pos++];
        continue;
      }
      // For example, "say ""hi""" gives the word say "hi".
      if (pos + 1 < line.size() && line[pos + 1] == '"') {
        word += '"';
        pos += 2;
        continue;
      }
      // A character right after the closing quote starts a new word, so "a"b gives a and b.
      ++pos;  // the closing quote ends the word
      break;
    }
    words.push_back(std::move(word));
  }
}

}  // namespace console
