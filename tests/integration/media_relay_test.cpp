// The media relay behind lighttpd against the site exam server simulator: the session gate,
// fetch, serve and cache, the cache outliving the server, 404 and 500, the lunmar url form, the
// proxy headers, and parallel first requests for one name.
#include "tests/support/files.h"
#include "tests/support/http_client.h"
#include "tests/support/lighttpd.h"
#include "tests/support/page_reply.h"
#include "tests/support/temp_folder.h"
#include "webexec/shared/runtime.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <atomic>
#include <filesystem>
#include <future>
#include <thread>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// The sample bank comes from a compile-time definition. Subject files and media/<folder>/<name>
// are read from it to compare with what the relay serves.
const std::string kBank = OVL_SAMPLE_BANK;
// This key is written into the ident cache.
const std::string kSiteKey = "b7Qe92LxT4mZ";

std::string subjectText(const std::string& file) { return readFile(kBank + "/" + file); }

std::string mediaBytes(const std::string& folder, const std::string& name) {
  return readFile(kBank + "/media/" + folder + "/" + name);
}

// The simulator must start first, because the ident cache written next needs its host and port.
// lighttpd starts last, against a web root that already holds that cache.
class MediaRelay : public ::testing::Test {
 protected:
  // By default the dorvik platform runs against the default simulator. A subclass can call start
  // with its own simulator instead.
  void SetUp() override { start(std::make_unique<SitesimServer>(), "dorvik"); }

  void start(std::unique_ptr<SitesimServer> simulator, const std::string& platform) {
    sim = std::move(simulator);
    ASSERT_TRUE(sim->started());
    root.writeIdentCache("TUK SMA Negeri 1 Contoh & Mitra", kSiteKey, sim->hostPort(), platform);
    server = std::make_unique<LighttpdServer>(root);
    ASSERT_TRUE(server->started()) << readFile(server->logFile());
  }

  // A session file in `stt` running the question set `soalText` (the way jtproc stores it).
  std::string storeSession(int stt, const std::string& soalText) { return root.storeSession(stt, soalText); }

  // A Cookie header is added only for a non-empty session id, so an empty id sends a request with
  // no session. The headers are taken by value, so the caller's map is left untouched.
  HttpResult get(const std::string& sessionId, const std::string& target,
                 std::map<std::string, std::string> headers = {}) {
    if (!sessionId.empty()) headers["Cookie"] = "jtws=" + sessionId;
    return httpRequest(server->port(), "GET", target, headers);
  }

  // This keeps only the simulator's records whose req is C8, the relay's media fetches.
  std::vector<boost::json::object> mediaRequests() {
    std::vector<boost::json::object> out;
    for (const auto& entry : sim->record()) {
      if (entry.as_object().at("req").as_string() == "C8") out.push_back(entry.as_object());
    }
    return out;
  }

  // The cache folder is flat and keyed by file name alone.
  std::string cacheFile(const std::string& name) const { return root.webRoot() + "/tmp/jtcache/" + name; }

  TempWebRoot root;
  std::unique_ptr<SitesimServer> sim;
  std::unique_ptr<LighttpdServer> server;
};

// A missing header compares as an empty string, so its absence fails the check instead of throwing
// from at().
void expectMedia(const HttpResult& r, const std::string& bytes) {
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.headers.count("content-type") ? r.headers.at("content-type") : "", "application/octet-stream");
  EXPECT_EQ(r.headers.count("content-length") ? r.headers.at("content-length") : "", std::to_string(bytes.size()));
  EXPECT_EQ(r.body, bytes);
}

}  // namespace

TEST_F(MediaRelay, ALoggedInParticipantWithoutARunningExamGetsNothing) {
  // A cache file exists beforehand, so serving from the cache would show up as a non-empty body.
  writeFile(cacheFile("pola.png"), "cached");
  for (int stt : {101, 130}) {
    SCOPED_TRACE(stt);
    // Neither stt 101 nor stt 130 gets any bytes or a content type.
    HttpResult r = get(storeSession(stt, subjectText("subjects/MTK.json")), "/resource/q2/x0/gambar/pola.png");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "");
    EXPECT_EQ(r.headers.count("content-type"), 0u);
  }
  HttpResult noCookie = get("", "/resource/q2/x0/gambar/grafik.png");
  EXPECT_EQ(noCookie.status, 200);
  EXPECT_EQ(noCookie.body, "");
  // None of these requests reaches the simulator.
  EXPECT_TRUE(mediaRequests().empty());
}

