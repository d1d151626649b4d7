// Analyse: recognises a chosen bank file and shows its name, length, date and header fields.
#include <algorithm>
#include <cerrno>

#include "banks/backup.h"
#include "screens/commands.h"
#include "platform/cp437.h"
#include "banks/wsram.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/palette.h"

namespace bw::screens {

using namespace ui::colour;

using namespace bw::banks;

namespace {

constexpr int kLabelColumn = 10;
constexpr int kTextColumn = 30;
constexpr int kNumberColumn = 29;  // numbers begin with the blank of their sign
// Largest file looked into for a full backup, as the command line's analyse has it.
constexpr uint64_t kBackupReadLimit = 16u << 20;

std::string_view Title(ContainerFormat format) { return Format(format).analyseTitle; }

struct Findings {
  std::string shownName;
  uint64_t length = 0;
  int day = 0, month = 0, year = 0;  // year counted from 1900, 0 when the date could not be read
  std::string typeText;
  std::string channelText, memoryBankText;  // SYX
  std::string bankName, bankNotes;          // BLK
  std::string backupText;                   // SYX holding a full backup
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
  auto& files = app.platform.files;
  Findings f;
  f.shownName = platform::Utf8ToCp437(name, platform::Disk::kNameWidth);
  BankType type = BankType::NotRecognised;
  switch (format) {
    case ContainerFormat::SX:
      f.length = files.Length(name);
      ReadDate(app, name, f);
      type = RecogniseBank(format, name, f.length);
      break;
    case ContainerFormat::WSRAM:
      f.length = files.Length(name);
      ReadDate(app, name, f);
      type = RecogniseBank(format, name, f.length);
      if (type == BankType::NotRecognised) break;
      try {
        const WsramBank bank = ReadWsram(files.ReadAll(name));
        f.contents = CountsText(bank);
        f.steps = StepsText(bank);
      } catch (const BankFault& e) {
        f.contents = "Damaged file";
        f.steps = std::string(e.what()).substr(0, kValueWidth);
      }
      break;
    case ContainerFormat::SYX: {
      f.length = files.Length(name);
      uint8_t channelByte = files.ReadAt(name, 2, 1)[0];
      f.channelText = ChannelText(channelByte).value_or("N/A");
      const uint8_t memoryBankByte = files.ReadAt(name, 5, 1)[0];
      ReadDate(app, name, f);
      type = RecogniseBank(format, name, f.length);
      f.memoryBankText = MemoryBankText(type, memoryBankByte);
      // A length in no row may still be a synth's full backup: several dumps back to back.
      if (type == BankType::NotRecognised && f.length <= kBackupReadLimit)
        if (const std::optional<Backup> backup = RecogniseBackup(files.ReadAll(name))) {
          f.backupText = BackupLongName(*backup);
          f.memoryBankText = BackupMemoryBanks(*backup);
        }
      break;
    }
    case ContainerFormat::BLK: {
      // The field lies in the header: one read of its 256 bytes, however long the file. A file
      // that ends within blanks has nothing to read; a header of blanks names nothing.
      const platform::Bytes header = files.ReadUpTo(name, 0, kBlkHeaderLength);
      std::optional<std::string> field = BlkTextField(header);
      if (!field && header.size() < kBlkHeaderLength) platform::ThrowErrno("read past end of", name, EIO);
      if (!field) field.emplace();
      f.bankName = BlkBankName(*field);
      f.bankNotes = BlkBankNotes(*field);
      f.length = files.Length(name);
      type = RecogniseBank(format, name, f.length);
      break;
    }
    case ContainerFormat::XOR:
      type = RecogniseBank(format, name, 0);
      f.length = files.Length(name);
      ReadDate(app, name, f);
      break;
  }
  f.typeText = f.backupText.empty() ? KindName(format, type) : f.backupText;
  return f;
}

void Line(App& app, int row, std::string_view label, int valueColumn, std::string_view value) {
  ui::WriteAt(app.screen, row, kLabelColumn, 15, 1, label);
  ui::WriteAt(app.screen, row, valueColumn, 14, 1, value);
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
  ui::ShowNotice(s, app.input, {{}, {"Hit a key to continue", 17, 26, ui::colour::kCyan, ui::colour::kBlue}});
}

}  // namespace bw::screens
