// Request parsing: url-encoded fields, cookies, names without letter case, the body length, the
// reply head.
#include "webexec/shared/cgi_reply.h"
#include "webexec/shared/cgi_request.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace webexec;

// Each case is a raw query, a name and its expected value. '+' becomes a space, %XX decodes, a
// pair splits at its first '=', and a field without '=' exists with an empty value.
TEST(CgiRequest, UrlEncodedFieldsDecodeLikeABrowserSendsThem) {
  struct Case {
    const char* text;
    const char* name;
    const char* expected;
  } cases[] = {
      {"mod=login&idx=a%20b", "idx", "a b"},
      {"x=a+b%2Bc", "x", "a b+c"},
      {"x=%zz%4", "x", "%zz%4"},      // a broken escape stays as it came
      {"MOD=ident", "mod", "ident"},  // names match without letter case
      {"a=1&a=2", "a", "1"},          // the first field of a name counts
      {"flag", "flag", ""},
      {"=v&k=", "k", ""},
      {"k=a=b", "k", "a=b"},
      {"&&k=v&&", "k", "v"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // has() is asserted first, so a missing name fails the case instead of comparing an empty
    // value().
    FieldList fields = parseUrlEncoded(c.text);
    ASSERT_TRUE(fields.has(c.name));
    EXPECT_EQ(fields.value(c.name), c.expected);
  }
  EXPECT_FALSE(parseUrlEncoded("").has("mod"));
}

TEST(CgiRequest, CookiesAreSplitAndFoundWithoutLetterCase) {
  // Names and values lose their surrounding spaces: ' b = 2' gives b=2 and 'ABC ' gives ABC. 'c'
  // without '=' is still present.
  FieldList cookies = parseCookies(" a=1;JTWS=ABC ; b = 2;;c");
  EXPECT_EQ(cookies.value("jtws"), "ABC");
  EXPECT_EQ(cookies.value("b"), "2");
  EXPECT_TRUE(cookies.has("c"));
  // A missing cookie reads as an empty string, like a present one without a value, so only has()
  // tells them apart.
  EXPECT_EQ(cookies.value("missing"), "");
}

TEST(CgiRequest, OnlyUrlEncodedBodiesGiveFormFields) {
  // A charset parameter still counts as url-encoded. Body fields go to form and query-string
  // fields to query, both looked up without letter case.
  auto post = makeCgiRequest("POST", "mod=save", "", "application/x-www-form-urlencoded; charset=UTF-8",
                             "postFlag=1&pload=%7B%7D", "10.0.0.2");
  EXPECT_EQ(post.form.value("postflag"), "1");
  EXPECT_EQ(post.form.value("pload"), "{}");
  EXPECT_EQ(post.query.value("mod"), "save");
  auto other = makeCgiRequest("POST", "", "", "text/plain", "postFlag=1", "");
  EXPECT_FALSE(other.form.has("postFlag"));
}

TEST(CgiReply, HeadCarriesStatusLengthAndCookieWithHttpDate) {
  CgiReply reply;
  reply.contentType = "application/octet-stream";
  // The expiry 784111777 seconds since the epoch is written as Sun, 06 Nov 1994 08:49:37 GMT.
  reply.cookies.push_back({"jtws", "abc", 784111777});
  // The second argument becomes Content-Length. With no status set, the head says 200 OK, and an
  // empty CRLF line ends it.
  EXPECT_EQ(formatReplyHead(reply, 5),
            "Status: 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: 5\r\n"
            "Set-Cookie: jtws=abc; Expires=Sun, 06 Nov 1994 08:49:37 GMT\r\n\r\n");
}

TEST(CgiRequest, MultipartFormsGiveTheirTextFields) {
  // Part header names match without letter case. Values keep their spaces and inner CRLFs, and
  // only the CRLF before a boundary is dropped. A part with a filename stays out of form.
  const std::string body =
      "--XyZ\r\nContent-Disposition: form-data; name=\"postFlag\"\r\n\r\n1\r\n"
      "--XyZ\r\ncontent-disposition: form-data; name=\"id_login\"\r\nContent-Type: text/plain\r\n\r\n P0001 \r\n"
      "--XyZ\r\nContent-Disposition: form-data; name=\"kvalid\"\r\n\r\nline1\r\nline2\r\n"
      "--XyZ\r\nContent-Disposition: form-data; name=\"upload\"; filename=\"a.txt\"\r\n\r\nfile\r\n"
      "--XyZ--\r\n";
  auto post = makeCgiRequest("POST", "mod=login", "", "multipart/form-data; boundary=XyZ", body, "10.0.0.2");
  EXPECT_EQ(post.form.value("postFlag"), "1");
  EXPECT_EQ(post.form.value("id_login"), " P0001 ");
  EXPECT_EQ(post.form.value("kvalid"), "line1\r\nline2");
  EXPECT_FALSE(post.form.has("upload")) << "file parts are not fields";

  auto quoted = makeCgiRequest("POST", "", "", "multipart/form-data; boundary=\"a b\"",
                               "--a b\r\nContent-Disposition: form-data; name=x\r\n\r\ny\r\n--a b--", "");
  EXPECT_EQ(quoted.form.value("x"), "y");
  // A body cut short keeps the fields read before the cut.
  auto cut = makeCgiRequest("POST", "", "", "multipart/form-data; boundary=XyZ", body.substr(0, 120), "");
  EXPECT_EQ(cut.form.value("postFlag"), "1");
  EXPECT_FALSE(cut.form.has("kvalid"));
}

TEST(CgiRequest, MoreFieldsThanTheLimitMakeTheRequestOverLimit) {
  // Repeating 'a&' n times gives n fields named a with empty values.
  auto repeated = [](const std::string& field, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += field;
    return text;
  };
  // Exactly kMaxFields fields pass, and empty pairs after them do not count. One more form field
  // or cookie sets overLimit.
  struct Case {
    std::string name;
    std::string cookie;
    std::string body;
    bool overLimit;
  } cases[] = {
      {"fields up to the limit", "", repeated("a&", kMaxFields), false},
      {"empty pairs after the limit are no fields", "", repeated("a&", kMaxFields) + "&&&", false},
      {"one form field too many", "", repeated("a&", kMaxFields + 1), true},
      {"a flood of fields", "", repeated("a&", 100000), true},
      {"one cookie too many", repeated("c=1;", kMaxFields + 1), "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CgiRequest request =
        makeCgiRequest("POST", "mod=save", c.cookie, "application/x-www-form-urlencoded", c.body, "127.0.0.1");
    EXPECT_EQ(request.overLimit, c.overLimit);
    // Even over the limit, form and cookies keep at most kMaxFields fields.
    EXPECT_LE(request.form.all().size(), kMaxFields);
    EXPECT_LE(request.cookies.all().size(), kMaxFields);
  }
}

TEST(CgiRequest, ABodyIsReadOnlyWhenItsLengthIsAByteCountWithinTheLimit) {
  constexpr std::size_t kLimit = 16;
  const std::string posted = "k=0123456789abcdefXYZ";  // longer than the limit
  // With a limit of 16 and a 21-byte body, '7' reads 'k=01234' and '16' reads 'k=0123456789abcd'.
  // A length over 16, negative, out of the 64-bit ranges or not all digits sets overLimit and
  // gives no field.
  struct Case {
    const char* length;
    bool overLimit;
    const char* field;  // the value of k that was read; null when none
  } cases[] = {
      {"7", false, "01234"},
      {"16", false, "0123456789abcd"},
      {"0", false, nullptr},
      {"17", true, nullptr},
      {"-1", true, nullptr},
      {"-9223372036854775808", true, nullptr},
      {"9223372036854775807", true, nullptr},
      {"18446744073709551615", true, nullptr},
      {"18446744073709551616", true, nullptr},
      {"12abc", true, nullptr},
      {"abc", true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    ::setenv("REQUEST_METHOD", "POST", 1);
    ::setenv("CONTENT_TYPE", "application/x-www-form-urlencoded", 1);
    ::setenv("CONTENT_LENGTH", c.length, 1);
    // fmemopen turns the posted bytes into the FILE that readCgiRequest takes as its body.
    std::FILE* body = ::fmemopen(const_cast<char*>(posted.data()), posted.size(), "r");
    ASSERT_NE(body, nullptr);
    CgiRequest request = readCgiRequest(nullptr, body, kLimit);
    std::fclose(body);
    EXPECT_EQ(request.overLimit, c.overLimit);
    EXPECT_EQ(request.form.has("k"), c.field != nullptr);
    if (c.field) {
      EXPECT_EQ(request.form.value("k"), c.field);
    }
  }
  ::unsetenv("REQUEST_METHOD");
  ::unsetenv("CONTENT_TYPE");
  ::unsetenv("CONTENT_LENGTH");
}
