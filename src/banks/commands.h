// The bank commands and their shared endings.
#pragma once

#include "shell/app.h"

namespace bw::banks {

void AnalyseCommand(App& app);
void ChangeChannelCommand(App& app);
void ConvertBankFile(App& app);
void SplitCombinedBank(App& app);
void BanksTableScreen(App& app);

// "Not recognizabled file!" / "Done !" box, bell, "Hit a key to continue", key, main screen back.
void ReportNotRecognised(App& app);
void ReportDone(App& app);

}  // namespace bw::banks
