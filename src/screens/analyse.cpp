// Analyse: recognises a chosen bank file and shows its name, length, date and header fields.
#include <algorithm>
#include <cerrno>

#include "app/analysis.h"
#include "screens/commands.h"
#include "platform/cp437.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/palette.h"

namespace bw::screens {

using namespace bw::banks;

namespace {

constexpr int kLabelColumn = 10;
constexpr int kTextColumn = 30;
constexpr int kNumberColumn = 29;  // numbers begin with the blank of their sign

std::string_view Title(ContainerFormat format) { return Format(format).analyseTitle; }

struct Findings {
  std::string shownName;
  uint64_t length = 0;
  int day = 0, month = 0, year = 0;  // year counted from 1900, 0 when the date could not be read
  std::string typeText;
  std::string channelText, memoryBankText;  // SYX
  std::string bankName, bankNotes;          // BLK
  std::string contents, steps;              // WSRAM: the counts, or what is wrong with the file
};

// The longest text that fits between the value column and the frame.
constexpr size_t kValueWidth = 49;

// The last-write date through a handle. A file that cannot be opened for writing still has its
// real date shown, read through a read-only handle.
void ReadDate(App& app, const std::string& name, Findings& f) {
  auto& disk = app.platform.disk;
  int fileHandle = disk.OpenFileHandle(name);
  if (fileHandle == -1) fileHandle = disk.OpenFileHandle(name, true);
  disk.GetFileDate(fileHandle, f.year, f.month, f.day);
  disk.CloseFileHandle(fileHandle);
}

Findings Gather(App& app, ContainerFormat format, const std::string& name) {
  const app::FileAnalysis a = app::AnalyseFile(app.platform.files, name, format);
  // The header bytes are read as Analyse reads them: a file that ends within them is an error.
  if (a.shortHeader) platform::ThrowErrno("read past end of", name, EIO);
  Findings f;
  f.shownName = platform::Utf8ToCp437(name, platform::Disk::kNameWidth);
  f.length = a.length;
  if (format != ContainerFormat::BLK) ReadDate(app, name, f);
  f.typeText = a.TypeText();
  if (format == ContainerFormat::SYX) {
    f.channelText = a.ChannelText();
    f.memoryBankText = a.MemoryBankText();
  }
  f.bankName = a.bankName;
  f.bankNotes = a.bankNotes;
  if (a.softwareRam) {
    f.contents = CountsText(*a.softwareRam);
    f.steps = StepsText(*a.softwareRam);
  } else if (a.softwareRamFault) {
    f.contents = "Damaged file";
    f.steps = a.softwareRamFault->substr(0, kValueWidth);
  }
  return f;
}

void Line(App& app, int row, std::string_view label, int valueColumn, std::string_view value) {
  ui::WriteAt(app.screen, row, kLabelColumn, ui::palette::kTitle, label);
  ui::WriteAt(app.screen, row, valueColumn, ui::palette::kValue, value);
}

void ShowFindings(App& app, ContainerFormat format, const Findings& f) {
  const std::string length = ui::NumberText(static_cast<long long>(f.length)) + "bytes";
  if (format == ContainerFormat::BLK) {
    Line(app, 5, "File name      : ", kTextColumn, f.shownName);
    Line(app, 6, "File length    : ", kNumberColumn, length);
    Line(app, 7, "Bank name      : ", kTextColumn, f.bankName);
    Line(app, 8, "Bank notes     : ", kTextColumn, f.bankNotes);
    Line(app, 9, "Bank type      : ", kTextColumn, f.typeText);
    return;
  }
  // The full year; a date that could not be read (year 0) shows its 0 as it stands.
  const int year = f.year == 0 ? 0 : f.year + 1900;
  const std::string date = ui::NumberText(f.day) + "-" + ui::NumberText(f.month) + "-" + ui::NumberText(year);
  Line(app, 5, "File name         : ", kTextColumn, f.shownName);
  Line(app, 6, "File length       : ", kNumberColumn, length);
  Line(app, 7, "Date              : ", kNumberColumn, date);
  Line(app, 8, "Bank type         : ", kTextColumn, f.typeText);
  if (format == ContainerFormat::SYX) {
    Line(app, 9, "MIDI channel      : ", kTextColumn, f.channelText);
    Line(app, 10, "Memory bank       : ", kTextColumn, f.memoryBankText);
  }
  if (!f.contents.empty()) {
    Line(app, 9, "Contents          : ", kTextColumn, f.contents);
    Line(app, 10, "Wave sequences    : ", kTextColumn, f.steps);
  }
}

}  // namespace

void AnalyseCommand(App& app) {
  auto& s = app.screen;
  const ContainerFormat format = app.state.selectedFormat;
  app.state.fileFilter = std::string(FileFilterFor(format));
  ui::WriteAt(s, 3, 10, ui::palette::kTitle, Title(format));
  ui::WriteAt(s, 5, 25, ui::palette::kScreenText, "Select file to analyse      ");
  const std::string name = screens::FileSelector(app, app.state.fileFilter);
  if (name.empty()) {
    s.RestorePage();
    return;
  }
  ui::WriteAt(s, 5, 24, ui::palette::kScreenText, "           Wait........       ");
  const Findings f = Gather(app, format, name);
  s.RestorePage();
  ui::WriteAt(s, 3, 10, ui::palette::kTitle, Title(format));
  ShowFindings(app, format, f);
  ui::ShowNotice(s, app.input, {{}, {ui::kHitAKey, 17, 26, ui::palette::kPromptBox}});
}

}  // namespace bw::screens
