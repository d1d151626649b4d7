// Finding and loading the MIDI module.
#include "midi/backend.h"

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <condition_variable>
#include <exception>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "midi/backend_abi.h"
#include "midi/interrupt.h"
#include "midi/midi_errors.h"
#include "platform/text.h"

namespace bw::midi {

namespace {

std::string ProgramDirectory() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  const std::string exe(path, static_cast<size_t>(length));
  return exe.substr(0, exe.rfind('/'));
}

// Where the module may be, in order. The build tree is tried only by a program inside it, so an
// installed program never loads code from a folder outside its installation.
std::vector<std::string> Candidates() {
  const std::string dir = ProgramDirectory();
  std::vector<std::string> paths;
  if (dir.empty()) return paths;
  paths.push_back(dir + "/" BANKWRIGHT_MIDI_MODULE_RELATIVE "/" + kMidiModuleName);
  paths.push_back(dir + "/" + kMidiModuleName);
  const std::string build = BANKWRIGHT_MIDI_BUILD_DIR;
  if (dir == build || dir.starts_with(build + "/")) paths.push_back(build + "/" + kMidiModuleName);
  return paths;
}

// What a callback of the program met, kept until the module's call has returned: nothing may
// be thrown through the module's frames.
struct CallbackContext {
  std::exception_ptr error;
  template <typename Work>
  void Guard(Work work) noexcept {
    if (error) return;
    try {
      work();
    } catch (...) {
      error = std::current_exception();
    }
  }
  void Rethrow() const {
    if (error) std::rethrow_exception(error);
  }
};

[[noreturn]] void Throw(const BwMidiError& error) {
  const std::string text(error.text, strnlen(error.text, sizeof error.text));
  if (error.failure == kBwMidiStalled) throw MidiStalled(text);
  if (error.failure == kBwMidiLost) throw MidiLost(text);
  throw MidiUnavailable(text);
}

class ModuleOutput : public RawMidiOutput {
 public:
  ModuleOutput(const BwMidiModule& module, void* handle) : module_(module), handle_(handle) {}
  ~ModuleOutput() override { module_.closeOutput(handle_); }
  bool Write(std::span<const uint8_t> bytes, const std::function<bool()>& stop) override {
    struct StopContext : CallbackContext {
      const std::function<bool()>* stop;
    } context;
    context.stop = &stop;
    const auto asked = [](void* c) -> int {
      auto* me = static_cast<StopContext*>(c);
      bool stopped = true;  // a stop test that fails ends the wait
      me->Guard([&] { stopped = *me->stop && (*me->stop)(); });
      return stopped ? 1 : 0;
    };
    BwMidiError error{};
    const int written = module_.write(handle_, bytes.data(), bytes.size(), asked, &context, &error);
    context.Rethrow();
    if (written < 0) Throw(error);
    return written > 0;
  }

 private:
  const BwMidiModule& module_;
  void* handle_;
};

class ModuleInput : public MidiInput {
 public:
  ModuleInput(const BwMidiModule& module, void* handle, std::string name)
      : module_(module), handle_(handle), name_(std::move(name)) {}
  ~ModuleInput() override { module_.closeInput(handle_); }
  const std::string& Name() const override { return name_; }
  int64_t NowMs() override { return platform::NowMs(); }
  std::vector<MidiPiece> Take(int waitMs) override {
    struct PieceContext : CallbackContext {
      std::vector<MidiPiece> pieces;
    } context;
    const auto piece = [](void* c, int64_t atMs, const uint8_t* bytes, size_t size) {
      auto* me = static_cast<PieceContext*>(c);
      me->Guard([&] { me->pieces.push_back({atMs, std::vector<uint8_t>(bytes, bytes + size)}); });
    };
    BwMidiError error{};
    const int rc = module_.take(handle_, waitMs, &context, piece, &error);
    context.Rethrow();
    if (rc != 0) Throw(error);
    return std::move(context.pieces);
  }
  int ReadyFd() const override { return module_.readyFd(handle_); }

 private:
  const BwMidiModule& module_;
  void* handle_;
  std::string name_;
};

// The MIDI system as the module's C table offers it.
class ModuleBackend : public MidiBackend {
 public:
  explicit ModuleBackend(const BwMidiModule& module) : module_(module) {}

