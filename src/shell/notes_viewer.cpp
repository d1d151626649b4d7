// Placeholder until the viewer is built: restarts at once.
#include "shell/commands.h"
#include "shell/shell.h"

namespace bw::shell {

void NotesViewer(App& app) {
  app.input.HidePointer();
  app.screen.SavePage();
  Restart(app);
}

}  // namespace bw::shell
