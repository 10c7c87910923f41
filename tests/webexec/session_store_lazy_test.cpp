// The session store keeps a question set that a request does not use as it was stored: a request
// that changes other members writes it back byte for byte, and one that changes it writes the new
// set.
#include "tests/support/web_root.h"
#include "webexec/shared/session.h"
#include "webexec/shared/session_store.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

using namespace testsupport;

namespace {

// A question set as no serializer writes it (blanks, a number's own spelling).
constexpr const char* kStoredSoal = R"({ "prefix" : {"waktu": 60, "hop": 1.50, "nama": "Tes \"A\""} })";

struct Request {
  webexec::SessionStore store;
  webexec::TP80Cli P80Cli;
  std::string sessionId;
  explicit Request(const TempWebRoot& root, const std::string& id, const std::string& address)
      : store(root.webRoot()) {
    webexec::FieldList cookies;
    cookies.add("jtws", id);
    webexec::SiteConfig identList;
    webexec::doSessInit(store, cookies, address, sessionId, P80Cli, identList);
  }
  void close() {
    std::error_code notStored;
    webexec::doSessClose(store, sessionId, P80Cli, notStored);
    webexec::doSessRelease(store);
    EXPECT_FALSE(notStored);
  }
};

TEST(SessionStoreLazy, AnUnusedQuestionSetIsWrittenBackAsStored) {
  TempWebRoot root;
  root.writeIdentCache("TUK", "key", "127.0.0.1:1", "dorvik");
  const std::string id = root.storeSession(120, kStoredSoal, "10.0.0.5");

  Request moved(root, id, "10.0.0.9");  // a new address: the session is written again
  ASSERT_EQ(moved.sessionId, id);
  EXPECT_FALSE(moved.P80Cli->soal.parsed());
  moved.close();
  ASSERT_TRUE(root.readSession(id));
  EXPECT_EQ(root.readSession(id)->at("ip_addr"), "10.0.0.9");
  EXPECT_EQ(root.readSession(id)->at("soal"), kStoredSoal);

  Request reader(root, id, "10.0.0.9");  // read, then written for another change
  EXPECT_EQ(reader.P80Cli->soal.get()->at("prefix").at("waktu"), 60);
  reader.P80Cli.change().stt = 110;
  reader.close();
  EXPECT_EQ(root.readSession(id)->at("soal"), kStoredSoal);
  EXPECT_EQ(root.readSession(id)->at("stt"), 110);

  Request saver(root, id, "10.0.0.9");
  saver.P80Cli.change().soal.edit()->at("prefix").as_object()["waktu"] = 59;
  saver.close();
  const boost::json::value written = boost::json::parse(root.readSession(id)->at("soal").as_string());
  EXPECT_EQ(written.at("prefix").at("waktu"), 59);
  EXPECT_EQ(written.at("prefix").at("nama"), "Tes \"A\"");
}

}  // namespace
