// Keeping slots before writing them and giving them back.
#include "app/keep_session.h"

#include <algorithm>
#include <system_error>

namespace bw::app {

namespace {

std::string Why(const std::exception& e) {
  if (const auto* s = dynamic_cast<const std::system_error*>(&e)) return std::string(s->what());
  return e.what();
}

}  // namespace

bool KeepSession::Keep(const midi::SynthSlot& slot, std::string& error) {
  std::optional<std::vector<uint8_t>> dump = midi::RequestSingle(link_, slot, error);
  if (!dump) return false;
  KeptSound kept;
  kept.port = portName_;
  kept.slot = slot.Text();
  kept.session = session_;
  kept.dump = *dump;
  try {
    WriteKept(keptDir_, kept);
  } catch (const std::exception& e) {
    error = "the old sound of " + slot.Words() + " could not be kept (" + Why(e) + "); nothing was written";
    return false;
  }
  held_.push_back({slot, std::move(*dump), kept.path, false});
  return true;
}

bool KeepSession::Write(std::span<const uint8_t> dump, const std::string& what, std::string& error) {
  return midi::WriteDump(link_, dump, what, error);
}

bool KeepSession::AllGivenBack() const {
  return std::all_of(held_.begin(), held_.end(), [](const Held& h) { return h.givenBack; });
}

std::vector<std::string> KeepSession::GiveBack() {
  std::vector<std::string> failures;
  for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
    if (it->givenBack) continue;
    std::string error;
    if (midi::WriteDump(link_, it->dump, it->slot.Words(), error)) {
      it->givenBack = true;
      try {
        MarkRestored(it->path);
      } catch (const std::exception& e) {
        failures.push_back(it->slot.Words() + " was given back, but its kept file could not be marked so (" + Why(e) +
                           ")");
      }
      continue;
    }
    failures.push_back(it->slot.Words() + " was not given back: " + error + "; its old sound is kept in " + it->path +
                       "; run 'bankwright restore' when the synth answers again");
  }
  return failures;
}

bool WriteBackKept(midi::SynthLink& link, const KeptSound& kept, std::string& error) {
  std::string fault;
  std::optional<midi::SynthSlot> slot = midi::CheckSingleDump(kept.dump, fault);
  if (!slot) {
    error = kept.path + ": " + fault + "; nothing was sent";
    return false;
  }
  if (slot->Text() != kept.slot) {
    error = kept.path + ": its dump is for " + slot->Text() + " but the file names " + kept.slot + "; nothing was sent";
    return false;
  }
  std::vector<uint8_t> dump = kept.dump;
  dump[2] = static_cast<uint8_t>(0x30 + ((link.channel - 1) & 0x0F));  // the checksum leaves the channel out
  return midi::WriteDump(link, dump, slot->Words(), error);
}

}  // namespace bw::app
