// The media relay's pure parts: `fdx` path parts, the question-set check with its case rule and
// the proxy-header address. (The media request's url forms are tested with the site-server client.)
#include "webexec/jtresource/client_address.h"
#include "webexec/jtresource/media_path.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

using namespace jtresource;

// Every "/", "\" and ":" splits; the last four parts fill question, member, content and name, and
// fewer parts fill from the name backwards, so "m/pic.png" gives content "m" and name "pic.png"
// with the rest empty.
TEST(JtresourceMediaPath, SplitsAtEverySeparator) {
  struct Case {
    const char* fdx;
    const char* question;
    const char* member;
    const char* content;
    const char* name;
  };
  const Case cases[] = {
      {"q/x/m/pic.png", "q", "x", "m", "pic.png"},
      {"q\\x\\m\\pic.png", "q", "x", "m", "pic.png"},
      {"q:x/m\\pic.png", "q", "x", "m", "pic.png"},
      {"bank/q/x/m/pic.png", "q", "x", "m", "pic.png"},  // only the last four parts count
      {"pic.png", "", "", "", "pic.png"},
      {"m/pic.png", "", "", "m", "pic.png"},
      {"/x/m/pic.png", "", "x", "m", "pic.png"},  // leading separator: empty question
      {"q//m/pic.png", "q", "", "m", "pic.png"},  // doubled separator: empty member
      {"q/x/m/", "q", "x", "m", ""},
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fdx);
    MediaPath path = splitMediaPath(c.fdx);
    EXPECT_EQ(path.question, c.question);
    EXPECT_EQ(path.member, c.member);
    EXPECT_EQ(path.content, c.content);
    EXPECT_EQ(path.name, c.name);
  }
}

// Of the names made of dots, only "." and ".." are refused, along with the empty name, so dots
// inside a name or at its start are fine; a NUL byte anywhere refuses the name.
TEST(JtresourceMediaPath, OnlyRealFileNamesAreUsable) {
  for (const char* name : {"pola.png", ".hidden.png", "a..b", "...", "gambar 1.png"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(isMediaFileName(name));
  }
  // Built with length 10 so the NUL and the "x" after it stay in the string.
  for (std::string name : {std::string(), std::string("."), std::string(".."), std::string("pola.png\0x", 10)}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(isMediaFileName(name));
  }
}

// The question, member and content parts are looked up in turn under "infix": all found with exact
// letters gives Exact, found only when letter case is ignored gives CaseOnly, and anything else
// gives Missing.
TEST(JtresourceMediaPath, QuestionSetCheckWithTheCaseRule) {
  // The member "x1" is a number, not an object, and the chain of "" members lets a path of empty
  // parts match.
  const boost::json::value soal = boost::json::parse(R"({
    "prefix": {"bankdir": "mtk2024"},
    "infix": {
      "q1": {"opt": {"sdx": 0}, "x0": {"teks": {"isi": "?"}}, "x1": 5},
      "q2": {"opt": {"sdx": 0}, "x0": {"gambar": {"file": "pola.png"}}},
      "Q3": {"opt": {"sdx": 0}, "X0": {"Gambar": {"file": "b.png"}}},
      "": {"": {"": 1}}
    }})");
  struct Case {
    const char* fdx;
    PathMatch expected;
  };
  const Case cases[] = {
      {"q2/x0/gambar/pola.png", PathMatch::Exact},
      {"q2/x0/gambar/any-name.png", PathMatch::Exact},  // the name itself is not checked
      {"q1/x0/teks/a.png", PathMatch::Exact},
      {"Q3/X0/Gambar/b.png", PathMatch::Exact},
      {"Q2/x0/gambar/pola.png", PathMatch::CaseOnly},
      {"q2/X0/gambar/pola.png", PathMatch::CaseOnly},
      {"q2/x0/GAMBAR/pola.png", PathMatch::CaseOnly},
      {"q3/x0/gambar/b.png", PathMatch::CaseOnly},
      {"q2/x0/audio/pola.png", PathMatch::Missing},
      {"q2/x9/gambar/pola.png", PathMatch::Missing},
      {"q9/x0/gambar/pola.png", PathMatch::Missing},
      {"q1/x1/teks/a.png", PathMatch::Missing},   // x1 is no object: it holds no members
      {"q1/opt/sdx/a.png", PathMatch::Exact},     // any member counts, as the lookups are plain
      {"pola.png", PathMatch::Exact},             // empty parts find the members with empty names
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fdx);
    EXPECT_EQ(checkMediaPath(soal, splitMediaPath(c.fdx)), c.expected);
  }
}

