// The help formatter: a two-column layout wrapped at the help width, and plain option labels.
#include "platform/help_format.h"

#include <sstream>
#include <vector>

#include "platform/text.h"

namespace bw::platform {

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Greedy word wrap of one line of words; a word longer than width stands alone.
std::vector<std::string> WrapWords(const std::string& text, size_t width) {
  std::vector<std::string> out;
  std::istringstream words(text);
  std::string word;
  std::string line;
  while (words >> word) {
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

// Each line of text (its own line breaks kept) wrapped to width.
std::vector<std::string> WrapEachLine(const std::string& text, size_t width) {
  std::vector<std::string> out;
  for (const std::string& line : Lines(text)) {
    auto wrapped = WrapWords(line, width);
    if (wrapped.empty()) wrapped.push_back("");
    out.insert(out.end(), wrapped.begin(), wrapped.end());
  }
  return out;
}

// One entry of the two columns: the left text, then the description from column `column`,
// starting on a line of its own when the left text leaves no room.
std::string Entry(const std::string& left, const std::string& description, size_t column) {
  std::string out = "  " + left;
  if (description.empty()) return out + "\n";
  const auto lines = WrapEachLine(description, kHelpWidth - column);
  size_t first = 0;
  if (out.size() + 1 <= column) {
    out += std::string(column - out.size(), ' ') + lines[0];
    first = 1;
  }
  out += "\n";
  for (size_t i = first; i < lines.size(); ++i) out += std::string(column, ' ') + lines[i] + "\n";
  return out;
}

// The type name splits at colons outside brackets into the option's label and its validators'
// descriptions.
std::vector<std::string> SplitTypeName(const std::string& full) {
  std::vector<std::string> parts(1);
  int depth = 0;
  for (char c : full) {
    if (c == '[' || c == '{' || c == '(') ++depth;
    if (c == ']' || c == '}' || c == ')') --depth;
    if (c == ':' && depth == 0) {
      parts.emplace_back();
      continue;
    }
    parts.back() += c;
  }
  return parts;
}

bool IsParserTypeName(const std::string& label) {
  for (const char* name : {"INT", "UINT", "FLOAT", "NUMBER", "TEXT", "BOOLEAN", "ENUM", "CHAR"})
    if (label == name) return true;
  return false;
}

// The label for a generic type: the option's long name in capitals, as in "--rate RATE".
std::string LabelFromName(const CLI::Option* opt) {
  std::string name = !opt->get_lnames().empty() ? opt->get_lnames().front()
                     : !opt->get_snames().empty() ? opt->get_snames().front()
                                                  : "value";
  for (char& c : name) c = c == '-' ? '_' : AsciiUpper(c);
  return name;
}

struct OptionText {
  std::string label;   // what follows the option's names
  std::string extras;  // choices, range, default, needs: added to the description
};

OptionText Describe(const CLI::Option* opt) {
  OptionText t;
  auto add = [&t](const std::string& text) { t.extras += (t.extras.empty() ? "" : "; ") + text; };
  if (opt->get_type_size() != 0) {
    const auto parts = SplitTypeName(opt->get_type_name());
    t.label = parts[0];
    bool generic = IsParserTypeName(parts[0]);
    for (size_t i = 1; i < parts.size(); ++i) {
      const std::string& v = parts[i];
      if (v.size() > 2 && v.front() == '{' && v.back() == '}') {
        std::string choices = v.substr(1, v.size() - 2);
        for (char& c : choices)
          if (c == ',') c = '|';
        if (generic) t.label = choices;
        generic = false;
      } else if (auto in = v.find(" in ["); in != std::string::npos && v.back() == ']') {
        std::string range = v.substr(in + 5, v.size() - in - 6);
        if (auto dash = range.find(" - "); dash != std::string::npos) range.replace(dash, 3, " to ");
        add(range);
      }
    }
    if (generic) t.label = LabelFromName(opt);
    if (!opt->get_default_str().empty()) add("default " + opt->get_default_str());
  }
  if (!opt->get_envname().empty()) add("or $" + opt->get_envname());
  for (const CLI::Option* other : opt->get_needs()) add("needs " + other->get_name());
  for (const CLI::Option* other : opt->get_excludes()) add("not with " + other->get_name());
  return t;
}

}  // namespace

std::string WrapParagraphs(const std::string& text, size_t width) {
  std::string out;
  std::vector<std::string> block;
  auto flush = [&] {
    bool fits = true;
    std::string joined;
    for (const std::string& line : block) {
      fits = fits && line.size() <= width;
      joined += (joined.empty() ? "" : " ") + line;
    }
    if (fits) {
      for (const std::string& line : block) out += line + "\n";
    } else {
      for (const std::string& line : WrapWords(joined, width)) out += line + "\n";
    }
    block.clear();
  };
  for (const std::string& line : Lines(text)) {
    if (line.empty() || line.front() == ' ') {
      flush();
      out += line + "\n";
    } else {
      block.push_back(line);
    }
  }
  flush();
  if (!text.empty() && text.back() != '\n' && !out.empty()) out.pop_back();
  return out;
}

std::string HelpFormatter::make_description(const CLI::App* app) const {
  const std::string description = CLI::Formatter::make_description(app);
  return description.empty() ? description : WrapParagraphs(description);
}

std::string HelpFormatter::make_footer(const CLI::App* app) const {
  const std::string footer = CLI::Formatter::make_footer(app);
  return footer.empty() ? footer : WrapParagraphs(footer);
}

std::string HelpFormatter::make_subcommand(const CLI::App* sub) const {
  return Entry(sub->get_display_name(true), sub->get_description(), get_column_width());
}

std::string HelpFormatter::make_option(const CLI::Option* opt, bool isPositional) const {
  const OptionText t = Describe(opt);
  std::string left = make_option_name(opt, isPositional);
  if (isPositional) {
    if (opt->get_expected_max() >= CLI::detail::expected_max_vector_size) left += "...";
  } else if (!opt->get_option_text().empty()) {
    left += " " + opt->get_option_text();
  } else if (!t.label.empty()) {
    left += " " + t.label;
    if (opt->get_expected_max() >= CLI::detail::expected_max_vector_size) left += " ...";
    if (opt->get_required()) left += " (required)";
  }
  std::string description = make_option_desc(opt);
  // Extras join a closing parenthesis of the description, else get their own.
  if (!t.extras.empty() && !description.empty() && description.back() == ')')
    description.insert(description.size() - 1, "; " + t.extras);
  else if (!t.extras.empty())
    description += (description.empty() ? "(" : " (") + t.extras + ")";
  return Entry(left, description, get_column_width());
}

}  // namespace bw::platform
