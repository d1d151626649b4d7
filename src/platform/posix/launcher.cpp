// Starting a program with posix_spawn and waiting for it.
#include "platform/posix/launcher.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>

extern char** environ;

namespace bw::platform::posix {

namespace {

// Ignores Ctrl-C and Ctrl-\ while it lives, as system() does, and puts the old actions back.
class IgnoreInterrupts {
 public:
  IgnoreInterrupts() {
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &oldInt_);
    sigaction(SIGQUIT, &ignore, &oldQuit_);
  }
  ~IgnoreInterrupts() {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGQUIT, &oldQuit_, nullptr);
  }
  IgnoreInterrupts(const IgnoreInterrupts&) = delete;
  IgnoreInterrupts& operator=(const IgnoreInterrupts&) = delete;

 private:
  struct sigaction oldInt_{};
  struct sigaction oldQuit_{};
};

// An ignored signal stays ignored across exec, so without these attributes the child would inherit
// the SIG_IGN that IgnoreInterrupts sets before the spawn, and Ctrl-C would stop neither program.
class SpawnAttributes {
 public:
  SpawnAttributes() {
    posix_spawnattr_init(&attr_);
    // The child starts with the default action for what the program ignores, and nothing blocked.
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGTSTP}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigdefault(&attr_, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr_, &none);
    // The signal set and the mask take effect only when their flags are raised here.
    posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attr_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  const posix_spawnattr_t* Get() const { return &attr_; }

 private:
  posix_spawnattr_t attr_;
};

}  // namespace

int SpawnLauncher::Run(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // The vector borrows the strings' own buffers, which outlive the call; the null pointer pushed
  // last marks its end.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  SpawnAttributes attributes;

  int status = -1;
  {
    // This block ends the ignoring before afterChild runs, while beforeChild already runs under
    // it.
    IgnoreInterrupts ignore;
    if (beforeChild) beforeChild();
    pid_t pid = 0;
    const bool searchPath = program.find('/') == std::string::npos;
    const int rc = searchPath ? posix_spawnp(&pid, program.c_str(), nullptr, attributes.Get(), argv.data(), environ)
                              : posix_spawn(&pid, program.c_str(), nullptr, attributes.Get(), argv.data(), environ);
    if (rc == 0) {
      int raw = 0;
      pid_t done;
      // A signal handled meanwhile can interrupt the wait; trying again keeps the child from being
      // left unreaped.
      while ((done = waitpid(pid, &raw, 0)) < 0 && errno == EINTR) {
      }
      // An exit code passes through as it is, while death by a signal becomes 128 plus its number:
      // exit 3 gives 3, SIGKILL (9) gives 137.
      if (done == pid) status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }
  }
  // Runs after a failed start too, so that what beforeChild handed over is taken back.
  if (afterChild) afterChild();
  return status;
}

}  // namespace bw::platform::posix
