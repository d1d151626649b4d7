// Bank commands meeting FIFOs, sockets, devices, directories, symbolic link loops and 4 GiB sparse files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "support/bank_sim.h"
#include "support/fault_injection.h"
#include "midi/mpu_device.h"

namespace bw {
namespace {

using banks::BankType;
using test::SimApp;
namespace fs = std::filesystem;

enum class Node { Fifo, Socket, Device, Directory, LinkLoop };

const char* NodeName(Node n) {
  switch (n) {
    case Node::Fifo: return "FIFO";
    case Node::Socket: return "socket";
    case Node::Device: return "device";
    case Node::Directory: return "directory";
    case Node::LinkLoop: return "symbolic link loop";
  }
  return "?";
}

// Puts a node of the kind at path (which must not exist); the socket's descriptor is returned
// so that it stays bound.
int MakeNode(Node n, const std::string& path) {
  switch (n) {
    case Node::Fifo: EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << path; break;
    case Node::Socket: {
      int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
      EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << path;
      return fd;
    }
    case Node::Device:
      // The null device: reading it gives nothing, writing it swallows everything.
      if (::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) fs::create_symlink("/dev/null", path);
      break;
    case Node::Directory: fs::create_directory(path); break;
    case Node::LinkLoop: fs::create_symlink(fs::path(path).filename(), path); break;
  }
  return -1;
}

struct Command {
  const char* name;
  int selectRow;  // Select menu row of the container
  int fileRow;    // File menu row of the command
  const char* file;
  std::string typed;  // an entry the command asks for, if any
};

const Command kCommands[] = {
    {"analyse syx", 4, 6, "BANK.SYX", ""}, {"analyse sx", 3, 6, "BANK.SX", ""},
    {"analyse blk", 5, 6, "BANK.BLK", ""}, {"analyse x-or", 6, 6, "BANK.WPT", ""},
    {"convert", 4, 5, "BANK.SYX", "OUT"},  {"change channel", 4, 7, "BANK.SYX", "16"},
    {"split", 4, 11, "BANK.SYX", ""},      {"send", 4, 8, "BANK.SYX", ""},
};

// Runs the command on the listed file; hostile, when given, takes the file's place just before
// the command first touches it (as if it were replaced between the listing and the opening).
struct Outcome {
  bool errorBox = false;
  bool exited = false;
  std::vector<std::string> names;
  mode_t watchedMode = 0;  // of the file named by watch, at the end (0: gone)
};

// The selector cell of the command's file: special files named like banks are listed too.
int CellOf(SimApp& sim, const Command& c) {
  static const char* const kFilters[] = {".sx", ".syx", ".blk", ".w*"};
  const auto here = fs::current_path();
  platform::Disk disk({{'C', "/"}});
  disk.ChangeToPath(sim.Home());
  const auto names = disk.ListFiles(kFilters[c.selectRow - 3]);
  fs::current_path(here);
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i].name == c.file) return static_cast<int>(i) + 1;
  ADD_FAILURE() << c.file << " is not listed";
  return 1;
}

Outcome RunOn(const Command& c, std::function<void(const std::string&)> replace,
              std::function<void(SimApp&)> prepare = {}, const std::string& watch = {}) {
  SimApp sim;
  test::CopyTemplates(sim);
  fixtures::WriteBytes(sim.Home(c.file), fixtures::SyxFile(BankType::Patch));
  midi::RecordingSink sink;
  if (c.fileRow == 8) sim.ports = std::make_unique<midi::MpuDevice>(816, 817, sink);
  if (prepare) prepare(sim);
  test::SelectMenu(sim.input, c.selectRow);
  test::FileMenu(sim.input, c.fileRow);
  test::ChooseCell(sim.input, CellOf(sim, c));
  if (!c.typed.empty()) sim.input.Line(c.typed);
  // An output already there (the watched one) is replaced once OK answers the question.
  const bool writesOutputs = c.fileRow == 5 || c.fileRow == 11;
  if (writesOutputs && !watch.empty()) sim.input.Extended(platform::keys::kLeft).Key(platform::keys::kEnter);
  if (c.fileRow == 8) sim.input.Press(20, 28).Release(20, 28);
  sim.input.Key(' ').Key(platform::keys::kEsc);
  test::FaultInput input(sim.input, sim.screen);
  const std::string userConfigDir = sim.app->userConfigDir;
  sim.app =
      std::make_unique<App>(Platform{sim.screen, input, *sim.disk, sim.files, sim.launcher, *sim.ports, sim.clock});
  sim.app->userConfigDir = userConfigDir;
  const std::string target = sim.Home(c.file);
  bool replaced = false;
  sim.files.failHook = [&](platform::Files::Op, const std::string& path) {
    if (!replaced && replace && fs::absolute(path) == fs::path(target)) {
      replaced = true;
      fs::remove(target);
      replace(target);
    }
    return false;
  };
  Outcome o;
  o.exited = sim.Run() && sim.exit.status == 0;
  o.errorBox = input.errorSeen;
  o.names = test::Listing(sim.Home());
  struct stat st {};
  if (!watch.empty() && ::lstat(sim.Home(watch).c_str(), &st) == 0) o.watchedMode = st.st_mode;
  return o;
}

