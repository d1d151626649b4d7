// --json: one object per run with the same keys on every way out, an error where it failed; ports' numbers.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include <rtmidi/RtMidi.h>

#include "support/bank_sim.h"
#include "cli/common.h"
#include "cli_run.h"
#include "fixtures/wavestation.h"

namespace bw::test {
namespace {

using banks::BankType;
using fixtures::Bytes;

// Runs subcommands with --json along their ways out and checks that each run prints one object
// whose keys do not depend on how it ended. A test hands ExpectOneShape a key list and a table of
// runs with the expected exit status and error; Keys and Value read the members parsed from the
// output. CliJsonReports puts five input files in a new directory for each test, and the rows of a
// table run there in order. CliPorts calls the port printer directly with made-up ports.
struct Path {
  std::vector<std::string> args;
  int status;
  bool error;  // the object carries an error text
};

// Keeps order and duplicates, so comparing the result with a key list also fails on a key that is
// moved, repeated or added.
std::vector<std::string> Keys(const std::vector<std::pair<std::string, std::string>>& members) {
  std::vector<std::string> keys;
  for (const auto& m : members) keys.push_back(m.first);
  return keys;
}

// Values are raw JSON text: a string keeps its quotes, a number is its digits. The text for a
// missing key starts with a parenthesis, so it equals neither null nor a number nor the start of a
// string.
std::string Value(const std::vector<std::pair<std::string, std::string>>& members, const std::string& key) {
  for (const auto& m : members) {
    if (m.first == key) return m.second;
  }
  return "(absent)";
}

// Every path prints exactly one object; all have the keys of the documented list, in its order.
void ExpectOneShape(const std::vector<std::string>& keys, const std::vector<Path>& paths) {
  for (const Path& p : paths) {
    std::string line;
    for (const std::string& a : p.args) line += a + " ";
    SCOPED_TRACE(line);
    CliResult r = RunCli(p.args);
    EXPECT_EQ(r.status, p.status) << r.err;
    auto members = JsonMembers(r.out);
    // The assertion leaves only this helper: later rows are skipped, while the calling test goes
    // on.
    ASSERT_FALSE(members.empty()) << "not one JSON object: " << r.out;
    EXPECT_EQ(Keys(members), keys) << r.out;
    EXPECT_EQ(Value(members, "status"), std::to_string(p.status));
    if (p.error) {
      // Only the opening quote is compared, so the wording of an error can change without touching
      // these tables.
      EXPECT_EQ(Value(members, "error").substr(0, 1), "\"") << r.out;
    } else {
      EXPECT_EQ(Value(members, "error"), "null") << r.out;
    }
  }
}

class CliJsonReports : public testing::Test {
 protected:
  void SetUp() override {
    fixtures::WriteBytes(work / "patch.syx", fixtures::SyxFile(BankType::Patch));
    fixtures::WriteBytes(work / "scales.syx", fixtures::SyxFile(BankType::Scales));
    fixtures::WriteBytes(work / "combined.syx", fixtures::SyxFile(BankType::Combined));
    fixtures::WriteBytes(work / "bad.syx", bad);
    fixtures::WriteBytes(work / "text.syx", Bytes{'h', 'i', '\n'});
  }
  Bytes bad = [] {
    Bytes b = fixtures::SyxFile(BankType::Patch);
    // The byte before the closing F7 is the checksum; flipping its lowest bit spoils it and leaves
    // length and framing alone. SendRefusals expects status 4 for it.
    b[b.size() - 2] ^= 0x01;
    return b;
  }();
  WorkDir work;
};

// Status 1 stands for a file that cannot be read or written, 2 for a command line that is refused,
// 3 for content that does not fit. No patch.xyz exists, yet it gives 2 and not 1: the name is
// judged first.
TEST_F(CliJsonReports, Convert) {
  ExpectOneShape({"file", "format", "kind", "output", "outputFormat", "outputLength", "template", "memoryBank", "channel",
                  "steps", "rewritten", "outside", "status", "error"},
                 {{{"convert", "--json", "patch.syx", "-o", "a.sx"}, 0, false},
                  {{"convert", "--json", "scales.syx", "-o", "b.sx"}, 3, true},
                  {{"convert", "--json", "missing.syx", "-o", "c.sx"}, 1, true},
                  {{"convert", "--json", "patch.syx", "-o", "no/dir/d.sx"}, 1, true},
                  {{"convert", "--json", "patch.xyz", "-o", "e.sx"}, 2, true},
                  {{"convert", "--json", "--format", "xor", "patch.syx", "-o", "f.sx"}, 2, true},
                  {{"convert", "--json", "--to", "syx", "patch.syx", "-o", "g.sx"}, 2, true},
                  {{"convert", "--json", "patch.syx"}, 2, true},
                  {{"convert", "--json", "--bogus", "patch.syx", "-o", "h.sx"}, 2, true}});
}

TEST_F(CliJsonReports, Channel) {
  ExpectOneShape({"file", "kind", "oldChannel", "oldChannelByte", "newChannel", "messages", "rewritten", "status", "error"},
                 {{{"channel", "--json", "patch.syx", "16"}, 0, false},
                  {{"channel", "--json", "combined.syx", "2"}, 0, false},
                  {{"channel", "--json", "text.syx", "2"}, 3, true},
                  {{"channel", "--json", "missing.syx", "2"}, 1, true},
                  {{"channel", "--json", "patch.syx", "17"}, 2, true},
                  {{"channel", "--json", "patch.blk", "2"}, 2, true},
                  {{"channel", "--json", "patch.syx"}, 2, true}});
}

TEST_F(CliJsonReports, Split) {
  ExpectOneShape({"file", "order", "fileType", "parts", "status", "error"},
                 {{{"split", "--json", "combined.syx"}, 0, false},
                  {{"split", "--json", "patch.syx"}, 3, true},
                  {{"split", "--json", "missing.syx"}, 1, true},
                  {{"split", "--json", "combined.syx", "-C", "no/dir"}, 1, true},
                  {{"split", "--json", "combined.sx"}, 2, true},
                  {{"split", "--json"}, 2, true}});
}

// The ways out before any MIDI port is looked at.
TEST_F(CliJsonReports, SendRefusals) {
  ExpectOneShape({"file", "port", "api", "messages", "bytes", "sent", "interrupted", "closedWithF7", "seconds", "reply",
                  "replyBytes", "faulty", "foreign", "addedF7", "kept", "resent", "status", "error"},
                 {{{"send", "--json", "bad.syx"}, 4, true},
                  {{"send", "--json", "text.syx"}, 3, true},
                  {{"send", "--json", "missing.syx"}, 1, true},
                  {{"send", "--json", "--block", "100", "patch.syx"}, 2, true}});
  // One message of the file has a wrong checksum, and that stops the sending before a first
  // message goes out.
  auto refused = JsonMembers(RunCli({"send", "--json", "bad.syx"}).out);
  EXPECT_EQ(Value(refused, "faulty"), "1");
  EXPECT_EQ(Value(refused, "sent"), "0");
}

TEST_F(CliJsonReports, ReceiveRefusals) {
  ExpectOneShape({"output", "bytes", "request", "messages", "written", "interrupted", "lost", "status", "error"},
                 {{{"receive", "--json", "-o", "no/dir/x.syx"}, 1, true},
                  {{"receive", "--json", "-o", ".", "--request", "system"}, 1, true},
                  {{"receive", "--json", "-o", "x.syx", "--request", "patch:ram9"}, 2, true},
                  {{"receive", "--json", "-o", "x.syx", "--in", "1", "--port", "p"}, 2, true}});
  // The five input files are still the only ones, so a refused receive leaves no x.syx or
  // temporary file behind.
  EXPECT_EQ(Listing(work / "."), (std::vector<std::string>{"bad.syx", "combined.syx", "patch.syx", "scales.syx", "text.syx"}));
}

// A list kept to one MIDI system shows each port under its number in the whole list, the number
// --in and --out take.
TEST(CliPorts, NumbersAreThoseOfTheWholeList) {
  // The third field is the number in the whole list and the one printed; the second, 0 and 1 here,
  // does not show up.
  std::vector<midi::MidiPort> inputs = {{RtMidi::UNIX_JACK, 0, 3, "synth:out", {}}, {RtMidi::UNIX_JACK, 1, 12, "b:x", {}}};
  std::vector<midi::MidiPort> outputs = {{RtMidi::UNIX_JACK, 0, 4, "synth:in", "synth:in (JACK)"}};
  std::ostringstream human;
  cli::PrintPortLists(human, inputs, outputs, false);
  EXPECT_EQ(human.str(),
            "MIDI inputs (receive --in N):\n   3  jack  synth:out\n  12  jack  b:x\n"
            "MIDI outputs (send --out N):\n   4  jack  synth:in\n");
  std::ostringstream json;
  // With no outputs the key stays, with an empty list.
  cli::PrintPortLists(json, inputs, {}, true);
  EXPECT_EQ(json.str(),
            "{\"inputs\":[{\"number\":3,\"api\":\"jack\",\"name\":\"synth:out\"},"
            "{\"number\":12,\"api\":\"jack\",\"name\":\"b:x\"}],\"outputs\":[]}\n");
}

}  // namespace
}  // namespace bw::test
