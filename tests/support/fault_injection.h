// Makes each file and directory operation of a whole program run fail in turn, and checks what follows.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sim/sim.h"
#include "screens/shell.h"
#include "support/screen_dump.h"
#include "support/sim_app.h"

namespace bw::test {

// Delegates to the test's script until the error box is shown, then to a script of its own that
// dismisses the box and leaves by ESC; so a command's unused input never leaks past its failure.
class FaultInput : public platform::Input {
 public:
  FaultInput(platform::sim::SimInput& script, const platform::TextScreen& screen) : script_(script), screen_(screen) {
    after_.Key(' ').Key(platform::keys::kEsc);
  }
  std::optional<platform::KeyPress> PollKey() override {
    Look();
    return Current().PollKey();
  }
  uint8_t WaitChar() override {
    Look();
    return Current().WaitChar();
  }
  std::optional<platform::KeyPress> TakeKeyWhileBusy() override {
    if (onInput) onInput();
    return Current().TakeKeyWhileBusy();
  }
  void WaitFor(const platform::Wake& wake) override { Current().WaitFor(wake); }
  platform::MouseState ReadMouse() override {
    Look();
    ++mouseReads;
    return Current().ReadMouse();
  }
  void ShowPointer() override { Current().ShowPointer(); }
  void HidePointer() override { Current().HidePointer(); }
  bool PointerVisible() const override { return errorSeen ? after_.PointerVisible() : script_.PointerVisible(); }

  bool ShowsErrorBox() const { return RowText(screen_, 12, 30, 50) == "Not Expected Error  !"; }

  bool errorSeen = false;
  int mouseReads = 0;
  std::function<void()> onInput;

 private:
  // Every read of the input can be the error box's wait for its key or click.
  void Look() {
    if (onInput) onInput();
    if (!errorSeen && ShowsErrorBox()) errorSeen = true;
  }
  platform::Input& Current() { return errorSeen ? static_cast<platform::Input&>(after_) : script_; }
  platform::sim::SimInput& script_;
  platform::sim::SimInput after_;
  const platform::TextScreen& screen_;
};

// Opens the File menu and chooses the item on the given row (3 Change Drive ... 11 Split).
inline void FileMenu(platform::sim::SimInput& in, int row) { in.Press(1, 1).Press(row, 5).Release(row, 5); }
// The same for the item whose text holds the name ("Analyse").
inline void FileMenu(platform::sim::SimInput& in, std::string_view item) {
  const auto row = screens::MenuItemRow("File", item);
  ASSERT_TRUE(row) << item;
  FileMenu(in, *row);
}
// Chooses a container in the Select menu (3 SX, 4 SYX, 5 BLK, 6 X-oR).
inline void SelectMenu(platform::sim::SimInput& in, int row) { in.Press(1, 13).Press(row, 14).Release(row, 14); }
// Chooses the file (or directory) in cell k of the grid, cell 1 at row 10, column 4.
inline void ChooseCell(platform::sim::SimInput& in, int k) {
  const int row = 10 + (k - 1) % 10, column = 4 + 15 * ((k - 1) / 10);
  in.Press(row, column).Release(row, column);
}

// Every file below a directory: relative path -> contents ("<dir>" for directories).
inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& root) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec); !ec && it != std::filesystem::end(it);
       it.increment(ec)) {
    const auto rel = std::filesystem::relative(it->path(), root).string();
    if (it->is_symlink() || !(it->is_regular_file() || it->is_directory())) {
      out[rel] = "<special>";
    } else {
      out[rel] = it->is_directory() ? "<dir>" : ReadFileText(it->path().string());
    }
  }
  return out;
}

// One command's run: the files it starts with, what the user does, what it may write.
struct FaultScenario {
  std::string name;
  std::function<void(SimApp&)> setup;
  // The user's actions from the main screen up to the command's last key; ESC to leave is added.
  std::function<void(SimApp&)> script;
  // Names (relative to the temporary tree) that a completed command writes or removes.
  std::set<std::string> outputs = {};
  // Operations whose failure the command turns into its own message instead of the error box,
  // by label ("stat work/X.SYX"), with the reason; anything else must end in the error box.
  std::map<std::string, std::string> handled = {};
};

struct FaultOutcome {
  std::string op;
  std::string result;  // "error box", or what happened instead
  bool ok = true;
};

// Runs a scenario once without failures, then once for each operation the command performs with
// that operation failing; checks that the program shows the error box and still exits normally,
// that no file that existed changed (outputs may be complete) and no temporary file is left.
class FaultRunner {
 public:
  explicit FaultRunner(FaultScenario scenario) : s_(std::move(scenario)) {}

