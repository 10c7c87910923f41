// Network namespaces through ip(8), entered with setns.
#include "tests/support/network_namespace.h"

#include "tests/support/process.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <thread>

#include "platform/unique_fd.h"

namespace testsupport {
namespace {

// An absolute path runs ip from /bin whatever PATH holds.
const char* const kIp = "/bin/ip";

}  // namespace

// The process id in the name keeps test processes running in parallel from sharing one namespace.
NetworkNamespace::NetworkNamespace(const std::string& prefix) : m_name(prefix + "-" + std::to_string(::getpid())) {
  if (::geteuid() != 0) {
    m_problem = "needs root to make a network namespace";
    return;
  }
  // Only when this succeeds does the destructor have a name to delete.
  ProcessResult added = runProgram({kIp, "netns", "add", m_name});
  if (added.exitCode != 0) {
    m_problem = "network namespaces are not permitted here: " + added.out;
    return;
  }
  // Set as soon as the name exists, so the destructor removes it even when the loopback step below
  // fails.
  m_added = true;
  ProcessResult up = runProgram({kIp, "-n", m_name, "link", "set", "lo", "up"});
  if (up.exitCode != 0) m_problem = "the namespace's loopback does not come up: " + up.out;
  m_made = up.exitCode == 0;
}

NetworkNamespace::~NetworkNamespace() {
  // Deleting the name also ends the namespace once its last process has gone.
  if (m_added) runProgram({kIp, "netns", "del", m_name});
}

// The body runs on a new thread because setns changes only the calling thread's namespace; the
// caller stays where it was. The join keeps the references captured by `body` valid throughout.
bool NetworkNamespace::run(const std::function<void()>& body) {
  if (!m_made) return false;
  bool entered = false;
  std::thread thread([&] {
    const int fd = ::open(("/run/netns/" + m_name).c_str(), O_RDONLY | O_CLOEXEC);
    entered = fd >= 0 && ::setns(fd, CLONE_NEWNET) == 0;
    // The namespace stays entered after its file is closed; O_CLOEXEC keeps the file from passing
    // to started processes.
    if (fd >= 0) ::close(fd);
    if (!entered) return;
    try {
      body();
    } catch (const std::exception& error) {
      // An exception would end the whole process on this thread and leave the namespace behind.
      m_problem = std::string("the code run in the namespace threw: ") + error.what();
      // Cleared so that run() returns false while problem() tells what was thrown.
      entered = false;
    }
  });
  thread.join();
  return entered;
}

std::string enterOwnNetwork() {
  // The current namespace is opened first so that the thread can return to it if the loopback does
  // not come up.
  platform::UniqueFd before(::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC));
  if (!before.valid()) return std::string("this thread's network namespace cannot be opened: ") + std::strerror(errno);
  if (::unshare(CLONE_NEWNET) != 0) return std::string("no network namespace of its own: ") + std::strerror(errno);
  platform::UniqueFd socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  ifreq loopback{};
  std::strncpy(loopback.ifr_name, "lo", IFNAMSIZ - 1);
  // The current flags are read first so that setting them adds IFF_UP without clearing the others.
  bool up = socket.valid() && ::ioctl(socket.get(), SIOCGIFFLAGS, &loopback) == 0;
  if (up) {
    loopback.ifr_flags = static_cast<short>(loopback.ifr_flags | IFF_UP);
    up = ::ioctl(socket.get(), SIOCSIFFLAGS, &loopback) == 0;
  }
  if (up) return {};
  // The reason is taken from errno before setns, which could change errno.
  const std::string why = std::string("the new namespace's loopback does not come up: ") + std::strerror(errno);
  // Back to the namespace the thread came from: one without a loopback serves no test.
  if (::setns(before.get(), CLONE_NEWNET) != 0) std::abort();
  return why;
}

}  // namespace testsupport
