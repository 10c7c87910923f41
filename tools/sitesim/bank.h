// The sample bank that the simulator serves: the site, its participants, one question set per
// subject and the media files, loaded from a folder of JSON files (format in bank/README.md).
#pragma once

#include <boost/json/object.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sitesim {

struct Site {
  std::string name;      // nama_tuk
  std::string key;       // tuk_key: the site key of the auto-resume proof
  std::string platform;  // cli_platform
};

// An exam the server holds auto-saved for a participant: which subject, under which ticket,
// the head values and the chosen option key per question key.
struct Autosave {
  std::string subject;
  std::string ticket;
  std::int64_t waktu = 0;
  std::int64_t hop = 0;
  std::map<std::string, std::string> answers;  // question key -> option key
};

struct Participant {
  std::string login;
  std::string code;  // validation code
  std::string name;
  std::int64_t centre = 0;  // id_pusat
  std::int64_t id = 0;      // id_peserta
  std::vector<std::string> subjects;
  std::string status;  // "" or a login refusal word such as "unfin"
  std::optional<Autosave> autosave;
};

struct Subject {
  std::string id;
  std::string name;  // prefix.nama_mpel, or the id when the set has none
  // The question set; none when the file does not parse (the server then says "corpbank").
  std::optional<boost::json::object> questionSet;
};

struct Bank {
  std::filesystem::path root;
  Site site;
  std::vector<Participant> participants;
  std::map<std::string, Subject> subjects;

  const Participant* findParticipant(const std::string& login) const;
  const Subject* findSubject(const std::string& id) const;
  // The media file `name` of bank folder `folder`, or none when either is not one plain name
  // or no such file exists.
  std::optional<std::filesystem::path> mediaFile(const std::string& folder, const std::string& name) const;
};

// Loads the bank under `dir`; false with a readable `error` when a file is missing or malformed.
// A subject file that does not parse is kept as a subject without question set.
bool loadBank(const std::filesystem::path& dir, Bank& bank, std::string& error);

}  // namespace sitesim
