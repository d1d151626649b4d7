// The synth's answers to the bank messages of a send: 23 data loaded, 24 data load error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <optional>
#include <string>
#include <vector>

#include "midi/midi_input.h"

namespace bw::midi {

enum class Answer { None, Loaded, LoadError };

// Listens for one answer to each bank message, on that message's channel. An answer belongs to
// the latest message sent before it came, or, when that one has its answer already, to the
// earliest sent one still without an answer; other SysEx is counted and left alone.
class AnswerListener {
 public:
  // channels: the MIDI channel (0 to 15) of each bank message, in the order they are sent.
  AnswerListener(MidiInput& in, std::vector<uint8_t> channels = {});

  // One more message to await an answer to, on channel; gives its index.
  size_t Expect(uint8_t channel);
  // Message index has been sent in full, now.
  void Sent(size_t index);
  // Takes what has come, without waiting.
  void Poll();
  // After the last message: listens until every message has an answer, graceMs have passed
  // since the last was sent, or stop says so.
  void Finish(int64_t graceMs, const std::function<bool()>& stop);

  const std::vector<Answer>& Answers() const { return answers_; }
  size_t OtherBytes() const { return otherBytes_; }
  bool Complete() const;

 private:
  void Take(int waitMs);
  void OnMessage(std::span<const uint8_t> message, int64_t atMs);

  MidiInput& in_;
  std::vector<uint8_t> channels_;
  std::vector<Answer> answers_;
  std::vector<int64_t> sentAt_;  // -1 until sent
  int64_t lastSentMs_ = 0;
  size_t otherBytes_ = 0;
  SysexAssembler assembler_;
  int64_t pieceAtMs_ = 0;
};

// Follows bytes as they are sent and tells the listener of each Wavestation dump that ends, for
// a sender that sends a file as it stands.
class SentMessages {
 public:
  explicit SentMessages(AnswerListener& listener) : listener_(listener) {}
  // The bytes have gone out; call with the pieces cut after each F7 so that an end is told as
  // soon as it has been sent.
  void Went(std::span<const uint8_t> bytes);

 private:
  AnswerListener& listener_;
  uint8_t header_[5] = {};
  size_t length_ = 0;  // bytes of the open message, 0 outside one
};

// What the user is told, one line each: "The synth reports: data loaded" when every message got
// 23; otherwise a line for the errors and one for the silences, naming the messages when the send
// had several.
std::vector<std::string> AnswerLines(const std::vector<Answer>& answers);

}  // namespace bw::midi