  std::vector<MidiOutputEntry> FindOutputs(std::vector<std::string>* unavailable) override {
    struct Found : CallbackContext {
      std::vector<MidiOutputEntry> entries;
      std::vector<std::string> why;
    } found;
    const auto entry = [](void* c, const char* name, const char* port, int api, unsigned index) {
      auto* me = static_cast<Found*>(c);
      me->Guard([&] { me->entries.push_back({name, port, api, index}); });
    };
    const auto reason = [](void* c, const char* text) {
      auto* me = static_cast<Found*>(c);
      me->Guard([&] { me->why.emplace_back(text); });
    };
    BwMidiError error{};
    const int rc = module_.findOutputs(&found, entry, reason, &error);
    found.Rethrow();
    if (rc != 0) Throw(error);
    if (unavailable) unavailable->insert(unavailable->end(), found.why.begin(), found.why.end());
    return std::move(found.entries);
  }

  std::vector<MidiPort> ListInputs() override {
    struct Found : CallbackContext {
      std::vector<MidiPort> ports;
    } found;
    const auto port = [](void* c, int api, unsigned index, const char* name) {
      auto* me = static_cast<Found*>(c);
      me->Guard([&] { me->ports.push_back({api, index, 0, name, {}}); });
    };
    BwMidiError error{};
    const int rc = module_.listInputs(&found, port, &error);
    found.Rethrow();
    if (rc != 0) Throw(error);
    return std::move(found.ports);
  }

  std::unique_ptr<RawMidiOutput> OpenOutput(const MidiOutputEntry& entry, const std::string& clientName) override {
    BwMidiError error{};
    void* handle = module_.openOutput(entry.name.c_str(), entry.port.c_str(), entry.api, entry.index,
                                      clientName.c_str(), &error);
    if (handle == nullptr) Throw(error);
    return std::make_unique<ModuleOutput>(module_, handle);
  }

  std::unique_ptr<MidiInput> OpenInput(const MidiPort& port) override {
    BwMidiError error{};
    void* handle = module_.openInput(port.api, port.index, port.name.c_str(), &error);
    if (handle == nullptr) Throw(error);
    return std::make_unique<ModuleInput>(module_, handle, port.name);
  }

  std::unique_ptr<MidiInput> OpenOwnInput(const std::string& portName, const std::string& api) override {
    struct Named : CallbackContext {
      std::string name;
    } named;
    const auto name = [](void* c, const char* text) {
      auto* me = static_cast<Named*>(c);
      me->Guard([&] { me->name = text; });
    };
    BwMidiError error{};
    void* handle = module_.openOwnInput(portName.c_str(), api.c_str(), &named, name, &error);
    if (handle == nullptr) Throw(error);
    auto input = std::make_unique<ModuleInput>(module_, handle, std::move(named.name));
    named.Rethrow();
    return input;
  }

  std::string ApiWord(int api) override {
    struct Word : CallbackContext {
      std::string word;
    } word;
    module_.apiWord(api, &word, [](void* c, const char* text) {
      auto* me = static_cast<Word*>(c);
      me->Guard([&] { me->word = text; });
    });
    word.Rethrow();
    return std::move(word.word);
  }

 private:
  const BwMidiModule& module_;
};

}  // namespace

std::unique_ptr<MidiBackend> LoadMidiModule(const std::vector<std::string>& paths) {
  std::string why;
  for (const std::string& path : paths) {
    if (access(path.c_str(), F_OK) != 0) continue;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      why = dlerror();
      continue;
    }
    const auto entry = reinterpret_cast<BwMidiModuleEntry>(dlsym(module, kMidiModuleEntry));
    const BwMidiModule* table = entry != nullptr ? entry() : nullptr;
    if (table != nullptr && table->abi == kMidiModuleAbi) return std::make_unique<ModuleBackend>(*table);
    why = path + (table == nullptr ? " has no entry point" : " is of another version of the program");
  }
  throw MidiUnavailable("the MIDI module " + std::string(kMidiModuleName) + " cannot be loaded" +
                        (why.empty() ? " (not found beside the program)" : ": " + why));
}