TEST_F(MediaRelay, AStartedExamFetchesServesAndCachesThenTheCacheOutlivesTheServer) {
  Browser browser(server->port());
  // The login is posted directly as a form with postFlag=1, without an ident step first.
  ASSERT_EQ(browser.postForm("/?mod=login&uid=AbCd1234", "postFlag=1&id_login=P0001&kvalid=ABC123").status, 200);
  ASSERT_EQ(browser.get("/?mod=exam&mpel=MTK&uid=u1").status, 200);  // the ticket
  PageReply started = parsePageReply(browser.get("/?mod=exam&mpel=MTK&uid=u2").body);
  ASSERT_FALSE(started.script.empty());
  ASSERT_EQ(started.script.back(), "jtwKickStart();") << "the exam runs";
  writeFile(cacheFile("pola.png"), "");  // an empty cache file is fetched again and replaced

  const std::string pola = mediaBytes("mtk2024", "pola.png");
  const std::string grafik = mediaBytes("mtk2024", "grafik.png");
  expectMedia(browser.get("/resource/q2/x0/gambar/pola.png"), pola);
  expectMedia(browser.get("/resource/q6/x3/gambar/grafik.png"), grafik);
  auto fetched = mediaRequests();
  ASSERT_EQ(fetched.size(), 2u);
  // The path q2/x0/gambar/pola.png maps to the folder mtk2024 from the question set, and the file
  // name is passed on unchanged.
  EXPECT_EQ(fetched[0].at("target").as_string(), "/?mod=resource&fdx=mtk2024&mdx=pola.png");
  EXPECT_EQ(fetched[0].at("userAgent").as_string(), "Ovela/4.0 (Multiplatform) Ruv/20200101 Quill/1.0");
  EXPECT_EQ(fetched[1].at("target").as_string(), "/?mod=resource&fdx=mtk2024&mdx=grafik.png");
  EXPECT_EQ(readFile(cacheFile("pola.png")), pola);
  EXPECT_EQ(readFile(cacheFile("grafik.png")), grafik);

  // With the simulator stopped, the same replies can only come from the cache files written above.
  sim->stop();
  expectMedia(browser.get("/resource/q2/x0/gambar/pola.png"), pola);
  expectMedia(browser.get("/resource/q6/x3/gambar/grafik.png"), grafik);

  // The practice's own pola.png (another bank) is the same cache file.
  std::string practice = storeSession(110, subjectText("practice.json"));
  expectMedia(get(practice, "/resource/q2/x0/gambar/pola.png"), pola);
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(root.webRoot() + "/tmp/jtcache")) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"grafik.png", "pola.png"})) << "nothing else in the cache folder";
}

TEST_F(MediaRelay, APathOutsideTheQuestionSetIsNotFound) {
  std::string id = storeSession(120, subjectText("subjects/MTK.json"));
  // The targets are a wrong x index, a wrong media kind, an upper-case Q, a path too short, and a
  // ".." name. All get 404 with no fetch.
  for (const char* target : {"/resource/q2/x1/gambar/pola.png", "/resource/q2/x0/audio/pola.png",
                             "/resource/Q2/x0/gambar/pola.png", "/resource/pola.png",
                             "/resource/q2/x0/gambar/.."}) {
    SCOPED_TRACE(target);
    HttpResult r = get(id, target);
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.body, "");
  }
  EXPECT_TRUE(mediaRequests().empty());
}

TEST_F(MediaRelay, AFailingServerGivesAnInternalErrorAndNothingIsCached) {
  std::string id = storeSession(120, subjectText("subjects/MTK.json"));
  // A 503 status and a dropped connection both give 500 with an empty body.
  for (const char* fault : {"mod=C8&kind=status&code=503", "mod=C8&kind=drop"}) {
    SCOPED_TRACE(fault);
    ASSERT_TRUE(sim->addFault(fault));
    HttpResult r = get(id, "/resource/q2/x0/gambar/pola.png");
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, "");
  }
  // A path the question set names but the bank lacks: the server's 404 is a failed fetch.
  HttpResult missing = get(id, "/resource/q2/x0/gambar/gone.png");
  EXPECT_EQ(missing.status, 500);
  EXPECT_TRUE(fs::is_empty(root.webRoot() + "/tmp/jtcache"));
  // The three fetches are the two faulted ones and gone.png, and the cache folder stays empty.
  EXPECT_EQ(mediaRequests().size(), 3u);
}

TEST_F(MediaRelay, TheLunmarPlatformAsksForTheResourcesPath) {
  // The platform name is compared case-sensitively: only "lunmar" uses the
  // /resources/<folder>/<name> form, while "Lunmar" gets the query form.
  const std::pair<const char*, const char*> cases[] = {
      {"lunmar", "/resources/mtk2024/pola.png"},
      {"Lunmar", "/?mod=resource&fdx=mtk2024&mdx=pola.png"},
  };
  for (const auto& [platform, target] : cases) {
    SCOPED_TRACE(platform);
    root.writeIdentCache("TUK", kSiteKey, sim->hostPort(), platform);
    // Removing the cache file forces a fetch. Resetting the simulator makes mediaRequests() see
    // only this case's fetch.
    fs::remove(cacheFile("pola.png"));
    ASSERT_TRUE(httpRequest(sim->port(), "POST", "/_sim/reset").status == 200);
    expectMedia(get(storeSession(120, subjectText("subjects/MTK.json")), "/resource/q2/x0/gambar/pola.png"),
                mediaBytes("mtk2024", "pola.png"));
    auto fetched = mediaRequests();
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_EQ(fetched[0].at("target").as_string(), target);
  }
}

