// The CGI request as the programs see it: query, posted form and cookie fields (names matched
// without regard to case), the raw query string, the client address and the request headers.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace webexec {

// An ordered list of name=value fields; lookups ignore the letter case of names, first one wins.
class FieldList {
 public:
  void add(std::string name, std::string value) { m_fields.emplace_back(std::move(name), std::move(value)); }
  bool has(std::string_view name) const { return find(name) != nullptr; }
  // The value of the first field of that name, or "" when there is none.
  std::string value(std::string_view name) const;
  const std::string* find(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& all() const { return m_fields; }
  // The text held more fields than were read (kMaxFields).
  bool overLimit() const { return m_overLimit; }
  void markOverLimit() { m_overLimit = true; }

 private:
  std::vector<std::pair<std::string, std::string>> m_fields;
  bool m_overLimit = false;
};

// At most this many fields are read from a query, a form body or a cookie header: the page never
// sends more than a handful, and a flood of tiny fields must not cost memory many times its size.
inline constexpr std::size_t kMaxFields = 256;

struct CgiRequest {
  std::string method;       // REQUEST_METHOD
  std::string queryString;  // QUERY_STRING as it came
  std::string remoteAddr;   // REMOTE_ADDR
  FieldList query;          // fields of the query string
  FieldList form;           // fields of an application/x-www-form-urlencoded body
  FieldList cookies;        // fields of the Cookie header
  FieldList headers;        // HTTP_* variables, named as the header ("X-Real-IP")
  // The request broke a limit (more fields than kMaxFields, a body over the limit): it gets the
  // frame's empty reply and is not handled.
  bool overLimit = false;
};

// Splits "a=1&b=x+y%21" into fields: '+' is a blank, %XX a byte; a bad escape stays as it is.
// Reads at most kMaxFields fields; the list's overLimit() tells whether more were left.
FieldList parseUrlEncoded(std::string_view text);

// The text fields of a multipart/form-data body (file parts are left out); a malformed body
// gives the fields read up to the fault. At most kMaxFields, as parseUrlEncoded.
FieldList parseMultipartForm(std::string_view body, std::string_view boundary);

// Splits "a=1; b=2" into fields; values are taken as they stand (no decoding). At most
// kMaxFields, as parseUrlEncoded.
FieldList parseCookies(std::string_view header);

// Reads the request from the CGI environment and, for a form post, from `body` (stdin; null
// for a program that reads no body). A body longer than maxBody, or one whose CONTENT_LENGTH is
// not a byte count, is not read and makes the request overLimit.
CgiRequest readCgiRequest(char** environment, std::FILE* body, std::size_t maxBody = 16u << 20);

// Builds a request from explicit parts (tests, fuzzing).
CgiRequest makeCgiRequest(std::string_view method, std::string_view queryString, std::string_view cookieHeader,
                          std::string_view contentType, std::string_view body, std::string_view remoteAddr);

}  // namespace webexec
