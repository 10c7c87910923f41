// The CGI request parser on arbitrary query strings, cookie headers and form bodies (url-encoded
// and multipart).
#include "webexec/shared/cgi_request.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // Three parts separated by NUL bytes: query string, cookie header, form body.
  std::size_t first = input.find('\0');
  std::string_view query = input.substr(0, first);
  std::string_view rest = first == std::string_view::npos ? std::string_view() : input.substr(first + 1);
  std::size_t second = rest.find('\0');
  std::string_view cookie = rest.substr(0, second);
  std::string_view body = second == std::string_view::npos ? std::string_view() : rest.substr(second + 1);
  // The body is read both as a url-encoded and as a multipart form (boundary "b").
  webexec::CgiRequest request =
      webexec::makeCgiRequest("POST", query, cookie, "application/x-www-form-urlencoded", body, "127.0.0.1");
  webexec::CgiRequest multipart =
      webexec::makeCgiRequest("POST", query, cookie, "multipart/form-data; boundary=b", body, "127.0.0.1");
  // However many fields the input holds, no list grows past the limit.
  for (const webexec::CgiRequest* parsed : {&request, &multipart}) {
    for (const webexec::FieldList* fields : {&parsed->query, &parsed->cookies, &parsed->form}) {
      if (fields->all().size() > webexec::kMaxFields) __builtin_trap();
    }
  }
  (void)multipart.form.value("postFlag");
  (void)request.query.value("mod");
  (void)request.cookies.value("jtws");
  (void)request.form.value("pload");
  return 0;
}
