// Splitting `fdx` into its parts and finding them in the running question set.
#include "webexec/jtresource/media_path.h"

#include <boost/json/object.hpp>

#include <vector>

namespace jtresource {
namespace {

bool isSeparator(char c) { return c == '/' || c == '\\' || c == ':'; }

// Only A-Z are folded; bytes above 127 are compared as they are.
char foldAsciiCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalIgnoringAsciiCase(std::string_view left, std::string_view right) {
  if (left.size() != right.size()) return false;
  for (std::size_t i = 0; i < left.size(); ++i) {
    if (foldAsciiCase(left[i]) != foldAsciiCase(right[i])) return false;
  }
  return true;
}

// The first member whose name equals `name` without regard to the case of A-Z.
const boost::json::value* findIgnoringCase(const boost::json::object& holder, std::string_view name) {
  // Members are visited in the object's stored order, so with keys "Pic" and "pic" the first one
  // stored is returned.
  for (const auto& member : holder) {
    if (equalIgnoringAsciiCase(member.key(), name)) return &member.value();
  }
  return nullptr;
}

const boost::json::value* findExact(const boost::json::object& holder, std::string_view name) {
  auto found = holder.find(name);
  return found == holder.end() ? nullptr : &found->value();
}

// Walks infix -> question -> member -> content with one lookup rule; false when a step is missing.
template <typename Find>
bool walk(const boost::json::object& infix, const MediaPath& path, Find find) {
  // The same lookup rule is used at every step. A step whose value is not an object ends the walk,
  // as a missing one does.
  const boost::json::value* question = find(infix, path.question);
  if (question == nullptr || !question->is_object()) return false;
  const boost::json::value* member = find(question->get_object(), path.member);
  if (member == nullptr || !member->is_object()) return false;
  return find(member->get_object(), path.content) != nullptr;
}

}  // namespace

MediaPath splitMediaPath(std::string_view fdx) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // The loop runs to i == size, so the text after the last separator is also pushed. "a//b" gives
  // "a", "", "b".
  for (std::size_t i = 0; i <= fdx.size(); ++i) {
    if (i < fdx.size() && !isSeparator(fdx[i])) continue;
    parts.push_back(fdx.substr(start, i - start));
    start = i + 1;
  }
  MediaPath path;
  const std::size_t count = parts.size();
  // An empty fdx still yields one empty part, so count - 1 is in range. For "x/pic.png" only
  // content ("x") and name are set.
  path.name = parts[count - 1];
  if (count >= 2) path.content = parts[count - 2];
  if (count >= 3) path.member = parts[count - 3];
  // Parts before the last four are dropped: "z/q/x/m/n" gives question "q".
  if (count >= 4) path.question = parts[count - 4];
  return path;
}

bool isMediaFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The name cannot hold "/", "\" or ":", because splitMediaPath cut at those.
  return name.find('\0') == std::string_view::npos;
}

PathMatch checkMediaPath(const std::optional<boost::json::value>& soal, const MediaPath& path) {
  if (!soal || !soal->is_object()) return PathMatch::Missing;
  const boost::json::value* infix = findExact(soal->get_object(), "infix");
  if (infix == nullptr || !infix->is_object()) return PathMatch::Missing;
  // The case-blind walk runs first, so a path that fails only on letter case gives CaseOnly rather
  // than Missing.
  if (!walk(infix->get_object(), path, findIgnoringCase)) return PathMatch::Missing;
  if (!walk(infix->get_object(), path, findExact)) return PathMatch::CaseOnly;
  return PathMatch::Exact;
}

}  // namespace jtresource
