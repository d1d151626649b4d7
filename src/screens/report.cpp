// The two shared endings of the rewriting and converting commands.
#include "screens/commands.h"
#include "ui/dialog.h"
#include "ui/palette.h"

namespace bw::screens {

using namespace bw::banks;

namespace {

void Report(App& app, std::string_view first) {
  ui::ShowNotice(app.screen, app.input,
                 {{first, 11, 27, ui::palette::kResultBox}, {ui::kHitAKey, 19, 26, ui::palette::kPromptBox}, true});
}

}  // namespace

void ReportNotRecognised(App& app) { Report(app, "Not recognizabled file!"); }
void ReportDone(App& app) { Report(app, "Done !                "); }

}  // namespace bw::screens
