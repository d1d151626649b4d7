// The two shared endings of the rewriting and converting commands.
#include "screens/commands.h"
#include "ui/draw.h"

namespace bw::screens {

using namespace bw::banks;

namespace {

void Report(App& app, std::string_view first) {
  ui::MessageBox(app.screen, first, 11, 27, 14, 0);
  app.screen.Bell();
  ui::MessageBox(app.screen, "Hit a key to continue", 19, 26, 3, 1);
  ui::WaitKey(app.input);
  app.screen.RestorePage();
}

}  // namespace

void ReportNotRecognised(App& app) { Report(app, "Not recognizabled file!"); }
void ReportDone(App& app) { Report(app, "Done !                "); }

}  // namespace bw::screens
