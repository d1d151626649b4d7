// JSON values and their one-line text for the --json output.
#include "cli/json.h"

#include <algorithm>
#include <cstdio>

#include "platform/text.h"

namespace bw::cli {

Json JsonText(std::string_view text) { return platform::ValidUtf8(text); }

void AddName(Json& object, const std::string& key, std::string_view name) {
  object[key] = JsonText(name);
  if (platform::IsValidUtf8(name)) return;
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (char c : name) {
    hex += kHex[static_cast<uint8_t>(c) >> 4];
    hex += kHex[static_cast<uint8_t>(c) & 0x0F];
  }
  // Right behind the name, also where the name's member was set out (blank) before.
  Json ordered = Json::object();
  for (auto& [k, v] : object.items()) {
    ordered[k] = std::move(v);
    if (k == key) ordered[key + "Bytes"] = hex;
  }
  object = std::move(ordered);
}

std::string JsonLine(const Json& value) {
  // Strings are valid UTF-8 already; replacing is a second guard, never a throw.
  std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (std::none_of(text.begin(), text.end(), [](char c) { return c == '\x7F' || c == '\xC2'; })) return text;
  std::string out;
  out.reserve(text.size());
  char esc[8];
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<uint8_t>(text[i]);
    // In valid UTF-8, C2 followed by 80-9F is exactly U+0080-U+009F; DEL appears only in strings.
    if (b == 0xC2 && i + 1 < text.size() && static_cast<uint8_t>(text[i + 1]) <= 0x9F) {
      std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<uint8_t>(text[i + 1]));
      out += esc;
      ++i;
    } else if (b == 0x7F) {
      out += "\\u007f";
    } else {
      out += text[i];
    }
  }
  return out;
}

Json TextArray(const std::vector<std::string>& texts) {
  Json array = Json::array();
  for (const std::string& text : texts) array.push_back(JsonText(text));
  return array;
}

}  // namespace bw::cli
