// Matching the synth's answers to the messages sent, and the words for them.
#include "midi/answers.h"

#include <algorithm>

#include "banks/sysex.h"

namespace bw::midi {

namespace {

// Pairs load answers arriving from the synth with the bank messages sent to it, and words the
// result. SentMessages spots the end of each dump in the outgoing bytes and registers it through
// Expect and Sent. Incoming pieces pass through Take and the assembler to OnMessage, which settles
// one entry. The channel, answer and send time of a message share one index across three vectors,
// which must grow together.
constexpr uint8_t kLoaded = 0x23;
constexpr uint8_t kLoadError = 0x24;

// "message 2 of 3", "messages 1 and 3 of 3", "messages 1, 2 and 3 of 4"
std::string Which(const std::vector<size_t>& numbers, size_t total) {
  // Numbers are zero-based and printed from 1: {0, 2} of 3 gives "messages 1 and 3 of 3".
  std::string text = numbers.size() == 1 ? "message " : "messages ";
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) text += i + 1 == numbers.size() ? " and " : ", ";
    text += std::to_string(numbers[i] + 1);
  }
  return text + " of " + std::to_string(total);
}

}  // namespace

AnswerListener::AnswerListener(MidiInput& in, std::vector<uint8_t> channels)
    : in_(in), channels_(std::move(channels)), answers_(channels_.size(), Answer::None),
      sentAt_(channels_.size(), -1) {
  // The callback holds this, so the listener must stay where it was built. A message is timed by
  // the piece being pushed when it completes.
  assembler_.onMessage = [this](std::span<const uint8_t> message) { OnMessage(message, pieceAtMs_); };
}

size_t AnswerListener::Expect(uint8_t channel) {
  channels_.push_back(channel);
  answers_.push_back(Answer::None);
  sentAt_.push_back(-1);
  return channels_.size() - 1;
}

void AnswerListener::Sent(size_t index) {
  if (index >= sentAt_.size()) return;
  // The entry still has time -1 during this poll, so OnMessage passes it over.
  Poll();  // what came before this message ended belongs to the ones before it
  lastSentMs_ = sentAt_[index] = in_.NowMs();
}

bool AnswerListener::Complete() const {
  return std::none_of(answers_.begin(), answers_.end(), [](Answer a) { return a == Answer::None; });
}

void AnswerListener::Take(int waitMs) {
  for (const MidiPiece& piece : in_.Take(waitMs)) {
    // Set before Push, since OnMessage reads it when a message completes.
    pieceAtMs_ = piece.atMs;
    assembler_.Push(piece.bytes);
  }
}

void AnswerListener::Poll() { Take(0); }

void AnswerListener::Finish(int64_t graceMs, const std::function<bool()>& stop) {
  const int64_t until = lastSentMs_ + graceMs;
  Poll();
  while (!Complete() && !(stop && stop())) {
    const int64_t now = in_.NowMs();
    if (now >= until) break;
    // Short waits let stop be asked often. With 4 ms left the wait is 4, not 10, so the deadline
    // holds.
    Take(static_cast<int>(std::min<int64_t>(10, until - now)));
  }
}

void AnswerListener::OnMessage(std::span<const uint8_t> m, int64_t atMs) {
  // The length test comes first and guards the indexing. On channel 0 a good load reads F0 42 30
  // 28 23 F7.
  const bool answer = m.size() == 6 && m[1] == 0x42 && (m[2] & 0xF0) == 0x30 && m[3] == 0x28 &&
                      (m[4] == kLoaded || m[4] == kLoadError);
  if (!answer) {
    otherBytes_ += m.size();
    return;
  }
  const uint8_t channel = m[2] & 0x0F;
  std::optional<size_t> latest;
  std::optional<size_t> earliestOpen;
  for (size_t i = 0; i < channels_.size(); ++i) {
    if (channels_[i] != channel || sentAt_[i] < 0 || sentAt_[i] > atMs) continue;
    latest = i;
    if (!earliestOpen && answers_[i] == Answer::None) earliestOpen = i;
  }
  // With two messages sent at 100 and 200 on one channel, an answer at 250 goes to the second and
  // one at 260 to the first. A third finds nothing open and is counted as other bytes.
  std::optional<size_t> to = latest && answers_[*latest] == Answer::None ? latest : earliestOpen;
  if (!to) {
    otherBytes_ += m.size();
    return;
  }
  answers_[*to] = m[4] == kLoaded ? Answer::Loaded : Answer::LoadError;
}

void SentMessages::Went(std::span<const uint8_t> bytes) {
  for (uint8_t byte : bytes) {
    if (byte == 0xF0) length_ = 0;
    // State lasts between calls, so a dump may arrive in pieces. Only five bytes are kept, but the
    // count goes on.
    if (byte == 0xF0 || length_ > 0) {
      if (length_ < sizeof header_) header_[length_] = byte;
      ++length_;
    }
    if (byte == 0xF7 && length_ > 0) {
      // The header is not cleared between messages; a length above 5 proves that all five bytes
      // belong to this one.
      const bool dump = length_ > sizeof header_ && header_[1] == 0x42 && (header_[2] & 0xF0) == 0x30 &&
                        header_[3] == 0x28 && banks::FindMessageType(header_[4]) != nullptr;
      if (dump) listener_.Sent(listener_.Expect(header_[2] & 0x0F));
      length_ = 0;
    } else if (byte >= 0x80 && byte != 0xF0 && byte < 0xF8) {
      length_ = 0;  // another status byte ends the message without its F7
    }
  }
}

std::vector<std::string> AnswerLines(const std::vector<Answer>& answers) {
  std::vector<size_t> errors;
  std::vector<size_t> silent;
  for (size_t i = 0; i < answers.size(); ++i) {
    if (answers[i] == Answer::LoadError) errors.push_back(i);
    if (answers[i] == Answer::None) silent.push_back(i);
  }
  if (errors.empty() && silent.empty()) return {"The synth reports: data loaded"};
  // The messages are named only when some of them fared otherwise.
  const auto named = [&](const std::vector<size_t>& which) {
    // If all messages fared alike, no numbers are added; one silent message out of three gives "
    // (message 2 of 3)" when it was the second.
    return which.size() == answers.size() ? std::string() : " (" + Which(which, answers.size()) + ")";
  };
  std::vector<std::string> lines;
  if (!errors.empty()) lines.push_back("The synth reports: data load error" + named(errors));
  if (!silent.empty()) lines.push_back("No answer from the synth (that is normal for some models)" + named(silent));
  return lines;
}

}  // namespace bw::midi