namespace {

// How long listing or opening a port may take. A MIDI system answers in milliseconds; a JACK
// server that has stopped (frozen, or a machine under a debugger) never answers, and the MIDI
// libraries wait for it without a bound of their own.
constexpr int kAnswerBoundMs = 10000;

// Tests shorten the bound through BANKWRIGHT_MIDI_ANSWER_MS (100 to 10000 ms); it can only
// shorten it, and anything else there leaves it at 10 s.
int AnswerBoundMs() {
  static const int bound = [] {
    const char* text = std::getenv("BANKWRIGHT_MIDI_ANSWER_MS");
    if (text == nullptr) return kAnswerBoundMs;
    char* end = nullptr;
    const long ms = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && ms >= 100 && ms <= kAnswerBoundMs ? static_cast<int>(ms) : kAnswerBoundMs;
  }();
  return bound;
}

// "10 s", "0.5 s"
std::string SecondsText(int ms) {
  std::string text = std::to_string(ms / 1000);
  if (ms % 1000 != 0) {
    std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
    while (fraction.back() == '0') fraction.pop_back();
    text += "." + fraction;
  }
  return text + " s";
}

// Runs work on a thread of its own and waits for it up to the bound, or until Ctrl-C when that is
// being watched. A call that never comes back is left behind on its thread, which owns all it
// touches, so the program can go on and say why.
template <typename T, typename Work>
T AnswerWithin(const std::string& what, Work work) {
  struct State {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<T> value;
    std::exception_ptr error;
    bool finished = false;
  };
  auto state = std::make_shared<State>();
  // The module keeps the libraries' own messages off the screen by taking over std::cerr while
  // it calls them; a call left behind must not keep it, or the reason given here would vanish.
  std::streambuf* const errors = std::cerr.rdbuf();
  const auto giveUp = [errors](const std::string& why) {
    std::cerr.rdbuf(errors);
    throw MidiUnavailable(why);
  };
  // The thread, and every thread the MIDI libraries start from it, blocks the signals sent to
  // the process, so they reach the program's own threads: a read of libjack cut short by one
  // makes it drop its client as if the server had gone.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  for (int synchronous : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS}) sigdelset(&all, synchronous);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  std::thread worker;
  try {
    worker = std::thread([state, work = std::move(work)]() mutable {
      std::optional<T> value;
      std::exception_ptr error;
      try {
        value.emplace(work());
      } catch (...) {
        error = std::current_exception();
      }
      std::lock_guard lock(state->mutex);
      state->value = std::move(value);
      state->error = error;
      state->finished = true;
      state->done.notify_all();
    });
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    throw;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  worker.detach();
  const int boundMs = AnswerBoundMs();
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
  std::unique_lock lock(state->mutex);
  while (!state->finished) {
    if (InterruptGuard::Interrupted()) giveUp("stopped while " + what);
    if (std::chrono::steady_clock::now() >= until)
      giveUp("the MIDI system did not answer within " + SecondsText(boundMs) + " while " + what +
             " (is a JACK server stopped?)");
    state->done.wait_for(lock, std::chrono::milliseconds(20));
  }
  if (state->error) std::rethrow_exception(state->error);
  return std::move(*state->value);
}

// The module's backend with every call that talks to the MIDI system bounded.
class BoundedBackend : public MidiBackend {
 public:
  explicit BoundedBackend(std::unique_ptr<MidiBackend> inner) : inner_(std::move(inner)) {}
  std::vector<MidiOutputEntry> FindOutputs(std::vector<std::string>* unavailable) override {
    using Found = std::pair<std::vector<MidiOutputEntry>, std::vector<std::string>>;
    Found found = AnswerWithin<Found>("listing the MIDI outputs", [&inner = *inner_] {
      Found f;
      f.first = inner.FindOutputs(&f.second);
      return f;
    });
    if (unavailable) unavailable->insert(unavailable->end(), found.second.begin(), found.second.end());
    return std::move(found.first);
  }
  std::vector<MidiPort> ListInputs() override {
    return AnswerWithin<std::vector<MidiPort>>("listing the MIDI inputs", [&inner = *inner_] { return inner.ListInputs(); });
  }
  std::unique_ptr<RawMidiOutput> OpenOutput(const MidiOutputEntry& entry, const std::string& clientName) override {
    return AnswerWithin<std::unique_ptr<RawMidiOutput>>(
        "opening the MIDI output " + entry.name,
        [&inner = *inner_, entry, clientName] { return inner.OpenOutput(entry, clientName); });
  }
  std::unique_ptr<MidiInput> OpenInput(const MidiPort& port) override {
    return AnswerWithin<std::unique_ptr<MidiInput>>("opening the MIDI input " + port.name,
                                                    [&inner = *inner_, port] { return inner.OpenInput(port); });
  }
  std::unique_ptr<MidiInput> OpenOwnInput(const std::string& portName, const std::string& api) override {
    return AnswerWithin<std::unique_ptr<MidiInput>>(
        "opening a MIDI input", [&inner = *inner_, portName, api] { return inner.OpenOwnInput(portName, api); });
  }
  std::string ApiWord(int api) override { return inner_->ApiWord(api); }

 private:
  std::unique_ptr<MidiBackend> inner_;
};

}  // namespace

MidiBackend& Backend() {
  static std::mutex mutex;
  static MidiBackend* backend = nullptr;
  std::lock_guard lock(mutex);
  if (backend == nullptr) backend = new BoundedBackend(LoadMidiModule(Candidates()));  // a failed load is tried again next time
  return *backend;
}

}  // namespace bw::midi
