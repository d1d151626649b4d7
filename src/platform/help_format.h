// Help text of every program of the tree (in the lowest layer, so that all can use it): within
// 80 columns, options named by what they take rather than by the parser's type names, choices
// and ranges spelt out.
#pragma once

#include "platform/cli11.h"

#include <cstddef>
#include <string>

namespace bw::platform {

constexpr size_t kHelpWidth = 80;

// Re-wraps each paragraph of text that has a line wider than width at word boundaries; lines
// that fit, blank lines and indented lines (examples) stay as written.
std::string WrapParagraphs(const std::string& text, size_t width = kHelpWidth);

class HelpFormatter : public CLI::Formatter {
 public:
  HelpFormatter() { column_width(26); }
  std::string make_description(const CLI::App* app) const override;
  std::string make_footer(const CLI::App* app) const override;
  std::string make_subcommand(const CLI::App* sub) const override;
  std::string make_option(const CLI::Option* opt, bool isPositional) const override;
};

}  // namespace bw::platform
