// A small JSON writer for the --json output: objects and arrays built as text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bw::cli {

// A quoted JSON string; invalid UTF-8 becomes U+FFFD, control characters are escaped.
std::string JsonString(std::string_view text);

class JsonObject {
 public:
  JsonObject& Add(std::string_view key, std::string_view value);
  JsonObject& Add(std::string_view key, const char* value) { return Add(key, std::string_view(value)); }
  JsonObject& Add(std::string_view key, const std::string& value) { return Add(key, std::string_view(value)); }
  JsonObject& Add(std::string_view key, int64_t value);
  JsonObject& Add(std::string_view key, uint64_t value);
  JsonObject& Add(std::string_view key, int value) { return Add(key, static_cast<int64_t>(value)); }
  JsonObject& Add(std::string_view key, bool value);
  JsonObject& AddNull(std::string_view key);
  JsonObject& AddRaw(std::string_view key, std::string_view json);
  template <typename T>
  JsonObject& AddOptional(std::string_view key, const std::optional<T>& value) {
    return value ? Add(key, *value) : AddNull(key);
  }
  std::string Text() const { return text_ + "}"; }

 private:
  void Key(std::string_view key);
  std::string text_ = "{";
};

class JsonArray {
 public:
  JsonArray& AddRaw(std::string_view json);
  JsonArray& Add(std::string_view value) { return AddRaw(JsonString(value)); }
  JsonArray& Add(uint64_t value) { return AddRaw(std::to_string(value)); }
  std::string Text() const { return text_ + "]"; }

 private:
  std::string text_ = "[";
};

}  // namespace bw::cli