TEST_F(MediaRelay, ProxyHeadersGiveTheNewSessionItsAddress) {
  struct Case {
    std::map<std::string, std::string> headers;
    const char* address;
  };
  const Case cases[] = {
      {{{"X-Real-IP", "10.0.0.7, 10.0.0.1"}}, "10.0.0.7"},
      {{{"X-Real-IP", "10.0.0.300"}, {"X-Forwarded-For", "10.0.0.9"}}, "10.0.0.9"},
      {{{"X-Forwarded-For", "fe80::1"}}, "fe80::1"},
      {{{"X-Real-IP", "10.0.0.300"}, {"X-Forwarded-For", "1.2.3"}}, "1.2.3"},
      {{{"X-Real-IP", "10.0.0.300"}}, "127.0.0.1"},
      {{}, "127.0.0.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    // All session files are removed first, so the one left afterwards is the session this request
    // created.
    for (const std::string& id : root.sessionIds()) fs::remove(root.sessionPath(id));
    HttpResult r = get("", "/resource/q2/x0/gambar/pola.png", c.headers);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "");
    EXPECT_EQ(r.headers.count("set-cookie"), 0u) << "the relay never sets the cookie";
    ASSERT_EQ(root.sessionIds().size(), 1u);
    auto session = root.readSession(root.sessionIds()[0]);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->at("ip_addr").as_string(), c.address);
  }
}

// A bank whose pola.png is large enough that writing it takes a while.
class MediaRelayLargeFile : public MediaRelay {
 protected:
  // This replaces MediaRelay::SetUp. It copies the bank to a temporary folder, overwrites pola.png
  // with 24 << 20 = 25,165,824 patterned bytes, and starts the simulator on that copy.
  void SetUp() override {
    fs::copy(kBank, bank, fs::copy_options::recursive);
    large.resize(24u << 20);
    // The bytes vary along the file, so a truncated or shifted copy would not compare equal to
    // large.
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>((i * 7919) >> 3);
    writeFile(bank + "/media/mtk2024/pola.png", large);
    start(std::make_unique<SitesimServer>(std::vector<std::string>{"--bank", bank}), "dorvik");
  }
  // bankFolder is declared before bank, so it is constructed first and bank can be initialised
  // from its path.
  testsupport::TempFolder bankFolder;
  std::string bank = bankFolder.path();
  std::string large;
};

TEST_F(MediaRelayLargeFile, ParallelFirstRequestsBothGetTheWholeFileAndTheCacheEndsWhole) {
  std::string id = storeSession(120, subjectText("subjects/MTK.json"));
  // Every fetch waits at the server, so the two first requests both fetch and both write the
  // cache, and so do later requests that find no cache file yet.
  ASSERT_TRUE(sim->addFault("mod=C8&kind=delay&ms=300&count=0"));
  const std::string target = "/resource/q2/x0/gambar/pola.png";
  auto first = std::async(std::launch::async, [&] { return get(id, target); });
  auto second = std::async(std::launch::async, [&] { return get(id, target); });
  // Meanwhile later requests keep asking while the cache file is being written: each gets the
  // whole file, from the server or from the cache, never a part of it.
  std::atomic<bool> done{false};
  std::atomic<int> later{0};
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  // Four readers start 0, 60, 120 and 180 ms apart and keep requesting until done is set. They
  // count every reply and each one that is not a full 200 copy.
  for (int i = 0; i < 4; ++i) {
    readers.emplace_back([&, i] {
      std::this_thread::sleep_for(std::chrono::milliseconds(60 * i));
      while (!done) {
        HttpResult r = get(id, target);
        ++later;
        if (r.status != 200 || r.body != large) ++wrong;
      }
    });
  }
  HttpResult a = first.get();
  HttpResult b = second.get();
  // The readers keep running for 600 ms after both first replies, so their requests overlap the
  // cache writes and the reads from the finished cache.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  done = true;
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(b.status, 200);
  // The comparison uses EXPECT_TRUE instead of EXPECT_EQ, so a failure prints only the size
  // instead of 24 MiB of bytes.
  EXPECT_TRUE(a.body == large) << a.body.size() << " bytes";
  EXPECT_TRUE(b.body == large) << b.body.size() << " bytes";
  EXPECT_EQ(wrong.load(), 0) << "of " << later.load() << " later requests";
  // At least the two first requests fetched; readers that found no cache file yet may add more.
  EXPECT_GE(mediaRequests().size(), 2u);
  EXPECT_TRUE(readFile(cacheFile("pola.png")) == large);
  std::size_t entries = 0;
  // Exactly one entry means only pola.png remains and no temporary file was left behind.
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(root.webRoot() + "/tmp/jtcache")) ++entries;
  EXPECT_EQ(entries, 1u) << "no temporary file stays behind";
}
