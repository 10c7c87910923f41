// Parsing a session's JSON document on its first use.
#include "webexec/shared/session_document.h"

#include "common/encode.h"
#include "webexec/shared/json_text.h"

namespace webexec {

// Setting a value drops the stored form, so storedEscaped() gives none and the document is written
// as its own JSON text.
SessionDocument& SessionDocument::operator=(std::optional<boost::json::value> value) {
  m_value = std::move(value);
  m_pending = false;
  m_source.reset();
  m_escaped = {};
  return *this;
}

void SessionDocument::keepStored(std::shared_ptr<const std::string> source, std::string_view escaped,
                                 boost::json::storage_ptr storage) {
  m_value.reset();
  m_source = std::move(source);
  m_escaped = escaped;
  m_storage = std::move(storage);
  // An empty stored string is never parsed: the document then reads as none.
  m_pending = !escaped.empty();
}

const std::optional<boost::json::value>& SessionDocument::get() const {
  if (m_pending) {
    m_pending = false;
    // The first get() resolves the escapes and parses the result into the store's memory; text
    // that does not parse leaves none.
    m_value = common::getSafeJSON(unescapeJsonString(m_escaped), m_storage);
  }
  return m_value;
}

std::optional<boost::json::value>& SessionDocument::edit() {
  get();
  // Parses first, so the caller edits the loaded value; dropping the source makes storedEscaped()
  // none from here on.
  m_source.reset();
  m_escaped = {};
  return m_value;
}

std::optional<std::string_view> SessionDocument::storedEscaped() const {
  if (!m_source) return std::nullopt;
  return m_escaped;
}

}  // namespace webexec
