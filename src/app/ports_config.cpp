// ports.cfg: read and written line by line: output name, input name, audition slots, gap. A line
// is only ever added at the end, so an older file reads with the defaults for what it lacks and
// an older program reads a newer file's first lines as it always did.
#include "app/ports_config.h"

#include <string_view>
#include <vector>

namespace bw::app {

namespace {

// Port names are short; a larger file is not one of ours and only its start is looked at.
constexpr size_t kReadLimit = 4096;

std::string PathIn(const std::string& dir, const char* name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// The line from pos up to CR LF or LF (either ends a line), without its end; pos moves past it.
std::string NextLine(std::string_view text, size_t& pos) {
  if (pos >= text.size()) return {};
  size_t end = text.find('\n', pos);
  if (end == std::string_view::npos) end = text.size();
  std::string_view line = text.substr(pos, end - pos);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  pos = end + 1;
  return std::string(line);
}

}  // namespace

std::optional<PortChoice> ReadPortChoice(platform::Files& files, const std::string& dir) {
  const std::string path = PathIn(dir, kPortsFileName);
  if (!files.Exists(path)) return std::nullopt;
  const platform::Bytes bytes = files.ReadPrefix(path, kReadLimit);
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  size_t pos = 0;
  PortChoice choice;
  choice.output = NextLine(text, pos);
  choice.input = NextLine(text, pos);
  choice.audition = NextLine(text, pos);
  // A gap that is missing, or that no version of the program writes, is none.
  choice.gap = ParseGap(NextLine(text, pos)).value_or(0);
  return choice;
}

void WritePortChoice(platform::Files& files, const std::string& dir, const PortChoice& choice) {
  // A line end inside a name would end its line early; no port name holds one.
  const auto line = [](std::string name) {
    std::erase_if(name, [](char c) { return c == '\r' || c == '\n'; });
    return name + "\r\n";
  };
  std::string text = line(choice.output) + line(choice.input);
  if (!choice.audition.empty() || choice.gap != 0) text += line(choice.audition);
  if (choice.gap != 0) text += line(std::to_string(choice.gap));
  platform::Files::AtomicFile out(files, PathIn(dir, kPortsFileName));
  out.Append(platform::Bytes(text.begin(), text.end()));
  out.Commit();
}

std::optional<int> ParseGap(const std::string& text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > kLongestGap) return std::nullopt;
  return value;
}

std::string AuditionSlots::Text() const { return performance.Text() + " " + firstPatch.Text(); }

std::optional<midi::SynthSlot> AuditionSlots::Patch(int i) const {
  if (i < 0 || i > firstPatch.number) return std::nullopt;
  midi::SynthSlot slot = firstPatch;
  slot.number -= i;
  return slot;
}

std::optional<AuditionSlots> ParseAuditionSlots(const std::string& text, std::string& error) {
  AuditionSlots slots;
  std::vector<std::string> words;
  std::string word;
  for (char c : text + " ") {
    if (c == ' ' || c == ',' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (words.empty()) return slots;
  bool havePerformance = false;
  bool havePatch = false;
  for (const std::string& w : words) {
    std::optional<midi::SynthSlot> slot = midi::ParseSynthSlot(w, error);
    if (!slot) return std::nullopt;
    bool& have = slot->kind == banks::SoundKind::Patch ? havePatch : havePerformance;
    if (have) {
      error = "two " + std::string(slot->kind == banks::SoundKind::Patch ? "patch" : "performance") +
              " slots; name one performance slot and the first patch slot, as RAM1:perf:49 RAM1:patch:34";
      return std::nullopt;
    }
    have = true;
    (slot->kind == banks::SoundKind::Patch ? slots.firstPatch : slots.performance) = *slot;
  }
  if (!havePatch || !havePerformance) {
    error = "name one performance slot and the first patch slot, as RAM1:perf:49 RAM1:patch:34";
    return std::nullopt;
  }
  for (const midi::SynthSlot& s : {slots.performance, slots.firstPatch}) {
    if (s.bank == 2) {
      error = "the ROM bank cannot be written; choose RAM1, RAM2, RAM3 or CARD slots";
      return std::nullopt;
    }
  }
  return slots;
}

}  // namespace bw::app
