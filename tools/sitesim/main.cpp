// sitesim: the site exam server simulator (see simulator.h for what it answers).
#include "tools/sitesim/options.h"
#include "tools/sitesim/server.h"

#include <iostream>

// Exits with 2 for a bad switch, an unreadable bank or a bad --fault, with 1 when something throws
// (runServer throws when it cannot listen) and with 0 only after --help, since runServer serves
// until the process ends.
int main(int argc, char* argv[]) {
  sitesim::Options options;
  std::string error;
  if (!sitesim::parseOptions(argc, argv, options, error)) {
    std::cerr << "sitesim: " << error << "\n" << sitesim::kUsage;
    return 2;
  }
  if (options.help) {
    std::cout << sitesim::kUsage;
    return 0;
  }
  try {
    sitesim::Bank bank;
    // An empty --bank falls back to the SITESIM_DEFAULT_BANK path.
    if (!sitesim::loadBank(options.bank.empty() ? SITESIM_DEFAULT_BANK : options.bank, bank, error)) {
      std::cerr << "sitesim: " << error << "\n";
      return 2;
    }
    // Overrides are applied after loading, so a switch always wins over the bank's site values.
    if (options.platform) bank.site.platform = *options.platform;
    if (options.siteName) bank.site.name = *options.siteName;
    if (options.siteKey) bank.site.key = *options.siteKey;
    sitesim::Simulator simulator(std::move(bank));
    // Faults are queued in command-line order before any connection is served, so the first
    // request already sees them.
    for (const auto& text : options.faults) {
      sitesim::Fault fault;
      if (!sitesim::parseFault(text, fault, error)) {
        std::cerr << "sitesim: --fault " << text << ": " << error << "\n";
        return 2;
      }
      simulator.addFault(fault);
    }
    // The log callback runs inside the simulator's handling, so each request gives one whole line,
    // flushed at once by endl.
    if (options.log) simulator.setLog([](const std::string& line) { std::cerr << line << std::endl; });
    sitesim::runServer(simulator, options.bind, static_cast<unsigned short>(options.port),
                       [](const std::string& address, unsigned short port) {
                         std::cout << "listening on " << address << ":" << port << std::endl;
                       });
  } catch (const std::exception& e) {
    std::cerr << "sitesim: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
