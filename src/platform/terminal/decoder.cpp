// Input decoding: xterm key sequences, SGR and X10 mouse reports, UTF-8 characters.
#include "platform/terminal/decoder.h"

#include "platform/cp437.h"
#include "platform/text.h"

namespace bw::platform::terminal {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr size_t kMaxSequence = 32;

constexpr uint8_t kInsert = 82;
constexpr uint8_t kShiftTab = 15;
constexpr uint8_t kF11 = 133;
constexpr uint8_t kF12 = 134;

// Scan code of a CSI or SS3 sequence by its final byte; 0 when it is not a key.
uint8_t ScanForFinal(char final) {
  switch (final) {
    case 'A': return keys::kUp;
    case 'B': return keys::kDown;
    case 'C': return keys::kRight;
    case 'D': return keys::kLeft;
    case 'H': return keys::kHome;
    case 'F': return keys::kEnd;
    case 'P': return keys::kF1;
    case 'Q': return keys::kF1 + 1;
    case 'R': return keys::kF1 + 2;
    case 'S': return keys::kF1 + 3;
    case 'Z': return kShiftTab;
    default: return 0;
  }
}

// Scan code of "ESC [ n ~" by its number; 0 when it is not a key.
uint8_t ScanForTilde(int n) {
  switch (n) {
    case 1: case 7: return keys::kHome;
    case 2: return kInsert;
    case 3: return keys::kDel;
    case 4: case 8: return keys::kEnd;
    case 5: return keys::kPgUp;
    case 6: return keys::kPgDn;
    case 23: return kF11;
    case 24: return kF12;
    default:
      if (n >= 11 && n <= 15) return static_cast<uint8_t>(keys::kF1 + (n - 11));
      if (n >= 17 && n <= 21) return static_cast<uint8_t>(keys::kF1 + 5 + (n - 17));
      return 0;
  }
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Mask bit of an SGR/X10 button number (0 left, 1 middle, 2 right).
int ButtonBit(int button) { return button == 0 ? 1 : button == 1 ? 4 : 2; }

}  // namespace

InputDecoder::InputDecoder(bool utf8) : utf8_(utf8) {}

void InputDecoder::Feed(std::string_view bytes, int64_t nowMs) {
  if (bytes.empty()) return;
  if (pending_.empty()) pendingSince_ = nowMs;
  pending_.append(bytes);
  const size_t before = pending_.size();
  Drain(false);
  if (!pending_.empty() && pending_.size() != before) pendingSince_ = nowMs;
}

void InputDecoder::Expire(int64_t nowMs) {
  if (auto deadline = Deadline(); deadline && nowMs >= *deadline) Drain(true);
}

std::optional<int64_t> InputDecoder::Deadline() const {
  if (pending_.empty()) return std::nullopt;
  const bool loneEsc = pending_.size() == 1 && static_cast<uint8_t>(pending_[0]) == kEsc;
  return pendingSince_ + (loneEsc ? kEscTimeoutMs : kSequenceTimeoutMs);
}

std::vector<InputEvent> InputDecoder::Take() {
  std::vector<InputEvent> out;
  out.swap(events_);
  return out;
}

void InputDecoder::Drain(bool final) {
  while (!pending_.empty()) {
    size_t used = DecodeOne(final);
    if (used == 0) break;
    pending_.erase(0, used);
  }
}

size_t InputDecoder::DecodeOne(bool final) {
  const auto b = static_cast<uint8_t>(pending_[0]);
  if (b == kEsc) return DecodeEscape(final);
  if (b >= 0x80) return DecodeUtf8(final);
  if (b == 127 || b == 8) {
    Key(keys::kBackspace);
  } else if (b == '\n') {
    Key(keys::kEnter);
  } else if (b != 0) {
    Key(b);
  }
  return 1;
}

size_t InputDecoder::DecodeEscape(bool final) {
  if (pending_.size() < 2) {
    if (!final) return 0;
    Key(keys::kEsc);
    return 1;
  }
  const char next = pending_[1];
  if (next == '[') {
    size_t used = DecodeCsi();
    if (used == 0 && (final || pending_.size() > kMaxSequence)) return pending_.size();
    return used;
  }
  if (next == 'O') {
    if (pending_.size() < 3) return final ? pending_.size() : 0;
    if (uint8_t scan = ScanForFinal(pending_[2])) Extended(scan);
    return 3;
  }
  // ESC before anything else (Alt and a key, or ESC typed twice): the ESC key, then the rest.
  Key(keys::kEsc);
  return 1;
}

size_t InputDecoder::DecodeCsi() {
  const std::string& p = pending_;
  if (p.size() < 3) return 0;
  if (p[2] == 'M') {
    if (p.size() < 6) return 0;
    X10Mouse(static_cast<uint8_t>(p[3]), static_cast<uint8_t>(p[4]), static_cast<uint8_t>(p[5]));
    return 6;
  }
  if (p[2] == '[') {  // Linux console F1-F5: ESC [ [ A..E
    if (p.size() < 4) return 0;
    if (p[3] >= 'A' && p[3] <= 'E') Extended(static_cast<uint8_t>(keys::kF1 + (p[3] - 'A')));
    return 4;
  }
  const bool sgrMouse = p[2] == '<';
  int params[3] = {0, 0, 0};
  int count = 0;
  for (size_t i = sgrMouse ? 3 : 2; i < p.size(); ++i) {
    const auto c = static_cast<uint8_t>(p[i]);
    if (c >= '0' && c <= '9') {
      if (count < 3 && params[count] < 10000) params[count] = params[count] * 10 + (c - '0');
    } else if (c == ';') {
      ++count;
    } else if (c >= 0x20 && c <= 0x3F) {
      // Other parameter and intermediate bytes carry nothing a key needs.
    } else if (c >= 0x40 && c <= 0x7E) {
      if (sgrMouse) {
        if ((c == 'M' || c == 'm') && count == 2) SgrMouse(params[0], params[1], params[2], c == 'm');
      } else if (c == '~') {
        if (uint8_t scan = ScanForTilde(params[0])) Extended(scan);
      } else if (uint8_t scan = ScanForFinal(static_cast<char>(c))) {
        Extended(scan);
      }
      return i + 1;
    } else {
      return i;  // not part of a sequence: drop what came before it, decode it afresh
    }
  }
  return 0;
}

size_t InputDecoder::DecodeUtf8(bool final) {
  if (!utf8_) return 1;
  const Utf8Step step = platform::DecodeUtf8(pending_);
  if (step.kind == Utf8Step::Kind::Incomplete) return final ? pending_.size() : 0;
  if (step.kind == Utf8Step::Kind::Invalid) return step.length;
  const size_t len = step.length;
  // Characters with no code page 437 form are dropped rather than typed as '?'.
  std::string code = Utf8ToCp437(std::string_view(pending_).substr(0, len), 1);
  if (code.size() == 1 && code[0] != '?') Key(static_cast<uint8_t>(code[0]));
  return len;
}

void InputDecoder::SgrMouse(int b, int x, int y, bool release) {
  if (b & 64 || b & 128) return;  // wheel and extra buttons
  const int button = b & 3;
  if (release) {
    buttons_ = button == 3 ? 0 : buttons_ & ~ButtonBit(button);
  } else if (button == 3) {
    buttons_ = 0;  // motion with no button held
  } else {
    buttons_ |= ButtonBit(button);
  }
  Mouse(x, y);
}

void InputDecoder::X10Mouse(uint8_t b, uint8_t x, uint8_t y) {
  const int code = b - 32;
  if (code < 0 || code & 64) return;
  const int button = code & 3;
  if (button == 3) {
    buttons_ = 0;  // a release names no button: all are up
  } else {
    buttons_ |= ButtonBit(button);
  }
  // A coordinate byte below 33 means the position was past what one byte can tell.
  Mouse(x > 32 ? x - 32 : TextScreen::kColumns, y > 32 ? y - 32 : TextScreen::kRows);
}

void InputDecoder::Mouse(int x, int y) {
  MouseState m{Clamp(y, 1, TextScreen::kRows), Clamp(x, 1, TextScreen::kColumns), buttons_};
  events_.push_back({{}, m});
}

}  // namespace bw::platform::terminal
