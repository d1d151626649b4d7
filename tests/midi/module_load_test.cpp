// Loading the MIDI module: the real one answers through its C table; one of another boundary
// version, a library with no entry point and a missing file are refused, each saying why.
#include <gtest/gtest.h>

#include <string>

#include "midi/backend.h"
#include "midi/midi_errors.h"

namespace bw::midi {
namespace {

std::string Refusal(const std::vector<std::string>& paths) {
  try {
    LoadMidiModule(paths);
  } catch (const MidiUnavailable& e) {
    return e.what();
  }
  return "loaded";
}

TEST(MidiModule, TheBuiltModuleAnswersThroughItsTable) {
  const std::unique_ptr<MidiBackend> backend = LoadMidiModule({BWTEST_MIDI_MODULE});
  ASSERT_NE(backend, nullptr);
  EXPECT_FALSE(backend->ApiWord(0).empty());
}

TEST(MidiModule, OthersAreRefusedWithTheReason) {
  struct Case {
    std::vector<std::string> paths;
    const char* said;
  };
  const Case cases[] = {
      {{BWTEST_MODULE_WRONG_VERSION}, "is of another version of the program"},
      {{BWTEST_MODULE_NO_ENTRY}, "has no entry point"},
      {{"/nonexistent/bankwright-midi.so"}, "not found beside the program"},
      // A missing file is passed over; the reason given is the last one tried.
      {{"/nonexistent/bankwright-midi.so", BWTEST_MODULE_NO_ENTRY}, "has no entry point"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paths.back());
    const std::string said = Refusal(c.paths);
    EXPECT_NE(said.find("the MIDI module bankwright-midi.so cannot be loaded"), std::string::npos) << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
  }
  EXPECT_EQ(Refusal({BWTEST_MODULE_NO_ENTRY, BWTEST_MIDI_MODULE}), "loaded");
}

}  // namespace
}  // namespace bw::midi
