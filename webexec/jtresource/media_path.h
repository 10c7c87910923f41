// The parts of a media path named by the page (`fdx`) and its check against the question set.
#pragma once

#include <boost/json/value.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace jtresource {

// For q/x/m/pic.png: question "q", member "x", content "m", name "pic.png". Parts are split at
// "/", "\" and ":"; a part that is not there (or leading or doubled separators) is empty.
struct MediaPath {
  std::string question;  // a: a question of `infix`
  std::string member;    // b: an option of that question, or x0
  std::string content;   // c: a content member of that option
  std::string name;      // the file name; also the cache file's name
};

MediaPath splitMediaPath(std::string_view fdx);

// False for names that are no file name at all: empty, "." and "..", or holding a NUL byte.
// Such names are never looked up in the cache nor fetched.
bool isMediaFileName(std::string_view name);

enum class PathMatch {
  Missing,     // some part names no member
  CaseOnly,    // every part names a member, but only when the letter case is ignored
  Exact,       // every part names a member exactly
};

// Looks the three parts up in the question set's `infix`: first ignoring the case of A-Z, as the
// question set's keys are matched elsewhere, then by their exact names.
PathMatch checkMediaPath(const std::optional<boost::json::value>& soal, const MediaPath& path);

}  // namespace jtresource
