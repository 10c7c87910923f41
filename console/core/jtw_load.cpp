// The console's save payload builder: the key form of the shared payload, its head values read
// as text by getJTWHeadStr.
#include <exception>

#include <boost/json/serialize.hpp>

#include "common/encode.h"
#include "common/questionset.h"
#include "common/questionset_read.h"
#include "console/core/jtw_mod.h"

namespace console {

std::string TjtwMod::getJTWHeadStr(const boost::json::value& soal, const std::string& name) {
  try {
    const boost::json::value& value = common::questionset::member(common::questionset::section(soal, "prefix"), name);
    if (value.is_string()) return std::string(value.as_string());
    return boost::json::serialize(value);
  } catch (const std::exception& error) {
    doLog(QString("getJTWHeadStr Exception: ") + error.what());
    return {};
  }
}

std::string TjtwMod::getJTWLoad(const std::string& soalText, PayloadForm form) {
  std::optional<boost::json::value> soal = common::getSafeJSON(soalText);
  if (!soal) return {};  // the upload still goes out, with an empty payload
  const bool idForm = form == PayloadForm::OptionId;
  return common::ssdGetLoad(*soal, idForm, [this](const boost::json::value& set, std::string_view name) {
    return getJTWHeadStr(set, std::string(name));
  });
}

}  // namespace console