TEST(JtresourceMediaPath, NoQuestionSetMatchesNothing) {
  const MediaPath path = splitMediaPath("q2/x0/gambar/pola.png");
  EXPECT_EQ(checkMediaPath(std::nullopt, path), PathMatch::Missing);
  // Without an "infix" object, whether it is absent, an array, or the whole value is no object,
  // every path is Missing.
  for (const char* text : {R"({"prefix": {}})", R"({"infix": []})", "[1, 2]", "\"q2\""}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(checkMediaPath(boost::json::parse(text), path), PathMatch::Missing);
  }
  // An empty "infix" has no member with an empty name, so even the all-empty parts of a bare name
  // are Missing.
  EXPECT_EQ(checkMediaPath(boost::json::parse(R"({"infix": {}})"), splitMediaPath("pola.png")), PathMatch::Missing);
}

// Only the first comma entry is used, with spaces, tabs, CR and LF cut off; an entry of four
// dot-separated parts must have each part decimal from 0 to 255, leading zeros allowed and kept,
// or the result is empty, while any other entry is returned unchanged.
TEST(JtresourceClientAddress, GetSafeIPTakesTheFirstUsableEntry) {
  const std::pair<const char*, const char*> cases[] = {
      {"10.0.0.7", "10.0.0.7"},
      {"10.0.0.7, 10.0.0.1", "10.0.0.7"},
      {"  10.0.0.7\t,10.0.0.1", "10.0.0.7"},
      {"\r\n10.0.0.7\r\n", "10.0.0.7"},
      {"010.000.0.255", "010.000.0.255"},
      {"10.0.0.300", ""},
      {"10.0.0.-1", ""},
      {"10.0.0.", ""},
      {"10.0.x.1", ""},
      {"256.0.0.1, 10.0.0.1", ""},  // only the first entry counts
      {"fe80::1", "fe80::1"},       // not four dotted parts: passes as it stands
      {"10.0.0", "10.0.0"},
      {"unknown", "unknown"},
      {"", ""},
      {", 10.0.0.1", ""},
  };
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(getSafeIP(value), expected);
  }
}

TEST(JtresourceClientAddress, HeadersAreTriedInTheirOrder) {
  struct Case {
    const char* realIp;       // nullptr: header absent
    const char* forwardedFor;
    const char* expected;
  };
  const Case cases[] = {
      {"10.0.0.7", "10.0.0.8", "10.0.0.7"},
      {"10.0.0.300", "10.0.0.8", "10.0.0.8"},
      {nullptr, "10.0.0.8, 10.0.0.1", "10.0.0.8"},
      {"10.0.0.300", "999.1.1.1", "192.168.1.5"},
      {nullptr, nullptr, "192.168.1.5"},
      {"", "fe80::1", "fe80::1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.realIp ? c.realIp : "-") + " / " + (c.forwardedFor ? c.forwardedFor : "-"));
    webexec::CgiRequest request;
    request.remoteAddr = "192.168.1.5";
    if (c.realIp) request.headers.add("X-REAL-IP", c.realIp);
    if (c.forwardedFor) request.headers.add("X-Forwarded-For", c.forwardedFor);
    EXPECT_EQ(clientAddress(request), c.expected);
  }
}
