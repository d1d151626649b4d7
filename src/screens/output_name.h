// The output name of the commands that write a new file under a typed name, and the question
// asked before an existing file is replaced.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"

namespace bw::screens {

struct OutputChoice {
  std::string path;   // the file system's name (UTF-8)
  std::string shown;  // the name as the screen writes it (code page 437)
};

// Reads the name in the "Insert file name to generate" box at row (typed from column 47, at
// most 25 characters); named turns the typed text into the name shown and written. A name that
// is the source itself is refused and asked again; one that exists asks whether to replace it
// (Abort asks again). Each time the screen is as it was when the box was first drawn; the name
// taken is left in its box. Nothing when the user left (an empty entry or ESC); the page is left
// as it stands.
std::optional<OutputChoice> AskOutputName(App& app, const std::string& source,
                                          const std::function<std::string(const std::string& typed)>& named,
                                          int row = 13);

// When any of the paths exists: "NAME exists: replace it?" (or "NAME and N more exist: replace
// them?") above OK and Abort, Abort the starting focus. True when nothing exists or OK was
// chosen; the screen is put back as it was either way. A path that is the source is not asked
// about: writing refuses it.
bool MayReplace(App& app, const std::vector<std::string>& paths, const std::string& source);

}  // namespace bw::screens
