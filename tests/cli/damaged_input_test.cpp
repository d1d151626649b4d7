// Damaged banks through the sound subcommands: a bad checksum, a data byte become F7, a memory bank
// byte out of range and broken wave sequence chains are refused by every command that edits or
// takes a sound, told by list, check and diff, and worked on only with --force.
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "cli_run.h"
#include "fixtures/wavestation.h"

namespace bw::test {
namespace {

using fixtures::BankType;
using fixtures::Bytes;

// The patch message fills bytes 0 to 29827 and the performance message the next 18108, so the
// sequence message starts at 47936. Both lengths must stay in step with the fixture, or WithBlock
// overwrites the wrong message.
constexpr size_t kSeqAt = 29828 + 18108;  // the wave sequence message of a library combined bank

// Stores the high byte first: 600 becomes 02 58 and 9999 becomes 27 0F. There is no bounds check,
// so at + 1 must lie inside b.
void PutU16(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v & 0xFF);
}

// A combined bank whose wave sequence block is changed, its message framed and summed anew.
Bytes WithBlock(const std::function<void(Bytes&)>& change) {
  Bytes block = fixtures::LibraryDecoded(BankType::WaveSequence);
  // The change must edit bytes in place and keep the block's size: the new message is copied over
  // the old one, and another length would leave stale bytes behind it or run past the end of out.
  change(block);
  Bytes out = fixtures::LibraryCombined();
  // Framing the changed block again gives it a matching checksum, so the broken chain is the only
  // fault a command can find in the file.
  const Bytes message = fixtures::Message(0x54, block, 1, true, 0);
  std::copy(message.begin(), message.end(), out.begin() + kSeqAt);
  return out;
}

// One way to spoil the library's combined bank, with what the commands are expected to say of it.
// The tests search the output for fault as a plain substring, so its wording must match the
// program's exactly.
struct Damage {
  const char* name;
  std::function<Bytes()> build;
  const char* fault;  // what every refusal and report names
  bool readable;      // its sounds can be read (and edited with --force)
};

// The order matters: the JSON check in the list test takes entry 1, the F7 case, by its index. A
// new case belongs at the end.
const std::vector<Damage>& Damages() {
  static const std::vector<Damage> kDamages = {
      {"bad checksum",
       [] {
         Bytes b = fixtures::LibraryCombined();
         // Flipping the lowest bit leaves the top bit clear, so this is still a legal data byte:
         // the message keeps its length and its sounds decode, and only the sum is wrong.
         b[100] ^= 0x01;
         return b;
       },
       "message #1 at offset 0 (RAM1 patch bank): bad checksum", true},
      {"data byte become F7",
       [] {
         Bytes b = fixtures::LibraryCombined();
         // F7 ends a system exclusive message, so this one stops at index 1000 and is 1001 bytes
         // long instead of 29828. The patches cannot be read from what is left.
         b[1000] = 0xF7;
         return b;
       },
       "message #1 at offset 0 (RAM1 patch bank): length 1001, expected 29828", false},
      {"memory bank byte 9",
       [] {
         Bytes b = fixtures::LibraryCombined();
         // Index 5 follows the five header bytes F0 42 30 28 4C. The patch data itself is
         // untouched, which is why the sounds stay readable.
         b[5] = 9;
         return b;
       },
       "memory bank byte 09 out of range (00-04)", true},
      // Sequence 7 walks slots 9, 8, ... 1; slot 1 leads back to 5.
      {"chain back on itself", [] { return WithBlock([](Bytes& b) { PutU16(b, 512 + 16 * 1, 5); }); },
       "RAM1:seq:7: broken chain: wave sequence 8: its chain comes back to step slot 5", true},
      {"start-mod link out of range", [] { return WithBlock([](Bytes& b) { PutU16(b, 16 * 7 + 2, 600); }); },
       "RAM1:seq:7: broken chain: wave sequence 8: start-mod link 600 is not a step of the sequence", true},
  };
  return kDamages;
}

struct Command {
  const char* name;
  std::vector<std::string> args;
};

// Names are relative to the work directory, where the test puts good.syx, bad.syx, one.syx and
// two.txt beforehand. The slots used are not the damaged ones (the chains break in seq:7, the
// commands name seq:1), so a refusal must come from the state of the whole file, whether it is
// read from or written to.
const std::vector<Command> kEditing = {
    {"rename", {"rename", "bad.syx", "patch:1", "New"}},
    {"copy from it", {"copy", "bad.syx", "patch:1", "good.syx", "patch:2"}},
    {"copy into it", {"copy", "good.syx", "patch:1", "bad.syx", "patch:2"}},
    {"copy a sequence", {"copy", "bad.syx", "seq:1", "good.syx", "seq:3"}},
    {"put", {"put", "bad.syx", "patch:1", "one.syx"}},
    {"rebank", {"rebank", "bad.syx", "RAM2"}},
    {"extract", {"extract", "bad.syx", "patch:1", "-o", "out.syx"}},
    {"set", {"set", "bad.syx", "patch:1", "osc.A.filter.cutoff=45"}},
    {"import", {"import", "bad.syx", "patch:1", "two.txt"}},
    {"step", {"step", "bad.syx", "seq:1", "insert", "1"}},
};

TEST(CliDamagedInput, EveryEditingCommandRefusesADamagedFileNamingTheMessageAndTheFault) {
  // Declared first because it makes the temporary directory current; the relative names below
  // would otherwise land wherever the test was started.
  WorkDir dir;
  const Bytes good = fixtures::LibraryCombined();
  fixtures::WriteBytes("good.syx", good);
  // Both inputs are made from the good bank, so put and import have valid sources and can only
  // fail because of bad.syx.
  ASSERT_EQ(RunCli({"extract", "good.syx", "patch:4", "-o", "one.syx"}).status, 0);
  ASSERT_EQ(RunCli({"export", "good.syx", "patch:2", "-o", "two.txt"}).status, 0);
  for (const Damage& d : Damages()) {
    const Bytes bad = d.build();
    // Written once for each damage and not again for each command: the ten commands share the
    // file, which works because each is checked to have left its bytes alone.
    fixtures::WriteBytes("bad.syx", bad);
    for (const Command& c : kEditing) {
      SCOPED_TRACE(std::string(d.name) + " / " + c.name);
      CliResult r = RunCli(c.args);
      EXPECT_EQ(r.status, 1) << r.out;
      EXPECT_NE(r.err.find("bad.syx: "), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(d.fault), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;
      EXPECT_EQ(fixtures::ReadBytes("bad.syx"), bad);
      EXPECT_EQ(fixtures::ReadBytes("good.syx"), good);
      // Only extract names this output; a refusal must come before the file is created, not leave
      // an empty or partial one.
      EXPECT_FALSE(std::filesystem::exists("out.syx"));
    }
  }
}

TEST(CliDamagedInput, ListCheckAndDiffTellTheDamageInsteadOfLeavingItOut) {
  WorkDir dir;
  fixtures::WriteBytes("good.syx", fixtures::LibraryCombined());
  for (const Damage& d : Damages()) {
    SCOPED_TRACE(d.name);
    fixtures::WriteBytes("bad.syx", d.build());
    CliResult r = RunCli({"list", "bad.syx"});
    EXPECT_EQ(r.status, 4) << r.err;
    // A broken chain is marked on its sequence's line.
    const std::string fault = d.fault;
    // npos here means the fault lies in a message. For a chain, the search drops the leading
    // "RAM1:seq:7: " and looks for the text from "broken chain: " on. The position also selects
    // the chain check on diff below.
    const size_t chain = fault.find("broken chain: ");
    EXPECT_NE(r.out.find(chain == std::string::npos ? fault : fault.substr(chain)), std::string::npos)
        << r.out.substr(0, 2000);
    // The banks that are sound are listed as ever.
    EXPECT_NE(r.out.find("RAM1:perf:49"), std::string::npos);

    r = RunCli({"check", "bad.syx", "--model", "ad"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_FALSE(r.out.empty());
    // inspect judges messages by the same rule; a chain is no message fault.
    const bool chainOnly = std::string(d.fault).find("broken chain") != std::string::npos;
    EXPECT_EQ(RunCli({"inspect", "--no-names", "bad.syx"}).status, chainOnly ? 0 : 4);

    r = RunCli({"diff", "bad.syx", "good.syx"});
    EXPECT_EQ(r.status, 4) << r.err;
    EXPECT_NE(r.out.find("A: bad.syx: "), std::string::npos) << r.out.substr(0, 2000);
    EXPECT_NE(r.out.find(d.fault), std::string::npos);
    // A damaged bank still counts as present: were it skipped, diff would report its sounds as
    // held by good.syx alone.
    EXPECT_EQ(r.out.find("only in"), std::string::npos) << r.out.substr(0, 2000);
    if (!d.readable) {
      EXPECT_NE(r.out.find("RAM1:patch:0  not compared"), std::string::npos);
    }
    if (chain != std::string::npos) {
      // Compared by the bytes stored: the mended view would call it the same.
      EXPECT_NE(r.out.find("RAM1:seq:7  changed: \"WSEQ 08\"  [broken chain in A: "), std::string::npos)
          << r.out.substr(0, 4000);
    }
  }
  // A damaged bank keeps its place in JSON, with its faults.
  fixtures::WriteBytes("bad.syx", Damages()[1].build());
  // The whole JSON object is matched, so key order counts. The cut message has two faults, and its
  // empty sounds list shows that the bank is kept even though nothing could be read from it.
  CliResult r = RunCli({"list", "bad.syx", "--json"});
  EXPECT_NE(r.out.find(R"({"kind":"patch","bank":"RAM1","single":false,"message":1,"damaged":["length 1001, expected 29828","bad checksum"],"sounds":[]})"),
            std::string::npos)
      << r.out.substr(0, 400);
}

TEST(CliDamagedInput, ForceWorksOnTheFileSayingSoAndMendsBrokenChains) {
  WorkDir dir;
  for (const Damage& d : Damages()) {
    SCOPED_TRACE(d.name);
    fixtures::WriteBytes("bad.syx", d.build());
    // Performance 2 lies in a message that none of the damages touches, so the rename itself can
    // succeed in each case.
    CliResult r = RunCli({"rename", "bad.syx", "perf:2", "Forced", "--force"});
    if (!d.readable) {
      // The perf bank is sound, so the rename goes on; the damaged message is kept as it was.
      EXPECT_EQ(r.status, 0) << r.err;
      // --force passes over damage but cannot edit sounds that cannot be read. The list after it
      // still exits with 4, so the successful rename did not hide the fault.
      EXPECT_EQ(RunCli({"rename", "bad.syx", "patch:2", "Forced", "--force"}).status, 1);
      EXPECT_EQ(RunCli({"list", "bad.syx"}).status, 4);
      continue;
    }
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("(--force)"), std::string::npos) << r.err;
    if (std::string(d.fault).find("broken chain") != std::string::npos) {
      EXPECT_NE(r.err.find("RAM1:seq:7: broken chain mended"), std::string::npos) << r.err;
      // Both commands read the file anew, so the mended chain was written to disk, although the
      // rename was of a performance and not of the sequence.
      EXPECT_EQ(RunCli({"check", "bad.syx", "--model", "ad"}).status, 0);
      EXPECT_EQ(RunCli({"list", "bad.syx"}).status, 0);
    }
  }
}

TEST(CliDamagedInput, ReferencesThatCanNeverPlayAreCheckedAndMarked) {
  WorkDir dir;
  Bytes perfs = fixtures::LibraryDecoded(BankType::Performance);
  Bytes patches = fixtures::LibraryDecoded(BankType::Patch);
  // Parts are counted from 0 here and from 1 in the output, so part 0 is told as "part 1". Patch
  // 99 is past the last slot, 34.
  fixtures::PutPart(perfs, 0, 0, 0, 99);  // RAM1 patch 99
  fixtures::PutPart(perfs, 1, 0, 7, 1);   // bank 7
  const size_t osc = 426 * 1 + 90;        // patch 1, oscillator A
  patches[osc + 2] = 2;
  // Oscillator A of patch 1 starts at 426 + 90 = 516, so the wave number goes into bytes 519 and
  // 520. 9999 is the number the output must repeat.
  PutU16(patches, osc + 3, 9999);
  patches[osc + 83] = 0;
  // The messages are framed after the edits, so their checksums are right. That is why list exits
  // with 0 below while check, which judges the references, exits with 1.
  Bytes file = fixtures::Message(0x4C, patches, 1, true, 0);
  const Bytes perfMessage = fixtures::Message(0x4D, perfs, 1, true, 0);
  file.insert(file.end(), perfMessage.begin(), perfMessage.end());
  fixtures::WriteBytes("refs.syx", file);

  CliResult r = RunCli({"check", "refs.syx", "--model", "ad"});
  EXPECT_EQ(r.status, 1);
  for (const char* expected : {"refs.syx: RAM1:perf:0 part 1 RAM1 99: no such patch (0-34): plays on no model\n",
                               "refs.syx: RAM1:perf:1 part 1 ? 1: no such memory bank (byte 7): plays on no model\n",
                               "refs.syx: RAM1:patch:1 A unknown 9999: no such wave: plays on no model\n"})
    EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
  r = RunCli({"list", "refs.syx"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("part 1: RAM1 99 [no such patch (0-34): plays on no model]"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("A: unknown 9999 [no such wave: plays on no model]"), std::string::npos);
}

TEST(CliDamagedInput, AFileOfManyDamagedFragmentsIsToldInBrief) {
  WorkDir dir;
  Bytes file = fixtures::LibraryCombined();
  // Each fragment is a patch bank message with no data, 6 bytes long. Three whole messages come
  // before them, so the 70 fragments are messages #4 to #73.
  for (int i = 0; i < 70; ++i) file.insert(file.end(), {0xF0, 0x42, 0x30, 0x28, 0x4C, 0xF7});
  fixtures::WriteBytes("frag.syx", file);
  CliResult r = RunCli({"list", "frag.syx"});
  EXPECT_EQ(r.status, 4);
  // Message #67 is the 64th fragment, 63 * 6 = 378 bytes after the first, which starts at 65512.
  // list tells 64 of them and sums up the other 6.
  EXPECT_NE(r.out.find("DAMAGED: message #67 at offset 65890 (patch bank): length 6, expected 29828"), std::string::npos);
  EXPECT_EQ(r.out.find("message #68 "), std::string::npos);
  EXPECT_NE(r.out.find("  and 6 more damaged messages\n"), std::string::npos) << r.out.substr(r.out.size() - 300);
  r = RunCli({"rename", "frag.syx", "patch:0", "X"});
  EXPECT_EQ(r.status, 1);
  // A refusal is briefer than list: three faults are told and the remaining 67 of the 70 only
  // counted.
  EXPECT_NE(r.err.find("; and 67 more; nothing written"), std::string::npos) << r.err;
}

TEST(CliDamagedInput, TwoBanksOfOneKindOnOneMemoryBankAreNotEditedBySlot) {
  WorkDir dir;
  Bytes file = fixtures::LibraryBank(BankType::Patch);
  const Bytes second = fixtures::LibraryBank(BankType::Patch);
  file.insert(file.end(), second.begin(), second.end());
  fixtures::WriteBytes("two.syx", file);
  // Naming the memory bank does not help, since both messages are for RAM1; the two spellings must
  // be refused alike.
  for (const char* slot : {"patch:0", "RAM1:patch:0"}) {
    CliResult r = RunCli({"rename", "two.syx", slot, "X"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("two.syx: holds 2 RAM1 patch banks (messages #1, #2), which a slot cannot tell apart"),
              std::string::npos)
        << r.err;
  }
  EXPECT_EQ(fixtures::ReadBytes("two.syx"), file);
  // Both are listed all the same.
  CliResult r = RunCli({"list", "two.syx"});
  EXPECT_EQ(r.status, 0);
  // The first and last heading differ only if there are at least two. With no heading at all both
  // searches give npos, which are equal, so that fails too.
  EXPECT_NE(r.out.find("RAM1 patch bank\n"), r.out.rfind("RAM1 patch bank\n"));
}

TEST(CliDamagedInput, AShortTemplateAndAMistypedAsSayWhatIsWrong) {
  WorkDir dir;
  fixtures::WriteBytes("patches.syx", fixtures::SyxFile(BankType::Patch));
  std::filesystem::create_directory("tp");
  fixtures::WriteBytes("tp/PTC.C", Bytes(19, 0));
  // --templates takes the place of the directory RunCli sets by default, as the tp/PTC.C in the
  // message shows.
  CliResult r = RunCli({"convert", "patches.syx", "-o", "p.sx", "--templates", "tp"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("SX header template tp/PTC.C is too short: 19 bytes, an SX header needs 618"), std::string::npos)
      << r.err;
  EXPECT_FALSE(std::filesystem::exists("p.sx"));
  fixtures::WriteBytes("bank.syx", fixtures::LibraryCombined());
  // The bank is whole, so only the extra ":2" is wrong. That is a usage error, with status 2
  // instead of 1, and it must quote the argument as typed, not a slot name built from it.
  r = RunCli({"extract", "bank.syx", "patch:1", "-o", "one.syx", "--as", "RAM1:1:2"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--as 'RAM1:1:2': write BANK:N"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("patch:1:2"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace bw::test
