// Query decoding on Boost.URL.
#include "tools/sitesim/query.h"

#include <boost/url/params_view.hpp>

namespace sitesim {

std::optional<Fields> parseQuery(std::string_view text) {
  Fields fields;
  if (text.empty()) return fields;
  try {
    // The one-argument view decodes "+" as a blank, as form bodies and getSafeURI mean it.
    boost::urls::params_view params(text);
    for (auto p : params) fields.emplace_back(p.key, p.value);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return fields;
}

std::optional<std::string> field(const Fields& fields, std::string_view name) {
  for (const auto& [key, value] : fields) {
    if (key == name) return value;
  }
  return std::nullopt;
}

}  // namespace sitesim
