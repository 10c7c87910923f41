// Parsing of the simulator's switches.
#include "tools/sitesim/options.h"

#include <charconv>
#include <string_view>

namespace sitesim {

const char* const kUsage =
    "usage: sitesim --port N [--bind ADDRESS] [--bank DIR] [--platform WORD] [--site-name TEXT]\n"
    "               [--site-key TEXT] [--fault QUERY]... [--log]\n"
    "  --port N         port to listen on; 0 picks a free one (the real one is printed)\n"
    "  --bind ADDRESS   address to listen on (default 127.0.0.1)\n"
    "  --bank DIR       sample bank folder (default: the one the build lays out)\n"
    "  --platform WORD  client platform word sent with the site configuration (lunmar, ...)\n"
    "  --site-name TEXT, --site-key TEXT   override the bank's site name and key\n"
    "  --fault QUERY    queue a fault as POST /_sim/fault does, e.g. mod=C5&kind=word&word=wait\n"
    "  --log            print one line per request on standard error\n";

// Works on a local Options and assigns it only at the end, so `options` keeps its old value on any
// error. Switches may repeat: the last value wins, except --fault, which collects every value.
bool parseOptions(int argc, const char* const argv[], Options& options, std::string& error) {
  Options parsed;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Consumes the next argument whatever it looks like, so "--bind --log" takes "--log" as the
    // address and leaves --log unset.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = std::string(arg) + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string text;
    if (arg == "--help" || arg == "-h") {
      parsed.help = true;
    } else if (arg == "--log") {
      parsed.log = true;
    } else if (arg == "--port") {
      if (!value(text)) return false;
      int port = -1;
      // from_chars takes no sign or blanks: "+80" and "80 " fail, while "-1" parses and is caught
      // by the range check.
      auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
      if (ec != std::errc() || ptr != text.data() + text.size() || port < 0 || port > 65535) {
        error = "--port needs a number 0..65535";
        return false;
      }
      parsed.port = port;
    } else if (arg == "--bind") {
      if (!value(parsed.bind)) return false;
    } else if (arg == "--bank") {
      if (!value(parsed.bank)) return false;
    } else if (arg == "--platform") {
      if (!value(text)) return false;
      parsed.platform = text;
    } else if (arg == "--site-name") {
      if (!value(text)) return false;
      parsed.siteName = text;
    } else if (arg == "--site-key") {
      if (!value(text)) return false;
      parsed.siteKey = text;
    } else if (arg == "--fault") {
      if (!value(text)) return false;
      parsed.faults.push_back(text);
    } else {
      error = "unknown argument " + std::string(arg);
      return false;
    }
  }
  // --help lifts the --port requirement, but an unknown switch or a bad value anywhere on the line
  // still fails before help is shown.
  if (!parsed.help && parsed.port < 0) {
    error = "--port is required";
    return false;
  }
  options = std::move(parsed);
  return true;
}

}  // namespace sitesim
