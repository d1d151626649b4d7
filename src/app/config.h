// Reading the configuration files: the item grammar and the four files into AppConfig.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "app/app.h"

namespace bw::app {

// A configuration file that is missing, unreadable or short of items (in the current
// directory and in the user's configuration directory).
struct ConfigError : std::runtime_error {
  ConfigError(const std::string& file, const std::string& what)
      : std::runtime_error("configuration file " + file + " " + what), fileName(file) {}
  std::string fileName;
};

// Reads items one after another from the text of a configuration file. Running out of
// items throws ConfigError.
class ItemReader {
 public:
  explicit ItemReader(std::string text, std::string name = {}) : text_(std::move(text)), name_(std::move(name)) {}
  // Blanks and line ends before it are skipped; ends at a comma or the end of the line; a
  // double quote starts a text that ends at the next double quote.
  std::string ReadText();
  // A decimal number ending at a blank, a comma or the end of the line.
  int16_t ReadInteger();

 private:
  void SkipLeading();
  void SkipSeparator();
  std::string text_;
  std::string name_;
  size_t pos_ = 0;
};

// Reads "config.cfg", "midi.cfg", "intsend.cfg", "sendex.cfg" from the current directory,
// falling back to userConfigDir, and derives sendDelayText and delayTone.
AppConfig ReadConfiguration(platform::Files& files, const std::string& userConfigDir);
// The same into c, field by field in reading order: when a later file fails, what was read
// before it (the default path first of all) stays in c.
void ReadConfiguration(platform::Files& files, const std::string& userConfigDir, AppConfig& c);

// $XDG_CONFIG_HOME/bankwright, else ~/.config/bankwright; empty when neither is known.
std::string UserConfigDirectory();

}  // namespace bw::app
