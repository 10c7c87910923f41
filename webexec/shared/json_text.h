// JSON string literals read where they stand: finding a literal's end without resolving its
// escapes, and resolving them later, only for the texts that are used.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace webexec {

// `text[at]` is the first character after a literal's opening quote. Returns the index of its
// closing quote, or npos when the literal is unterminated, holds a raw control character or a
// bad escape, or escapes a UTF-16 surrogate half (left to a full JSON parser).
std::size_t scanJsonString(std::string_view text, std::size_t at);

// Appends `text` as a JSON string literal, quotes included: the same characters as the JSON
// serializer writes (quote, backslash and control characters escaped, other bytes as they are).
void appendJsonString(std::string& out, std::string_view text);
// The same without the quotes: a literal's content, which may be appended a piece at a time.
void appendJsonEscaped(std::string& out, std::string_view text);

// The content of a literal that scanJsonString accepted (between the quotes), escapes resolved.
std::string unescapeJsonString(std::string_view escaped);

}  // namespace webexec
