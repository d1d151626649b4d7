// Configuration item grammar and the four configuration files.
#include "app/config.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace bw::app {

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

// On return pos_ is inside the text, which lets ReadText look at the character there without a
// check. Commas are not skipped here, so an empty item keeps its place.
void ItemReader::SkipLeading() {
  while (pos_ < text_.size() && (text_[pos_] == ' ' || IsLineEnd(text_[pos_]))) ++pos_;
  if (pos_ >= text_.size()) throw ConfigError(name_, "has too few items");
}

// Takes at most one comma, so integers in "1,,2" read as 1, 0, 2 and later items do not shift.
void ItemReader::SkipSeparator() {
  while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  if (pos_ < text_.size() && text_[pos_] == ',') ++pos_;
}

std::string ItemReader::ReadText() {
  SkipLeading();
  std::string value;
  if (text_[pos_] == '"') {
    size_t end = text_.find('"', pos_ + 1);
    // Without a closing quote the item runs to the end of the text, line ends included.
    if (end == std::string::npos) end = text_.size();
    value = text_.substr(pos_ + 1, end - pos_ - 1);
    pos_ = end < text_.size() ? end + 1 : end;
    SkipSeparator();
    return value;
  }
  while (pos_ < text_.size() && text_[pos_] != ',' && !IsLineEnd(text_[pos_])) value += text_[pos_++];
  if (pos_ < text_.size() && text_[pos_] == ',') ++pos_;
  // Trailing blanks of an unquoted item are not part of it.
  while (!value.empty() && value.back() == ' ') value.pop_back();
  return value;
}

int16_t ItemReader::ReadInteger() {
  SkipLeading();
  std::string token;
  while (pos_ < text_.size() && text_[pos_] != ' ' && text_[pos_] != ',' && !IsLineEnd(text_[pos_]))
    token += text_[pos_++];
  SkipSeparator();
  // The number is read from the token's start; a token that holds none reads as 0.
  size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  // Digits are read until the first other character: "12ab" gives 12.
  long value = 0;
  for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
    value = value * 10 + (token[i] - '0');
    // Stopping here keeps the sum from overflowing on long digit strings. 32768 itself must pass,
    // since with a minus sign it is the valid -32768; without one the range check below refuses
    // it.
    if (value > 32768) break;
  }
  if (negative) value = -value;
  if (value < -32768 || value > 32767)
    throw ConfigError(name_, "holds " + token + ", which is out of range");
  return static_cast<int16_t>(value);
}

std::string UserConfigDirectory() {
  // A relative XDG_CONFIG_HOME is ignored, as the XDG rules say.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') return std::string(xdg) + "/bankwright";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/bankwright";
  return {};
}

namespace {

// Tries the current directory first, then userConfigDir, and returns a reader over the first copy
// that can be read. A failure on one copy is reported only when no other copy serves.
ItemReader OpenConfig(platform::Files& files, const std::string& name, const std::string& userConfigDir) {
  std::string problem;
  for (const std::string& path : {name, userConfigDir.empty() ? std::string() : userConfigDir + "/" + name}) {
    if (path.empty()) continue;
    try {
      if (!files.IsRegularFile(path)) continue;
      auto bytes = files.ReadPrefix(path, 1 << 16);
      return ItemReader(std::string(bytes.begin(), bytes.end()), name);
    } catch (const std::system_error& e) {
      // An unreadable copy is passed over like a missing one, but the reason is kept.
      if (problem.empty()) problem = std::string("cannot be read (") + e.what() + ")";
    }
  }
  if (!problem.empty()) throw ConfigError(name, problem);
  // With ec, a current directory that cannot be told leaves its name blank instead of replacing
  // the ConfigError with another exception.
  std::error_code ec;
  std::string places = "the current directory " + std::filesystem::current_path(ec).string();
  if (!userConfigDir.empty()) places += " nor " + userConfigDir;
  throw ConfigError(name, "is missing (not in " + places + ")");
}

}  // namespace

AppConfig ReadConfiguration(platform::Files& files, const std::string& userConfigDir) {
  AppConfig c;
  ReadConfiguration(files, userConfigDir, c);
  return c;
}

void ReadConfiguration(platform::Files& files, const std::string& userConfigDir, AppConfig& c) {
  c.defaultPath = OpenConfig(files, "config.cfg", userConfigDir).ReadText();
  {
    // One reader serves the whole file, since it carries the position from item to item; the reads
    // must follow the file's order.
    ItemReader midi = OpenConfig(files, "midi.cfg", userConfigDir);
    c.sysexDelay = midi.ReadText();
    c.kilobyteDelay = midi.ReadText();
    c.midiPortNumber = midi.ReadText();
  }
  c.useInternalTransmitter = OpenConfig(files, "intsend.cfg", userConfigDir).ReadInteger();
  {
    ItemReader sendex = OpenConfig(files, "sendex.cfg", userConfigDir);
    c.dataPort = sendex.ReadInteger();
    c.commandPort = sendex.ReadInteger();
    c.blockSize = sendex.ReadInteger();
    c.sendDelay = sendex.ReadInteger();
  }
  // Any value but 0 counts as on, negative ones included.
  c.delayTone = c.sendDelay != 0 ? "t150p8" : "";
  c.sendDelayText = c.sendDelay != 0 ? "On" : "Off";
}

}  // namespace bw::app
