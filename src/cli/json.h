// The --json output: values built with nlohmann::json, written as strict UTF-8, one object a line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// The builders the subcommands have used so far, now on the library.
class JsonObject {
 public:
  JsonObject& Add(std::string_view key, std::string_view value);
  JsonObject& Add(std::string_view key, const char* value) { return Add(key, std::string_view(value)); }
  JsonObject& Add(std::string_view key, const std::string& value) { return Add(key, std::string_view(value)); }
  JsonObject& Add(std::string_view key, int64_t value);
  JsonObject& Add(std::string_view key, uint64_t value);
  JsonObject& Add(std::string_view key, int value) { return Add(key, static_cast<int64_t>(value)); }
  JsonObject& Add(std::string_view key, bool value);
  JsonObject& Add(std::string_view key, double value);
  JsonObject& AddNull(std::string_view key);
  // A file name: with key+"Bytes" (its exact bytes) behind it when it is not valid UTF-8.
  JsonObject& AddName(std::string_view key, std::string_view name) {
    cli::AddName(value_, std::string(key), name);
    return *this;
  }
  // json is JSON text made by Text() of another builder.
  JsonObject& AddRaw(std::string_view key, std::string_view json);
  JsonObject& AddValue(std::string_view key, Json value);
  template <typename T>
  JsonObject& AddOptional(std::string_view key, const std::optional<T>& value) {
    return value ? Add(key, *value) : AddNull(key);
  }
  std::string Text() const { return JsonLine(value_); }
  const Json& Value() const { return value_; }

 private:
  Json value_ = Json::object();
};

class JsonArray {
 public:
  JsonArray& AddRaw(std::string_view json);
  JsonArray& Add(std::string_view value);
  JsonArray& Add(uint64_t value);
  std::string Text() const { return JsonLine(value_); }

 private:
  Json value_ = Json::array();
};

}  // namespace bw::cli
