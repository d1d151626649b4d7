// Input decoding: xterm key sequences, SGR and X10 mouse reports, UTF-8 characters.
#include "platform/terminal/decoder.h"

#include "platform/cp437.h"
#include "platform/text.h"

namespace bw::platform::terminal {

namespace {

using keys::kEsc;
using keys::kF11;
using keys::kF12;
using keys::kInsert;
using keys::kShiftTab;

constexpr size_t kMaxSequence = 32;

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

// The DOS Alt code (scan code after 0) of Alt and a character; 0 when the keyboard has none.
uint8_t AltScan(uint8_t c) {
  static constexpr char kRows[][11] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr uint8_t kFirst[] = {16, 30, 44};
  if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c - 'A' + 'a');
  for (int r = 0; r < 3; ++r)
    for (int i = 0; kRows[r][i] != 0; ++i)
      if (kRows[r][i] == c) return static_cast<uint8_t>(kFirst[r] + i);
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(120 + (c - '1'));
  switch (c) {
    case '0': return 129;
    case '-': return 130;
    case '=': return 131;
    case '[': return 26;
    case ']': return 27;
    case ';': return 39;
    case '\'': return 40;
    case '`': return 41;
    case '\\': return 43;
    case ',': return 51;
    case '.': return 52;
    case '/': return 53;
    case keys::kEnter: return 28;
    case 127: case keys::kBackspace: return 14;
    case '\t': return 165;
    default: return 0;
  }
}

// ESC and one of these opens a control string that runs to its terminator.
bool OpensString(char c) { return c == ']' || c == 'P' || c == 'X' || c == '_' || c == '^'; }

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
  now_ = nowMs;
  Drain(false);
  if (!pending_.empty() && pending_.size() != before) pendingSince_ = nowMs;
}

void InputDecoder::Expire(int64_t nowMs) {
  now_ = nowMs;
  if (auto deadline = Deadline(); deadline && nowMs >= *deadline) {
    // A string never ended: what it held is gone; what follows it is decoded afresh.
    if (inString_ && nowMs >= stringSince_ + kSequenceTimeoutMs) inString_ = false;
    Drain(true);
  }
}

void InputDecoder::Discard() {
  pending_.clear();
  inString_ = false;
  events_.clear();
}

std::optional<int64_t> InputDecoder::Deadline() const {
  if (inString_) return stringSince_ + kSequenceTimeoutMs;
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
    const bool wasInString = inString_;
    size_t used = DecodeOne(final);
    // A string ended by the ESC of a new sequence consumes nothing, yet decoding goes on.
    if (used == 0 && wasInString == inString_) break;
    pending_.erase(0, used);
  }
}

size_t InputDecoder::DecodeOne(bool final) {
  if (inString_) return SkipString(final);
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
  if (next == 'O') return DecodeSs3(final);
  if (OpensString(next)) {
    inString_ = true;
    stringSince_ = now_;
    return 2;
  }
  // ESC before another sequence (Alt with a named key): the key alone.
  if (static_cast<uint8_t>(next) == kEsc) return 1;
  // ESC and a character in time is Alt and that character.
  const auto c = static_cast<uint8_t>(next);
  if (c >= 0x80) return 1;  // Alt on a character beyond ASCII: the character alone
  if (uint8_t scan = AltScan(c)) {
    Extended(scan);
    return 2;
  }
  // Alt and a control character without an Alt code: the character alone.
  return c < 0x20 ? 1 : 2;
}

size_t InputDecoder::DecodeSs3(bool final) {
  const std::string& p = pending_;
  for (size_t i = 2; i < p.size(); ++i) {
    const auto c = static_cast<uint8_t>(p[i]);
    if (c >= 0x30 && c <= 0x3F) continue;  // parameters some terminals put before the final byte
    if (c >= 0x40 && c <= 0x7E) {
      if (uint8_t scan = ScanForFinal(static_cast<char>(c))) Extended(scan);
      return i + 1;
    }
    return i;  // not part of a sequence: drop what came before it, decode it afresh
  }
  return final || p.size() > kMaxSequence ? p.size() : 0;
}

// Inside an OSC, DCS, APC, PM or SOS string: bytes are dropped up to BEL or ST (ESC \). CAN and
// SUB cancel the string; an ESC before anything else ends it and starts a new sequence.
size_t InputDecoder::SkipString(bool final) {
  const std::string& p = pending_;
  for (size_t i = 0; i < p.size(); ++i) {
    const auto c = static_cast<uint8_t>(p[i]);
    if (c == 0x07 || c == 0x18 || c == 0x1A) {
      inString_ = false;
      return i + 1;
    }
    if (c == kEsc) {
      if (i + 1 >= p.size()) {
        if (!final) return i == 0 ? 0 : i;
        inString_ = false;
        return i + 1;
      }
      inString_ = false;
      if (p[i + 1] == '\\') return i + 2;
      // The string's bytes go; the ESC starts a sequence of its own.
      return i > 0 ? i : DecodeEscape(final);
    }
  }
  // Run out of time with the string still open: it is given up.
  if (final) inString_ = false;
  return p.size();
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
      } else if (params[0] > 1) {
        // A key's letter with a first parameter past 1 is a report (the cursor position).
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
