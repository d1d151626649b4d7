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
  return Hold(slot.Text(), slot.Words(), slot, std::move(*dump), error);
}

bool KeepSession::KeepBank(banks::SoundKind kind, uint8_t bank, std::string& error) {
  std::optional<std::vector<uint8_t>> dump = midi::RequestBank(link_, kind, bank, error);
  if (!dump) return false;
  // The dump names its own target here, so the kept file carries the slot text that WriteBackKept
  // later derives from the same bytes and compares.
  const std::optional<midi::KeptTarget> target = midi::CheckKeptDump(*dump, error);
  if (!target) return false;
  return Hold(target->text, target->words, midi::SynthSlot{kind, bank, 0}, std::move(*dump), error);
}

// Common end of Keep and KeepBank. The file is written first and held_ grows only after that, so
// each entry has a kept file behind it and a failed write leaves the list as it was.
bool KeepSession::Hold(const std::string& text, const std::string& words, const midi::SynthSlot& slot,
                       std::vector<uint8_t> dump, std::string& error) {
  KeptSound kept;
  kept.port = portName_;
  kept.slot = text;
  kept.session = session_;
  kept.dump = dump;
  try {
    WriteKept(keptDir_, kept);
  } catch (const std::exception& e) {
    error = "what " + words + " held could not be kept (" + Why(e) + "); nothing was written";
    return false;
  }
  held_.push_back({words, slot, std::move(dump), kept.path, false});
  return true;
}

// Entries are marked written before anything is sent, so that GiveBack also undoes a write that
// failed halfway.
bool KeepSession::Write(std::span<const uint8_t> dump, const std::string& what, std::string& error) {
  std::string fault;
  if (const std::optional<midi::KeptTarget> target = midi::CheckKeptDump(dump, fault)) {
    for (Held& h : held_)
      if (h.slot.Text() == target->text || h.words == target->words) h.written = true;
  } else {
    for (Held& h : held_) h.written = true;  // where it lands is not known: everything goes back
  }
  return midi::WriteDump(link_, dump, what, error);
}

bool KeepSession::AllGivenBack() const {
  return std::all_of(held_.begin(), held_.end(), [](const Held& h) { return h.givenBack; });
}

// Can be called again: entries already given back are passed over and only the failed ones are
// tried anew.
std::vector<std::string> KeepSession::GiveBack() {
  std::vector<std::string> failures;
  // Backwards, so that a slot kept twice ends with its oldest sound: kept as A, written with B,
  // kept as B, written with C, it gets B first and then A.
  for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
    if (it->givenBack) continue;
    if (!it->written) {
      it->givenBack = true;
      try {
        MarkRestored(it->path);
      } catch (const std::exception&) {
        // Nothing was written over it; an unmarked kept file only waits for a restore that changes nothing.
      }
      continue;
    }
    std::string error;
    if (midi::WriteDump(link_, it->dump, it->words, error)) {
      // Set before the marking, as the synth already has its sound back: a mark that fails is
      // reported but must not cause a second write.
      it->givenBack = true;
      try {
        MarkRestored(it->path);
      } catch (const std::exception& e) {
        failures.push_back(it->words + " was given back, but its kept file could not be marked so (" + Why(e) +
                           ")");
      }
      continue;
    }
    failures.push_back(it->words + " was not given back: " + error + "; its old sound is kept in " + it->path +
                       "; run 'bankwright restore' when the synth answers again");
  }
  return failures;
}

// Needs the link that session was made with, as the channel set here is meant for its requests.
// The first pass refuses the whole file before the synth is asked for anything; the second does
// the keeping. If that fails partway, the slots kept so far stay in the session as unwritten, and
// GiveBack just marks them.
bool KeepWhatIsReplaced(KeepSession& session, midi::SynthLink& link, const banks::SysexWalk& walk, std::string& error) {
  std::vector<std::string> unkept;
  for (const banks::SysexMessage& m : walk.messages) {
    if (!m.wavestation || !m.info) continue;
    const bool single = m.info->type == banks::kSinglePatchType || m.info->type == banks::kSinglePerformanceType;
    if (!single && !banks::KindOfBankMessage(m.info->type)) unkept.push_back(std::string(m.info->name));
  }
  if (!unkept.empty()) {
    error = "the file holds " + unkept.front() +
            (unkept.size() > 1 ? " and " + std::to_string(unkept.size() - 1) + " more" : std::string()) +
            ", which cannot be asked for and kept first; nothing was sent";
    return false;
  }
  for (const banks::SysexMessage& m : walk.messages) {
    if (!m.wavestation || !m.info) continue;
    // The low four bits carry the channel counted from 0, while the link counts from 1: 0x32 gives
    // 3, and a message without the byte gives 1.
    link.channel = (m.channelByte.value_or(0x30) & 0x0F) + 1;
    const std::optional<banks::SoundKind> kind = banks::KindOfBankMessage(m.info->type);
    // Used only when kind is empty; the first pass has left just the two single types for that
    // case.
    const banks::SoundKind singleKind =
        m.info->type == banks::kSinglePatchType ? banks::SoundKind::Patch : banks::SoundKind::Performance;
    const bool ok = kind ? session.KeepBank(*kind, m.bank.value_or(0), error)
                         : session.Keep({singleKind, m.bank.value_or(0), m.number.value_or(0)}, error);
    if (!ok) return false;
  }
  return true;
}

bool WriteBackKept(midi::SynthLink& link, const KeptSound& kept, std::string& error) {
  std::string fault;
  std::optional<midi::KeptTarget> target = midi::CheckKeptDump(kept.dump, fault);
  if (!target) {
    error = kept.path + ": " + fault + "; nothing was sent";
    return false;
  }
  // The slot stands in the file twice, in the header and in the dump. Unless both agree it is
  // unclear which sound this is, so nothing is sent.
  if (target->text != kept.slot) {
    error = kept.path + ": its dump is for " + target->text + " but the file names " + kept.slot + "; nothing was sent";
    return false;
  }
  std::vector<uint8_t> dump = kept.dump;
  // Channel 1 gives 0x30 and channel 16 gives 0x3F.
  dump[2] = static_cast<uint8_t>(0x30 + ((link.channel - 1) & 0x0F));  // the checksum leaves the channel out
  return midi::WriteDump(link, dump, target->words, error);
}

}  // namespace bw::app
