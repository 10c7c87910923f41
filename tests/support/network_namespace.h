// A network namespace of the test's own with only its loopback, for tests that change the firewall
// or use whole address ranges: code run through run(), and every process it starts, lives there.
#pragma once

#include <functional>
#include <string>

namespace testsupport {

class NetworkNamespace {
 public:
  // Makes the namespace "<prefix>-<process id>" with its loopback up (ip netns add). made() is
  // false, and problem() says why, where that is not permitted (not root, no namespaces).
  explicit NetworkNamespace(const std::string& prefix);
  ~NetworkNamespace();
  NetworkNamespace(const NetworkNamespace&) = delete;
  NetworkNamespace& operator=(const NetworkNamespace&) = delete;

  bool made() const { return m_made; }
  const std::string& problem() const { return m_problem; }
  const std::string& name() const { return m_name; }

  // Runs `body` on a thread that has entered the namespace and waits for it; threads and
  // processes that `body` starts are in the namespace too. False, and problem() says why, when it
  // could not be entered or `body` threw.
  bool run(const std::function<void()>& body);

 private:
  std::string m_name;
  std::string m_problem;
  bool m_added = false;  // the name exists
  bool m_made = false;   // and its loopback is up
};

// Moves the calling thread, and the threads and processes it starts from now on, into a new
// network namespace with only its loopback, up: a test that needs a fixed port (the discovery
// port) then shares it with no other test. Empty when done, else why not (not root, no namespaces);
// the thread then stays where it was. The namespace ends with the last thread or process in it.
std::string enterOwnNetwork();

}  // namespace testsupport
