// Parsing of the CGI environment, query strings, form bodies and cookie headers.
#include "webexec/shared/cgi_request.h"

#include "common/text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace webexec {
namespace {

// "+" becomes a space and "%41" becomes "A". A "%" not followed by two hex digits, such as in
// "%G1" or a trailing "%4", is kept literally.
std::string decodeComponent(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && common::hexDigitValue(text[i + 1]) >= 0 && common::hexDigitValue(text[i + 2]) >= 0) {
      out += static_cast<char>(common::hexDigitValue(text[i + 1]) * 16 + common::hexDigitValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// "HTTP_X_REAL_IP" -> "X-Real-IP"-like name; lookups ignore case, so only the dashes matter.
std::string headerName(std::string_view variable) {
  // The caller passes only names starting with "HTTP_", so the five dropped characters are that
  // prefix: "HTTP_X_REAL_IP" becomes "X-REAL-IP".
  std::string name(variable.substr(5));
  std::replace(name.begin(), name.end(), '_', '-');
  return name;
}

}  // namespace

const std::string* FieldList::find(std::string_view name) const {
  // A linear, case-blind scan. With duplicate names, the first one added wins.
  for (const auto& field : m_fields) {
    if (common::equalsNoCase(field.first, name)) return &field.second;
  }
  return nullptr;
}

std::string FieldList::value(std::string_view name) const {
  const std::string* found = find(name);
  // An absent field and a field with an empty value both give "".
  return found ? *found : std::string();
}

FieldList parseUrlEncoded(std::string_view text) {
  FieldList fields;
  while (!text.empty()) {
    // The limit is checked before each pair. Once kMaxFields fields are held, a leftover "&&" is
    // not over the limit, but "&a" is.
    if (fields.all().size() >= kMaxFields) {
      // Empty pairs ("&&") are no fields; anything else left over is one too many.
      if (text.find_first_not_of('&') != std::string_view::npos) fields.markOverLimit();
      break;
    }
    std::size_t amp = text.find('&');
    std::string_view pair = text.substr(0, amp);
    text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
    // Empty pairs are skipped and do not count toward the limit.
    if (pair.empty()) continue;
    std::size_t eq = pair.find('=');
    if (eq == std::string_view::npos) {
      // A pair without "=" is a field with an empty value: "flag" gives ("flag", "").
      fields.add(decodeComponent(pair), std::string());
    } else {
      fields.add(decodeComponent(pair.substr(0, eq)), decodeComponent(pair.substr(eq + 1)));
    }
  }
  return fields;
}

FieldList parseCookies(std::string_view header) {
  FieldList fields;
  while (!header.empty()) {
    // Here any text left over marks the list over the limit, even when it is only ";" separators.
    if (fields.all().size() >= kMaxFields) {
      fields.markOverLimit();
      break;
    }
    std::size_t semi = header.find(';');
    // The pair, and later its name and value, are trimmed of blanks. Cookie values are not
    // percent-decoded.
    std::string_view pair = common::trimBlanks(header.substr(0, semi));
    header = semi == std::string_view::npos ? std::string_view() : header.substr(semi + 1);
    if (pair.empty()) continue;
    std::size_t eq = pair.find('=');
    if (eq == std::string_view::npos) {
      fields.add(std::string(pair), std::string());
    } else {
      fields.add(std::string(common::trimBlanks(pair.substr(0, eq))), std::string(common::trimBlanks(pair.substr(eq + 1))));
    }
  }
  return fields;
}

namespace {

// The value of parameter `name` in a header value such as `form-data; name="x"`; none if absent.
std::optional<std::string> headerParameter(std::string_view header, std::string_view name) {
  std::size_t pos = 0;
  // Each ";" starts a candidate parameter. The name is matched without regard to case and must be
  // followed directly by "=".
  while ((pos = header.find(';', pos)) != std::string_view::npos) {
    std::string_view rest = common::trimBlanks(header.substr(++pos));
    // For `form-data; name="x"; filename="a.txt"` and "filename", the first candidate fails
    // because `name="x"` has ";" at index 8, and the second returns "a.txt".
    if (rest.size() <= name.size() || rest[name.size()] != '=' || !common::equalsNoCase(rest.substr(0, name.size()), name)) {
      continue;
    }
    rest.remove_prefix(name.size() + 1);
    if (!rest.empty() && rest.front() == '"') {
      std::size_t close = rest.find('"', 1);
      // A quoted value without a closing quote runs to the end of the header.
      return std::string(rest.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    }
    // An unquoted value ends at the next ";" and is trimmed.
    return std::string(common::trimBlanks(rest.substr(0, rest.find(';'))));
  }
  return std::nullopt;
}

}  // namespace

FieldList parseMultipartForm(std::string_view body, std::string_view boundary) {
  FieldList fields;
  if (boundary.empty()) return fields;
  const std::string delimiter = "--" + std::string(boundary);
  // Anything before the first delimiter (the preamble) is skipped.
  std::size_t pos = body.find(delimiter);
  while (pos != std::string_view::npos) {
    if (fields.all().size() >= kMaxFields) {
      fields.markOverLimit();
      break;
    }
    pos += delimiter.size();
    // "--" right after a delimiter marks the closing delimiter and ends parsing.
    if (body.substr(pos, 2) == "--") break;  // the closing delimiter
    std::size_t headersEnd = body.find("\r\n\r\n", pos);
    if (headersEnd == std::string_view::npos) break;
    std::string_view headers = body.substr(pos, headersEnd - pos);
    std::size_t contentStart = headersEnd + 4;
    // The content ends at the CRLF that precedes the next delimiter; that CRLF is not part of the
    // value. A part with no following delimiter ends parsing without being added.
    std::size_t next = body.find("\r\n" + delimiter, contentStart);
    if (next == std::string_view::npos) break;
    std::string_view content = body.substr(contentStart, next - contentStart);
    // pos is left on the next delimiter itself, so the loop's step past delimiter.size() lands
    // after it.
    pos = next + 2;
    // Each header line; only Content-Disposition names the field.
    for (std::size_t start = 0; start < headers.size();) {
      std::size_t end = headers.find("\r\n", start);
      std::string_view line = headers.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
      start = end == std::string_view::npos ? headers.size() : end + 2;
      std::size_t colon = line.find(':');
      if (colon == std::string_view::npos || !common::equalsNoCase(common::trimBlanks(line.substr(0, colon)), "content-disposition")) {
        continue;
      }
      std::string_view value = line.substr(colon + 1);
      std::optional<std::string> name = headerParameter(value, "name");
      // Parts with a filename (uploads) are skipped and do not count toward the limit.
      if (name && !headerParameter(value, "filename")) fields.add(std::move(*name), std::string(content));
    }
  }
  return fields;
}

CgiRequest makeCgiRequest(std::string_view method, std::string_view queryString, std::string_view cookieHeader,
                          std::string_view contentType, std::string_view body, std::string_view remoteAddr) {
  CgiRequest request;
  request.method = method;
  request.queryString = queryString;
  request.remoteAddr = remoteAddr;
  request.query = parseUrlEncoded(queryString);
  request.cookies = parseCookies(cookieHeader);
  // Only url-encoded posts carry form fields; the media type may have parameters after ';'.
  std::string_view type = common::trimBlanks(contentType.substr(0, contentType.find(';')));
  // Both media types are matched without regard to case. Any other type leaves the form empty.
  if (common::equalsNoCase(type, "application/x-www-form-urlencoded")) {
    request.form = parseUrlEncoded(body);
  }
  if (common::equalsNoCase(type, "multipart/form-data")) {
    request.form = parseMultipartForm(body, headerParameter(contentType, "boundary").value_or(std::string()));
  }
  // A request is over the limit when any of its three lists is.
  request.overLimit = request.query.overLimit() || request.cookies.overLimit() || request.form.overLimit();
  return request;
}

CgiRequest readCgiRequest(char** environment, std::FILE* bodyStream, std::size_t maxBody) {
  auto env = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string_view(value ? value : "");
  };
  std::string body;
  bool bodyOverLimit = false;
  std::string_view lengthText = env("CONTENT_LENGTH");
  // A null stream (a program reading no body) leaves the body unread even when CONTENT_LENGTH is
  // set.
  if (!lengthText.empty() && bodyStream != nullptr) {
    // A cut body would be a different request (a half question set): one too long is not read,
    // nor one whose length is no byte count (negative, beyond 64 bits, not a number).
    const std::optional<std::int64_t> length = common::parseWholeNumber(lengthText);
    // A length that is not a number, is negative or is above maxBody marks the request over the
    // limit and leaves the body empty.
    if (!length || *length < 0 || static_cast<std::uint64_t>(*length) > maxBody) {
      bodyOverLimit = true;
    } else {
      body.resize(static_cast<std::size_t>(*length));
      // fread may return fewer bytes than announced, for example on an early end of input. The
      // body is shrunk to what arrived.
      std::size_t got = std::fread(body.data(), 1, body.size(), bodyStream);
      body.resize(got);
    }
  }
  CgiRequest request = makeCgiRequest(env("REQUEST_METHOD"), env("QUERY_STRING"), env("HTTP_COOKIE"),
                                      env("CONTENT_TYPE"), body, env("REMOTE_ADDR"));
  // Swapping with an empty string frees the body's memory, not just its contents.
  std::string().swap(body);  // the fields hold what matters
  request.overLimit = request.overLimit || bodyOverLimit;
  // The named variables come from getenv; the header list is built from `environment` alone.
  for (char** entry = environment; entry && *entry; ++entry) {
    std::string_view variable(*entry);
    if (variable.rfind("HTTP_", 0) != 0) continue;
    std::size_t eq = variable.find('=');
    // An entry without "=" is skipped.
    if (eq == std::string_view::npos) continue;
    request.headers.add(headerName(variable.substr(0, eq)), std::string(variable.substr(eq + 1)));
  }
  return request;
}

}  // namespace webexec