  std::vector<FaultOutcome> Run() {
    std::vector<FaultOutcome> outcomes;
    Attempt baseline = RunOnce(-1);
    EXPECT_TRUE(baseline.exited) << s_.name << ": the run without failures did not reach its end\n" << baseline.screen;
    EXPECT_FALSE(baseline.errorSeen) << s_.name << ": the run without failures showed the error box";
    for (const std::string& out : s_.outputs)
      EXPECT_NE(baseline.before.contains(out) ? baseline.before.at(out) : "<none>",
                baseline.after.contains(out) ? baseline.after.at(out) : "<none>")
          << s_.name << ": the run without failures did not write or remove " << out;
    finalOutputs_ = baseline.after;
    for (size_t k = baseline.commandStart; k < baseline.commandEnd; ++k) {
      Attempt a = RunOnce(static_cast<long>(k));
      FaultOutcome o{baseline.ops[k], a.errorSeen ? "error box" : "no error box"};
      const auto handled = s_.handled.find(baseline.ops[k]);
      if (handled != s_.handled.end()) {
        o.result = a.errorSeen ? "error box (expected: " + handled->second + ")" : "handled: " + handled->second;
        o.ok = !a.errorSeen;
      } else {
        o.ok = a.errorSeen;
      }
      if (!a.exited) o.result += ", did not exit", o.ok = false;
      std::string damage = Damage(a.before, a.after);
      if (!damage.empty()) o.result += ", " + damage, o.ok = false;
      EXPECT_TRUE(o.ok) << s_.name << ": failing " << o.op << " -> " << o.result;
      outcomes.push_back(o);
    }
    EXPECT_GT(outcomes.size(), 0u) << s_.name << ": the command performed no file operation";
    if (const char* dir = std::getenv("BANKWRIGHT_FAULT_MATRIX")) Report(outcomes, dir);
    return outcomes;
  }

 private:
  struct Attempt {
    std::vector<std::string> ops;
    size_t commandStart = 0;
    size_t commandEnd = 0;  // operations after the last input belong to the way out
    bool exited = false;
    bool errorSeen = false;
    std::map<std::string, std::string> before, after;
    std::string screen;  // the last screen
  };

  Attempt RunOnce(long failAt) {
    Attempt a;
    SimApp sim;
    if (s_.setup) s_.setup(sim);
    s_.script(sim);
    sim.input.Key(platform::keys::kEsc);
    FaultInput input(sim.input, sim.screen);
    const std::string userConfigDir = sim.app->userConfigDir;
    sim.app =
        std::make_unique<App>(Platform{sim.screen, input, *sim.disk, sim.files, sim.launcher, *sim.ports, sim.clock});
    sim.app->userConfigDir = userConfigDir;
    const std::filesystem::path root = std::filesystem::path(sim.Home()).parent_path();
    size_t count = 0;
    input.onInput = [&] { a.commandEnd = count; };
    auto next = [&](const std::string& what) {
      // Operations before the menu loop's first look at the mouse belong to start-up.
      if (input.mouseReads == 0) a.commandStart = count + 1;
      a.ops.push_back(what);
      return static_cast<long>(count++) == failAt;
    };
    sim.files.failHook = [&](platform::Files::Op op, const std::string& path) {
      return next(std::string(OpText(op)) + " " + Relative(path, sim));
    };
    sim.disk->failHook = [&](std::string_view op) { return next(std::string(op)); };
    a.before = Snapshot(root);
    a.exited = sim.Run() && sim.exit.status == 0;
    a.errorSeen = input.errorSeen;
    a.screen = TextDump(sim.screen);
    sim.files.failHook = nullptr;
    sim.disk->failHook = nullptr;
    a.after = Snapshot(root);
    return a;
  }

  static const char* OpText(platform::Files::Op op) {
    switch (op) {
      case platform::Files::Op::Open: return "open";
      case platform::Files::Op::Length: return "length";
      case platform::Files::Op::Read: return "read";
      case platform::Files::Op::Write: return "write";
      case platform::Files::Op::Append: return "append";
      case platform::Files::Op::Delete: return "delete";
      case platform::Files::Op::Rename: return "rename";
      case platform::Files::Op::Create: return "create";
      case platform::Files::Op::Stat: return "stat";
    }
    return "?";
  }

  // Paths are shown relative to the temporary tree; a bare name is in the current directory.
  static std::string Relative(const std::string& path, SimApp& sim) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    return std::filesystem::relative(p, std::filesystem::path(sim.Home()).parent_path(), ec).string();
  }

  std::string Damage(const std::map<std::string, std::string>& before,
                     const std::map<std::string, std::string>& after) {
    std::ostringstream out;
    for (const auto& [name, content] : after) {
      if (name.find(".bw-") != std::string::npos) out << "temporary file " << name << " left; ";
      const auto was = before.find(name);
      if (was != before.end() && was->second == content) continue;
      // An output may appear or be replaced, but only complete.
      if (s_.outputs.contains(name) && finalOutputs_.contains(name) && finalOutputs_.at(name) == content) continue;
      out << (was == before.end() ? "new file " : "changed ") << name << "; ";
    }
    for (const auto& [name, content] : before) {
      if (after.contains(name)) continue;
      // An output that the completed command removes (a deleted or renamed file) may be gone.
      if (s_.outputs.contains(name) && !finalOutputs_.contains(name)) continue;
      out << "lost " << name << "; ";
    }
    return out.str();
  }

  void Report(const std::vector<FaultOutcome>& outcomes, const std::string& dir) {
    std::ofstream out(dir + "/" + s_.name + ".txt");
    for (const FaultOutcome& o : outcomes) out << s_.name << "\t" << o.op << "\t" << o.result << "\n";
  }

  FaultScenario s_;
  std::map<std::string, std::string> finalOutputs_;
};

}  // namespace bw::test
