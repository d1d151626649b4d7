// A list of lines shown a page at a time over the main screen, as Compare lists what differs.
#pragma once

#include <string>
#include <vector>

#include "app/app.h"

namespace bw::screens {

// The title and a summary line above, the lines 17 a page; PgDn/PgUp and Down/Up turn the
// pages, ESC, Enter or the right button close, Ctrl-C ends the program. The main screen is back
// afterwards.
void PagedLines(App& app, const std::string& title, const std::string& summary, const std::vector<std::string>& lines);

// The width of a line on the page.
inline constexpr size_t kPagedLineWidth = 76;

}  // namespace bw::screens
