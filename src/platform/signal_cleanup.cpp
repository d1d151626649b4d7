// The removal on a fatal signal: the path kept where a handler can reach it, unlink, re-raise.
#include "platform/signal_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace bw::platform {

namespace {

constexpr int kEnding[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
                           SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU,   SIGXFSZ,
                           SIGVTALRM, SIGPROF, SIGPOLL, SIGSYS, SIGPWR, SIGSTKFLT};
constexpr size_t kCount = std::size(kEnding);

char gPath[4096];
bool gInstalled[kCount];
struct sigaction gPrevious[kCount];

void OnFatal(int signal) {
  if (gPath[0] != '\0') unlink(gPath);
  // SA_RESETHAND has put the default action back; raised again, it ends the process.
  raise(signal);
}

}  // namespace

RemovedOnFatalSignal::RemovedOnFatalSignal(const std::string& path, std::initializer_list<int> handledElsewhere) {
  std::memset(gPath, 0, sizeof gPath);
  if (path.size() < sizeof gPath) std::memcpy(gPath, path.data(), path.size());
  struct sigaction sa {};
  sa.sa_handler = OnFatal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND | SA_RESTART;
  for (size_t i = 0; i < kCount; ++i) {
    gInstalled[i] = false;
    if (std::find(handledElsewhere.begin(), handledElsewhere.end(), kEnding[i]) != handledElsewhere.end()) continue;
    // A signal the caller ignores stays ignored.
    struct sigaction now {};
    sigaction(kEnding[i], nullptr, &now);
    if (now.sa_handler == SIG_IGN) continue;
    gInstalled[i] = sigaction(kEnding[i], &sa, &gPrevious[i]) == 0;
  }
}

RemovedOnFatalSignal::~RemovedOnFatalSignal() {
  for (size_t i = 0; i < kCount; ++i)
    if (gInstalled[i]) sigaction(kEnding[i], &gPrevious[i], nullptr);
  gPath[0] = '\0';
}

}  // namespace bw::platform
