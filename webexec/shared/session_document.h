// A JSON document held in the session (the question set, the subject list): kept as the text it
// was stored as until a step uses it, so that a step that never looks at it neither parses it
// nor re-encodes it, and writes it back byte for byte.
#pragma once

#include <boost/json/storage_ptr.hpp>
#include <boost/json/value.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace webexec {

class SessionDocument {
 public:
  SessionDocument() = default;
  SessionDocument(std::optional<boost::json::value> value) : m_value(std::move(value)) {}  // NOLINT: set as a value
  SessionDocument& operator=(std::optional<boost::json::value> value);

  // The document as loaded (parsed at the first use; none when its text does not parse) or as set.
  const std::optional<boost::json::value>& get() const;
  // The document to change: from here on it is written as its own JSON text.
  std::optional<boost::json::value>& edit();
  void reset() { *this = std::nullopt; }

  // Keeps the stored form: `escaped` is the member's JSON string content as it stands in the
  // session's text (escapes not resolved), which `source` holds. Parsing uses `storage`.
  void keepStored(std::shared_ptr<const std::string> source, std::string_view escaped,
                  boost::json::storage_ptr storage);
  // The stored form while the document has not been changed since it was loaded.
  std::optional<std::string_view> storedEscaped() const;
  // Whether the stored text has been parsed (for tests and measurements).
  bool parsed() const { return !m_pending; }

 private:
  mutable std::optional<boost::json::value> m_value;
  mutable bool m_pending = false;  // the stored text is not parsed yet
  std::shared_ptr<const std::string> m_source;  // set while the stored form is what gets written
  std::string_view m_escaped;
  boost::json::storage_ptr m_storage;
};

}  // namespace webexec