TEST(HostileFiles, NodesInPlaceOfTheChosenFileFailIntoTheErrorBox) {
  for (const Command& c : kCommands) {
    for (Node n : {Node::Fifo, Node::Socket, Node::Device, Node::Directory, Node::LinkLoop}) {
      SCOPED_TRACE(std::string(c.name) + " on a " + NodeName(n));
      int fd = -1;
      const Outcome o = RunOn(c, [&](const std::string& path) { fd = MakeNode(n, path); });
      EXPECT_TRUE(o.errorBox);
      EXPECT_TRUE(o.exited);
      for (const std::string& name : o.names) EXPECT_EQ(name.find(".bw-"), std::string::npos) << name;
      if (fd >= 0) ::close(fd);
    }
  }
}

TEST(HostileFiles, NodesInPlaceOfAnOutputFailIntoTheErrorBoxAndStay) {
  struct Case {
    Command command;
    const char* output;
  };
  for (const Case& c : {Case{kCommands[4], "OUT.sx"}, Case{kCommands[6], "%perf%.syx"}}) {
    for (Node n : {Node::Fifo, Node::Socket, Node::Device, Node::Directory, Node::LinkLoop}) {
      SCOPED_TRACE(std::string(c.command.name) + " writing over a " + NodeName(n));
      int fd = -1;
      const Outcome o = RunOn(
          c.command, nullptr,
          [&](SimApp& sim) {
            if (c.command.fileRow == 11)
              fixtures::WriteBytes(sim.Home(c.command.file), fixtures::SyxFile(BankType::Combined));
            fd = MakeNode(n, sim.Home(c.output));
          },
          c.output);
      EXPECT_TRUE(o.exited);
      // A link is followed to the file it names, so a loop leads nowhere and is refused like
      // the other nodes: the link stays.
      EXPECT_TRUE(o.errorBox);
      EXPECT_NE(o.watchedMode, 0u);
      EXPECT_FALSE(S_ISREG(o.watchedMode)) << "the node was replaced by a file";
      for (const std::string& name : o.names) EXPECT_EQ(name.find(".bw-"), std::string::npos) << name;
      if (fd >= 0) ::close(fd);
    }
  }
}

// A file with no write permission is read-only, as DOS's attribute makes a file: rewriting it
// in place or replacing it is refused, whoever runs the program, and the file stays as it was.
TEST(HostileFiles, ReadOnlyFilesAreNeitherRewrittenNorReplaced) {
  struct Case {
    Command command;
    const char* protectedFile;
  };
  for (const Case& c : {Case{kCommands[5], "BANK.SYX"}, Case{kCommands[4], "OUT.sx"}, Case{kCommands[6], "%perf%.syx"}}) {
    SCOPED_TRACE(c.command.name);
    std::string before;
    const Outcome o = RunOn(
        c.command, nullptr,
        [&](SimApp& sim) {
          if (c.command.fileRow == 11)
            fixtures::WriteBytes(sim.Home(c.command.file), fixtures::SyxFile(BankType::Combined));
          const std::string path = sim.Home(c.protectedFile);
          if (!fs::exists(path)) test::WriteFile(path, "keep");
          before = test::ReadFileText(path);
          fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        },
        c.protectedFile);
    EXPECT_TRUE(o.errorBox);
    EXPECT_TRUE(o.exited);
    EXPECT_EQ(o.watchedMode & 0777, 0444u);
    for (const std::string& name : o.names) EXPECT_EQ(name.find(".bw-"), std::string::npos) << name;
  }
}

// Bytes this process has read so far, from any file.
uint64_t BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

TEST(HostileFiles, SparseFileOfFourGibibytesPlusABankIsNotRecognisedAndNotRead) {
  // 2^32 + the length of a patch bank: a length kept in 32 bits would look like a patch bank.
  constexpr uint64_t kLength = (uint64_t{1} << 32) + 29828;
  for (const Command& c : kCommands) {
    if (c.fileRow == 8) continue;  // sending reads the whole file, by its nature
    SCOPED_TRACE(c.name);
    SimApp sim;
    test::CopyTemplates(sim);
    fixtures::Bytes head = c.selectRow == 3 ? fixtures::SxFile(BankType::Patch) : fixtures::SyxFile(BankType::Patch);
    if (c.selectRow == 5) head = fixtures::BlkFile(BankType::Patch);
    fixtures::WriteBytes(sim.Home(c.file), head);
    ASSERT_EQ(::truncate(sim.Home(c.file).c_str(), static_cast<off_t>(kLength)), 0);
    test::SelectMenu(sim.input, c.selectRow);
    test::FileMenu(sim.input, c.fileRow);
    test::ChooseCell(sim.input, 1);
    // Convert refuses the file before it asks for the output name.
    if (!c.typed.empty() && c.fileRow != 5) sim.input.Line(c.typed);
    const std::vector<std::string> names = test::Listing(sim.Home());
    const uint64_t before = BytesRead();
    EXPECT_FALSE(sim.Run());
    EXPECT_LT(BytesRead() - before, uint64_t{1} << 20);
    const std::string screen = test::TextDump(sim.screen);
    if (c.fileRow == 6) {
      EXPECT_NE(screen.find("4294997124 bytes"), std::string::npos) << screen;
      // X-oR files are known by their extension alone; the others by their length.
      if (c.selectRow != 6) {
        EXPECT_NE(screen.find("Not recognizabled"), std::string::npos) << screen;
      }
    } else if (c.fileRow == 11) {
      EXPECT_NE(screen.find("You can't split selected file"), std::string::npos) << screen;
    } else {
      EXPECT_NE(screen.find("Not recognizabled file!"), std::string::npos) << screen;
    }
    EXPECT_EQ(test::Listing(sim.Home()), names) << "nothing is written";
    EXPECT_EQ(fs::file_size(sim.Home(c.file)), kLength);
  }
}

}  // namespace
}  // namespace bw
