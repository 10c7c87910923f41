// Request parsing: url-encoded fields, cookies, names without letter case, the reply head.
#include "webexec/shared/cgi_reply.h"
#include "webexec/shared/cgi_request.h"

#include <gtest/gtest.h>

using namespace webexec;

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
    FieldList fields = parseUrlEncoded(c.text);
    ASSERT_TRUE(fields.has(c.name));
    EXPECT_EQ(fields.value(c.name), c.expected);
  }
  EXPECT_FALSE(parseUrlEncoded("").has("mod"));
}

TEST(CgiRequest, CookiesAreSplitAndFoundWithoutLetterCase) {
  FieldList cookies = parseCookies(" a=1;JTWS=ABC ; b = 2;;c");
  EXPECT_EQ(cookies.value("jtws"), "ABC");
  EXPECT_EQ(cookies.value("b"), "2");
  EXPECT_TRUE(cookies.has("c"));
  EXPECT_EQ(cookies.value("missing"), "");
}

TEST(CgiRequest, OnlyUrlEncodedBodiesGiveFormFields) {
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
  reply.cookies.push_back({"jtws", "abc", 784111777});
  EXPECT_EQ(formatReplyHead(reply, 5),
            "Status: 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: 5\r\n"
            "Set-Cookie: jtws=abc; Expires=Sun, 06 Nov 1994 08:49:37 GMT\r\n\r\n");
}
