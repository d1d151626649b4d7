// Library Contents: the sounds of a bank file, one bank at a time, with what each one plays.
#include "screens/commands.h"
#include "screens/library_view.h"

namespace bw::screens {

void LibraryContents(App& app) {
  std::optional<LibraryDocument> doc = ChooseLibraryFile(app, "Select bank file to show");
  if (!doc) return;
  SoundsScreen(app, *doc, "Contents", false);
}

}  // namespace bw::screens
