// The console's requests to the site exam server: the site configuration fetch, the auto-save of
// an idle exam and the resend of a kept result post. Each names the server explicitly.
#pragma once

#include <string>

#include "common/unsent_results.h"

namespace console {

// GET "?mod=ident&uid=" + uid. True only for HTTP status 200, with the body in `reply`.
bool requestIdent(const std::string& hostPort, const std::string& uid, std::string& reply);

// POST of the key-form save payload of one ticket (the auto-save), token SHA-1(uid tiket payload).
bool postAutoSave(const std::string& hostPort, const std::string& tiket, const std::string& payload,
                  const std::string& uid, std::string& reply);

// POST of a kept final result again, token SHA-1(uid tiket payload res).
bool postKeptResult(const std::string& hostPort, const common::UnsentResult& result, const std::string& uid,
                    std::string& reply);

}  // namespace console
