// Byte stream to MIDI messages and SysEx pieces.
#include "midi/midi_framer.h"

namespace bw::midi {

int MidiFramer::DataBytesFor(uint8_t status) {
  if (status < 0xC0) return 2;
  if (status < 0xE0) return 1;
  if (status < 0xF0) return 2;
  if (status == 0xF1 || status == 0xF3) return 1;
  if (status == 0xF2) return 2;
  return 0;
}

void MidiFramer::Emit() {
  if (!pending_.empty()) output_(pending_);
  pending_.clear();
  needed_ = 0;
}

void MidiFramer::Flush() { Emit(); }

void MidiFramer::Push(uint8_t byte) {
  if (byte >= 0xF8) {
    const uint8_t single[] = {byte};
    output_(single);
    return;
  }
  if (inSysex_) {
    if (byte < 0x80 || byte == 0xF7) {
      pending_.push_back(byte);
      if (byte == 0xF7) {
        inSysex_ = false;
        Emit();
      } else if (pending_.size() >= pieceLimit_) {
        Emit();
      }
      return;
    }
    // Any other status byte ends the SysEx without its F7.
    inSysex_ = false;
    Emit();
  }
  if (byte >= 0x80) {
    Emit();  // a message cut short by this status goes on as far as it got
    pending_.push_back(byte);
    runningStatus_ = byte < 0xF0 ? byte : 0;
    if (byte == 0xF0) {
      inSysex_ = true;
      return;
    }
    needed_ = byte == 0xF7 ? 0 : DataBytesFor(byte);
    if (needed_ == 0) Emit();
    return;
  }
  if (needed_ > 0) {
    pending_.push_back(byte);
    if (--needed_ == 0) Emit();
  } else if (runningStatus_ != 0) {
    pending_ = {runningStatus_, byte};
    needed_ = DataBytesFor(runningStatus_) - 1;
    if (needed_ == 0) Emit();
  } else {
    const uint8_t single[] = {byte};
    output_(single);
  }
}

}  // namespace bw::midi
