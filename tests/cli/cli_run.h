// Running the command line in-process with captured streams, in a temporary work directory.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "cli/cli.h"
#include "support/sim_app.h"

namespace bw::test {

struct CliResult {
  int status = -1;
  std::string out;
  std::string err;
};

// withTemplates: the SX header templates of the source tree, as an installed program finds its own.
inline CliResult RunCli(std::vector<std::string> args, bool withTemplates = true) {
  std::ostringstream out;
  std::ostringstream err;
  cli::Context context(out, err);
  if (withTemplates) context.templateDir = BANKWRIGHT_SOURCE_DIR "/data";
  args.insert(args.begin(), "bankwright");
  CliResult r;
  r.status = cli::RunCommandLine(args, context);
  r.out = out.str();
  r.err = err.str();
  return r;
}

// The members of one JSON object, as key and raw value text ("null", "3", "\"x\"", "[...]"), in
// order; empty when text is not a single object.
inline std::vector<std::pair<std::string, std::string>> JsonMembers(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> members;
  size_t i = 0;
  auto skipString = [&] {  // i at the opening quote; after it, i is past the closing one
    for (++i; i < text.size() && text[i] != '"'; ++i) {
      if (text[i] == '\\') ++i;
    }
    ++i;
  };
  if (text.empty() || text[0] != '{') return {};
  ++i;
  while (i < text.size() && text[i] == '"') {
    size_t keyStart = i;
    skipString();
    std::string key = text.substr(keyStart + 1, i - keyStart - 2);
    if (i >= text.size() || text[i] != ':') return {};
    size_t valueStart = ++i;
    int depth = 0;
    while (i < text.size() && (depth > 0 || (text[i] != ',' && text[i] != '}'))) {
      if (text[i] == '"') {
        skipString();
        continue;
      }
      if (text[i] == '{' || text[i] == '[') ++depth;
      if (text[i] == '}' || text[i] == ']') --depth;
      ++i;
    }
    members.emplace_back(key, text.substr(valueStart, i - valueStart));
    if (i < text.size() && text[i] == ',') ++i;
  }
  bool closed = i + 1 == text.size() || (i + 2 == text.size() && text[i + 1] == '\n');
  if (i >= text.size() || text[i] != '}' || !closed) return {};
  return members;
}

// JSON lines as the one array --json prints for several files: "[", the objects one a line
// separated by commas, "]".
inline std::string JsonArrayOfLines(const std::string& lines) {
  std::string out = "[\n";
  std::istringstream in(lines);
  bool first = true;
  for (std::string line; std::getline(in, line); first = false) out += (first ? "" : ",\n") + line;
  return out + "\n]\n";
}

// A temporary directory that is the current directory while the value lives.
class WorkDir {
 public:
  WorkDir() : old_(std::filesystem::current_path()) { std::filesystem::current_path(dir_.Path()); }
  ~WorkDir() { std::filesystem::current_path(old_); }
  std::string operator/(const std::string& name) const { return dir_ / name; }

 private:
  TempDir dir_;
  std::filesystem::path old_;
};

// Compares with tests/cli/golden/NAME; BANKWRIGHT_UPDATE_GOLDEN=1 rewrites the file instead.
inline void ExpectGolden(const std::string& name, const std::string& actual) {
  std::string path = BANKWRIGHT_SOURCE_DIR "/tests/cli/golden/" + name;
  if (std::getenv("BANKWRIGHT_UPDATE_GOLDEN")) {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "no golden file " << path << " (run with BANKWRIGHT_UPDATE_GOLDEN=1)";
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(actual, expected.str()) << "golden " << name;
}

}  // namespace bw::test
