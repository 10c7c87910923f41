// Writes JSON values in the two text forms of question sets: one-line (payloads, logs, session
// text) and multi-line (the browser's copy). Hand-written because Boost.JSON has no indenting writer.
#include "common/questionset.h"

#include <boost/json/serialize.hpp>

#include <charconv>
#include <vector>

namespace common {
namespace {

// Plain bytes are copied in runs with one append per run. Only the quote, the backslash and bytes
// below 0x20 are escaped, so UTF-8 bytes of 0x80 and above pass through unchanged.
void appendQuoted(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t runStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text, runStart, i - runStart);
    runStart = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0x0F];
    }
  }
  // This flushes the run that follows the last escaped byte, or the whole text when nothing needed
  // escaping.
  out.append(text, runStart, text.size() - runStart);
  out += '"';
}

template <typename Int>
void appendInteger(std::string& out, Int number) {
  // Twenty-four characters hold the 20 digits of the uint64 maximum or a sign plus 19 digits, so
  // to_chars cannot run out of room and result.ptr is used unchecked.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
  out.append(buffer, result.ptr);
}

// Everything but objects and arrays, which the two forms lay out differently.
void appendScalar(std::string& out, const boost::json::value& value) {
  switch (value.kind()) {
    case boost::json::kind::string: appendQuoted(out, value.get_string()); return;
    case boost::json::kind::int64: appendInteger(out, value.get_int64()); return;
    case boost::json::kind::uint64: appendInteger(out, value.get_uint64()); return;
    case boost::json::kind::bool_: out += value.get_bool() ? "true" : "false"; return;
    case boost::json::kind::null: out += "null"; return;
    // Only doubles reach here; Boost.JSON decides their digits.
    default: out += boost::json::serialize(value); return;  // double
  }
}

// Objects get blanks inside their braces, as in "{ "a" : 1 }", and arrays do not, as in "[1, 2]".
// An empty array gives "[]" without a special case.
void appendOneLine(std::string& out, const boost::json::value& value) {
  if (const auto* object = value.if_object()) {
    if (object->empty()) {
      out += "{}";
      return;
    }
    out += "{ ";
    bool first = true;
    for (const auto& member : *object) {
      if (!first) out += ", ";
      first = false;
      appendQuoted(out, member.key());
      out += " : ";
      appendOneLine(out, member.value());
    }
    out += " }";
    return;
  }
  if (const auto* array = value.if_array()) {
    out += '[';
    bool first = true;
    for (const auto& element : *array) {
      if (!first) out += ", ";
      first = false;
      appendOneLine(out, element);
    }
    out += ']';
    return;
  }
  appendScalar(out, value);
}

void appendIndent(std::string& out, int level) { out.append(static_cast<std::size_t>(level) * 2, ' '); }

// `path` holds the keys from the top object down to `value`'s place; inside an array it is null
// and every member is written.
void appendMultiLine(std::string& out, const boost::json::value& value, int level, const MemberFilter* skip,
                     std::vector<std::string_view>* path) {
  if (const auto* object = value.if_object()) {
    bool first = true;
    for (const auto& member : *object) {
      if (skip && path && (*skip)(*path, member.key())) continue;
      // The opening brace is written only with the first member that is kept, so an object whose
      // members are all filtered out leaves no stray brace behind.
      out += first ? "{\r\n" : ",\r\n";
      first = false;
      appendIndent(out, level + 1);
      appendQuoted(out, member.key());
      out += " : ";
      // The key is pushed only for the recursive call, so the filter sees the keys down to the
      // member's parent: for infix, then q1, then opt, then sdx, the path is [infix, q1, opt] and
      // the key is sdx.
      if (path) path->push_back(member.key());
      appendMultiLine(out, member.value(), level + 1, skip, path);
      if (path) path->pop_back();
    }
    if (first) {
      out += "{}";  // empty, or every member left out
      return;
    }
    out += "\r\n";
    appendIndent(out, level);
    out += '}';
    return;
  }
  if (const auto* array = value.if_array()) {
    if (array->empty()) {
      out += "[]";
      return;
    }
    out += "[\r\n";
    bool first = true;
    for (const auto& element : *array) {
      if (!first) out += ",\r\n";
      first = false;
      appendIndent(out, level + 1);
      // A null path turns the filter off for everything below this array.
      appendMultiLine(out, element, level + 1, skip, nullptr);
    }
    out += "\r\n";
    appendIndent(out, level);
    out += ']';
    return;
  }
  appendScalar(out, value);
}

}  // namespace

std::string getJsonOneLine(const boost::json::value& value) {
  std::string out;
  appendOneLine(out, value);
  return out;
}

std::string getJsonMultiLine(const boost::json::value& value) { return getJsonMultiLine(value, MemberFilter{}); }

std::string getJsonMultiLine(const boost::json::value& value, const MemberFilter& skip) {
  std::string out;
  // Reserving 64 KiB up front cuts regrowth when copying large question sets.
  out.reserve(64 * 1024);
  std::vector<std::string_view> path;
  // The path starts empty at the top. An empty filter is passed as null, so each member skips the
  // filter call.
  appendMultiLine(out, value, 0, skip ? &skip : nullptr, &path);
  return out;
}

}  // namespace common
