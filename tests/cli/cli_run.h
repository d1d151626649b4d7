// Running the command line in-process with captured streams, in a temporary work directory.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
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

inline CliResult RunCli(std::vector<std::string> args) {
  std::ostringstream out;
  std::ostringstream err;
  cli::Context context(out, err);
  context.templateDir = BANKWRIGHT_SOURCE_DIR "/data";
  args.insert(args.begin(), "bankwright");
  CliResult r;
  r.status = cli::RunCommandLine(args, context);
  r.out = out.str();
  r.err = err.str();
  return r;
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
