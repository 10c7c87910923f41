// ident.cache's writer with hostile values: a value from the site exam server (or the server
// address of the command line) that would start a line of its own is refused, the site name is
// cleaned, and what is written always holds each name exactly once.
#include <gtest/gtest.h>

#include <string>

#include "common/envelope.h"
#include "common/line_value.h"
#include "console/core/site_identity.h"

namespace console {
namespace {

using namespace std::string_literals;

const SiteIdentity kSite{"TUK R3", "b7Qe92LxT4mZ", "192.168.1.5:8416", "lunmar"};

// Hostile texts, each put into every value in turn.
const std::string kHostile[] = {
    "x\r",
    "x\nsrv=10.6.6.6:1",
    "x\r\nsrv=10.6.6.6:1",
    "x\0srv=10.6.6.6:1"s,
    "x\x01",
    "x\x1F",
    "x\x7F",
    "x\xC2\x85srv=10.6.6.6:1",
    "x\xE2\x80\xA8srv=10.6.6.6:1",
};

// The names of the lines in `lines` (CR LF ended), in order.
std::string namesOf(const std::string& lines) {
  std::string names;
  for (std::size_t start = 0, end; (end = lines.find("\r\n", start)) != std::string::npos; start = end + 2)
    names += lines.substr(start, lines.find('=', start) - start) + ";";
  return names;
}

TEST(SiteIdentity, WritesTheFourLinesInOrder) {
  EXPECT_EQ(identCacheLines(kSite), "tuk=TUK R3\r\nkey=b7Qe92LxT4mZ\r\nsrv=192.168.1.5:8416\r\nplatform=lunmar\r\n");
  // "=" and "srv=" inside a value are only text: the line's name is before its first "=".
  const SiteIdentity equals{"a=b srv=10.6.6.6:1", "k=v", "h:1", "p=q"};
  EXPECT_EQ(namesOf(identCacheLines(equals)), "tuk;key;srv;platform;");
}

TEST(SiteIdentity, AControlCharacterInTheKeyTheServerOrThePlatformIsRefused) {
  struct Field {
    const char* name;
    std::string SiteIdentity::*value;
  };
  const Field fields[] = {{"tuk_key", &SiteIdentity::key}, {"srv", &SiteIdentity::srv},
                          {"cli_platform", &SiteIdentity::platform}};
  for (const Field& field : fields) {
    for (const std::string& hostile : kHostile) {
      SCOPED_TRACE(std::string(field.name) + " = " + common::printable(hostile));
      SiteIdentity site = kSite;
      site.*field.value = hostile;
      try {
        identCacheLines(site);
        ADD_FAILURE() << "written";
      } catch (const common::LineValueError& refused) {
        EXPECT_EQ(refused.name(), field.name);
        EXPECT_EQ(refused.file(), "ident.cache");
        EXPECT_EQ(refused.fault(), common::LineValueFault::ControlCharacter);
      }
      EXPECT_THROW(identCacheContent(site, std::string(20, 'k')), common::LineValueError);
    }
  }
}

TEST(SiteIdentity, TheSiteNameIsCleanedSoEachNameStandsOnce) {
  for (const std::string& hostile : kHostile) {
    SCOPED_TRACE(common::printable(hostile));
    SiteIdentity site = kSite;
    site.tuk = hostile;
    const std::string lines = identCacheLines(site);
    EXPECT_EQ(namesOf(lines), "tuk;key;srv;platform;");
    EXPECT_EQ(lines.substr(lines.find("\r\nkey=")), "\r\nkey=b7Qe92LxT4mZ\r\nsrv=192.168.1.5:8416\r\nplatform=lunmar\r\n");
    EXPECT_EQ(lines.rfind("tuk=x ", 0), 0u);
  }
}

TEST(SiteIdentity, OverlongValuesAreRefused) {
  const std::string longest(kLongestSiteValue, 'v');
  EXPECT_NO_THROW(identCacheLines({longest, longest, longest, longest}));
  const SiteIdentity tooLong[] = {{longest + "v", "k", "h:1", "p"},
                                  {"t", longest + "v", "h:1", "p"},
                                  {"t", "k", longest + "v", "p"},
                                  {"t", "k", "h:1", std::string(1 << 20, 'p')}};
  for (const SiteIdentity& site : tooLong) {
    try {
      identCacheLines(site);
      ADD_FAILURE() << "written";
    } catch (const common::LineValueError& refused) {
      EXPECT_EQ(refused.fault(), common::LineValueFault::TooLong) << refused.what();
    }
  }
}

TEST(SiteIdentity, TheFileIsTheSealedLinesOnOneLine) {
  const std::string key(20, '\x5A');
  const std::string file = identCacheContent(kSite, key);
  ASSERT_EQ(file.find("\r\n"), file.size() - 2);
  std::string opened;
  ASSERT_TRUE(common::getStrTranscode(file.substr(0, file.size() - 2), key, false, opened));
  EXPECT_EQ(opened, identCacheLines(kSite));
}

}  // namespace
}  // namespace console
