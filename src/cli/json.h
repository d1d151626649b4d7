// The --json output: values built with nlohmann::json, written as strict UTF-8, one object a line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace bw::cli {

// Members keep the order they were added in, the order the manual lists them.
using Json = nlohmann::ordered_json;

// A JSON string of text; bytes that are not valid UTF-8 become U+FFFD.
Json JsonText(std::string_view text);
// A path or file name: key holds it as text; a name that is not valid UTF-8 also gets
// key + "Bytes", its exact bytes in lower-case hex, so a script can reopen the file.
void AddName(Json& object, const std::string& key, std::string_view name);
// The value as one line of JSON (no newline): strict UTF-8, with DEL and U+0080-U+009F escaped
// so that no terminal control passes through.
std::string JsonLine(const Json& value);

// An optional value, or null; text goes through JsonText.
template <typename T>
Json OrNull(const std::optional<T>& value) {
  if (!value) return nullptr;
  if constexpr (std::is_convertible_v<const T&, std::string_view>) return JsonText(*value);
  else return *value;
}
// Text for an optional member: null when empty.
inline Json TextOrNull(std::string_view text) { return text.empty() ? Json(nullptr) : JsonText(text); }
// An array of texts.
Json TextArray(const std::vector<std::string>& texts);

}  // namespace bw::cli
