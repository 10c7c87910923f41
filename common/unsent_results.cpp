// The unsent-result files: a sealed JSON object each, named by time and a random suffix.
#include "common/unsent_results.h"

#include "common/encode.h"
#include "common/envelope.h"
#include "common/file.h"
#include "common/log.h"
#include "common/random.h"

#include <boost/json.hpp>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace common {

std::string unsentResultFolder(const std::string& webRoot) { return webRoot + "/tmp/jtunsent"; }

bool keepUnsentResult(const std::string& webRoot, const std::string& sessionKey, const UnsentResult& result) {
  try {
    boost::json::object object = {{"idx", result.idPusat},     {"param", result.tiket},
                                  {"load", result.payload},    {"res", result.res},
                                  {"id_login", result.idLogin}, {"time", result.finishedAt}};
    std::string sealed;
    if (!common::getStrTranscode(boost::json::serialize(object), sessionKey, true, sealed)) {
      throw std::runtime_error("envelope not made");
    }
    const std::string folder = unsentResultFolder(webRoot);
    std::filesystem::create_directories(folder);
    const std::string name = std::to_string(result.finishedAt) + "-" + std::to_string(::getpid()) + "-" +
                             common::getRandomStr(8) + ".res";
    writeFileWhole(folder + "/" + name, sealed);
    common::doLog("keepUnsentResult kept " + name + " for " + result.idLogin);
    return true;
  } catch (const std::exception& error) {
    common::doLog(std::string("keepUnsentResult Exception: ") + error.what());
    return false;
  }
}

bool readUnsentResult(const std::string& text, const std::string& sessionKey, UnsentResult& result) {
  std::string plain;
  if (!common::getStrTranscode(text, sessionKey, false, plain)) return false;
  std::optional<boost::json::value> parsed = common::getSafeJSON(plain);
  if (!parsed || !parsed->is_object()) return false;
  try {
    const boost::json::object& object = parsed->as_object();
    UnsentResult read;
    read.idPusat = object.at("idx").to_number<std::int32_t>();
    read.tiket = boost::json::value_to<std::string>(object.at("param"));
    read.payload = boost::json::value_to<std::string>(object.at("load"));
    read.res = boost::json::value_to<std::string>(object.at("res"));
    read.idLogin = boost::json::value_to<std::string>(object.at("id_login"));
    read.finishedAt = object.at("time").to_number<std::int64_t>();
    result = std::move(read);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace common
