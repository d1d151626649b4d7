// bankwright inspect: the SysEx messages inside bank files, their checks and names; checksum fixing.
#include "platform/cli11.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "banks/backup.h"
#include "banks/formats.h"
#include "banks/sysex.h"
#include "banks/wsram.h"
#include "cli/common.h"
#include "cli/json.h"
#include "cli/message_text.h"
#include "cli/subcommand.h"

namespace bw::cli {

namespace {

using banks::BankType;
using banks::ContainerFormat;
using banks::SysexMessage;

// The command line as parsed. What goes with what, such as --fix-checksums with output, is checked
// by Inspect and not here.
struct InspectOptions {
  std::vector<std::string> files;
  std::string format;
  bool recursive = false;
  bool json = false;
  bool jsonLines = false;
  bool noNames = false;
  bool fixChecksums = false;
  std::string output;
};

// A checksum byte changed in memory: offset is its place in the file, from and to its old and new
// value. It is true of the disk only once the copy has been committed.
struct Fix {
  size_t message;  // 1-based
  size_t offset;
  uint8_t from;
  uint8_t to;
};

// The words in kPlural are picked by the number of the name kind, so their order must follow that
// enum, with the empty word for its value 0.
void PrintNames(std::ostream& out, const SysexMessage& m) {
  static const char* const kPlural[] = {"", "patches", "performances", "wave sequences"};
  out << "    " << m.names.size() << " "
      << (m.names.size() == 1 ? std::string(banks::NameKindText(m.nameKind)) : kPlural[static_cast<int>(m.nameKind)])
      << ":\n";
  // A cell is five characters of number, the name and a space: six cells of 14 make 84, four of 22
  // make 88, so both kinds fill lines of about the same length.
  size_t width = m.nameKind == banks::NameKind::WaveSequence ? 8 : 16;
  size_t perRow = width == 8 ? 6 : 4;
  // A single dump's one sound carries its own number; a bank's are numbered from 0.
  const size_t first = m.number && m.names.size() == 1 ? *m.number : 0;
  for (size_t i = 0; i < m.names.size(); ++i) {
    char number[24];
    std::snprintf(number, sizeof number, "%4zu ", first + i);
    std::string name = m.names[i];
    // The end of a row or of the list. With 35 names in rows of 4, index 3 ends the first row and
    // index 34 the list. The last name is not padded, which keeps blanks off the line's end.
    bool last = (i + 1) % perRow == 0 || i + 1 == m.names.size();
    if (!last) name.resize(width, ' ');
    out << number << name << (last ? "\n" : " ");
  }
}

// Parts the scanner could not tell are left out, so a damaged or foreign message gets a shorter
// line, and the verdict closes it in either case.
void PrintMessage(std::ostream& out, const SysexMessage& m, size_t index, bool names) {
  out << "#" << index << "  offset " << m.offset << "  length " << m.length;
  if (m.type) out << "  type " << HexByte(*m.type);
  if (m.info) out << "  " << m.info->name;
  out << "\n    ";
  if (std::optional<int> ch = MessageChannel(m)) out << "channel " << (*ch < 10 ? "0" : "") << *ch << "  ";
  if (m.bank) out << "bank " << banks::MemoryBankText(*m.bank) << "  ";
  if (m.number) out << "number " << static_cast<int>(*m.number) << "  ";
  // Only the stored checksum is tested, so the two must be set together.
  if (m.storedChecksum) {
    out << "checksum stored " << HexByte(*m.storedChecksum) << " computed " << HexByte(*m.computedChecksum) << "  ";
  }
  out << MessageVerdict(m) << "\n";
  if (names && !m.names.empty()) PrintNames(out, m);
}

// The size up to which --fix-checksums mends a file in memory; the largest Wavestation file, a
// full backup, is about 120 KB.
constexpr uint64_t kMendLimit = 16u << 20;
// Pieces a file is read in.
constexpr size_t kPiece = 1u << 20;

// Inspects one file as its messages are walked: each is printed when it ends, so no file is
// ever held whole. With --fix-checksums the file (within kMendLimit) is read at once, the
// checksums that may be mended are mended in a copy, and the copy is written.
class Inspector {
 public:
  // Good for one file: the counters start at zero here and Run does not reset them, so each file
  // and each repeated run takes a new Inspector. The options and both streams are held by
  // reference.
  Inspector(const InspectOptions& opt, std::ostream& out, std::ostream& err, std::optional<ContainerFormat> forced)
      : opt_(opt), out_(out), err_(err), forced_(forced) {}

  // out grew past outLimit (when not 0): stopped, to be run again straight to the output.
  struct TooMuchOutput {};

  // Returns the exit status of this one file. What throws before the report has begun goes to the
  // caller; later failures are written into the report, and TooMuchOutput is passed on.
  int Run(platform::Files& files, const std::string& path, size_t outLimit = 0) {
    outLimit_ = outLimit;
    RequireRegularFile(path);
    // A forced format wins over the extension. With neither the format stays empty, and the file
    // is read as raw SysEx from offset 0.
    format_ = forced_ ? forced_ : FormatFromExtension(path);
    // The copy may be written over the file itself: locked from the read on, as every rewrite is.
    platform::Files::Lock lock;
    // The lock is declared outside this condition so that it is held until Run returns, past the
    // commit of the copy.
    if (opt_.fixChecksums) lock = files.LockForWriting({opt_.output});
    platform::Files::Reader reader(files, path);
    const uint64_t length = reader.Length();
    kind_ = format_ ? banks::RecogniseBank(*format_, path, length) : BankType::NotRecognised;
    // Leaves before the SysEx part, as such a file has no messages. Inspect has already refused
    // --fix-checksums for it.
    if (format_ == ContainerFormat::WSRAM) return RunWsram(path, reader);
    // Held to the file's length: a start of 128 in a file of 50 bytes becomes 50, and nothing is
    // scanned.
    const size_t start = static_cast<size_t>(std::min<uint64_t>(format_ ? banks::SysexStart(*format_) : 0, length));
    if (opt_.fixChecksums) {
      // Checked before the memory is taken.
      if (length > kMendLimit) {
        throw std::runtime_error(path + ": " + std::to_string(length) +
                                 " bytes is more than any bank; --fix-checksums mends files of up to 16 MiB");
      }
      mended_.resize(static_cast<size_t>(length));
      size_t got = 0;
      // A read may bring less than asked, so this goes on until the buffer is full or a read
      // brings nothing; n starts at 1 just to enter the loop. A file that has become shorter, say
      // 600 bytes of 1000, is then cut to the 600 that came.
      for (size_t n = 1; n > 0 && got < mended_.size(); got += n) n = reader.Read(mended_.data() + got, mended_.size() - got);
      mended_.resize(got);
    }
    // A raw file of no known length is named as analyse names it: a full backup, when it is one.
    std::string bankType(banks::KindName(format_.value_or(ContainerFormat::SYX), kind_));
    std::string_view kindWord = KindWord(kind_);
    // Only this check needs the file whole, so it is read apart from the reader below, and only up
    // to the limit.
    if (kind_ == BankType::NotRecognised && format_ == ContainerFormat::SYX && length <= banks::kBackupReadLimit) {
      if (const std::optional<banks::Backup> backup = banks::RecogniseBackup(files.ReadAll(path))) {
        bankType = banks::BackupLongName(*backup);
        kindWord = "Backup";
      }
    }
    if (opt_.json) {
      // The object is written in three parts because the messages are printed while the file is
      // read: this head without its closing brace, the elements added by Message, and a tail
      // without its opening brace.
      Json head = Json::object();
      AddName(head, "file", path);
      head["format"] = format_ ? Json(FormatWord(*format_)) : Json(nullptr);
      head["length"] = length;
      head["kind"] = kindWord;
      head["bankType"] = bankType;
      head["sysexStart"] = start;
      std::string text = JsonLine(head);
      text.pop_back();  // the members go on after the message list
      out_ << text << ",\"messages\":[";
    } else {
      out_ << "File name         : " << Escaped(path) << "\n";
      out_ << "Format            : " << (format_ ? FormatTitle(*format_) : "unknown extension (read as raw SysEx)")
           << "\n";
      out_ << "File length       : " << length << " bytes\n";
      out_ << "Bank type         : " << bankType << "\n";
    }
    // The scanner is told where it starts so that message offsets count from the start of the
    // file. Message uses them as indexes into mended_, which includes the bytes before start;
    // without this the wrong bytes would be changed.
    banks::SysexScanner scanner([this](const SysexMessage& m) { Message(m); }, start);
    // A failure once the report has begun still ends it whole, with the error in it.
    std::optional<std::string> failure;
    bool written = false;
    try {
      // The scanner looks straight into mended_ while Message changes bytes in it. Values may
      // change during the walk, but the vector must not be resized.
      if (opt_.fixChecksums) {
        // Checksums are mended in place as their messages end, behind the walk.
        scanner.Feed(std::span<const uint8_t>(mended_).subspan(std::min(start, mended_.size())));
      } else {
        // At least one byte, since a read into an empty buffer would bring nothing and look like
        // the end; at most 1 MiB. A file of 861 bytes gets a buffer of 861.
        platform::Bytes buffer(static_cast<size_t>(std::clamp<uint64_t>(length, 1, kPiece)));
        uint64_t at = 0;
        for (size_t n; (n = reader.Read(buffer.data(), buffer.size())) > 0; at += n) {
          std::span<const uint8_t> piece(buffer.data(), n);
          // Skips what comes before start even when it is spread over several reads: with a start
          // of 128 and reads of 100, the first is dropped whole and the second loses 28.
          if (at < start) piece = piece.subspan(static_cast<size_t>(std::min<uint64_t>(n, start - at)));
          scanner.Feed(piece);
        }
      }
      // Comes before the copy is written: the scanner learns only here that no more bytes follow,
      // and a message it still reports must be counted with the rest.
      scanner.Finish();
      if (opt_.fixChecksums) {
        // Reached only when the whole walk went through. When the output is the input file itself,
        // the identity of the file as read is handed over before the commit. Written is set last,
        // so a throw from any step leaves it false.
        platform::Files::AtomicFile copy(files, opt_.output);
        if (files.SameFile(opt_.output, path)) copy.Expect(reader.Identity());
        copy.Append(mended_);
        copy.Commit();
        written = true;
      }
    } catch (const TooMuchOutput&) {
      // Says nothing about the file. InspectOne catches it and drops the text gathered so far,
      // which is only part of a report.
      throw;
    } catch (const std::exception& e) {
      failure = ErrorText(e);
      err_ << ErrorLine("inspect", *failure);
    }
    // The first that applies wins: a failure hides the rest, and a file without a known
    // Wavestation message is not recognised whatever its other messages are like. Mended messages
    // are not in faulty_, so with --fix-checksums this is the state of the copy.
    const int status = failure                             ? kExitFailure
                       : !anyOwn_                          ? kExitNotRecognised
                       : faulty_ > 0 || channels_.mixed    ? kExitDamaged
                                                           : kExitOk;
    if (opt_.json) {
      Json tail = Json::object();
      tail["skippedBytes"] = scanner.SkippedBytes();
      tail["mixedChannels"] = channels_.mixed;
      tail["sound"] = status == kExitOk;
      if (opt_.fixChecksums) {
        AddName(tail, "output", opt_.output);
        tail["written"] = written;
        Json fixed = Json::array();
        for (const Fix& f : fixes_) fixed.push_back(Json{{"message", f.message}, {"offset", f.offset}, {"from", f.from}, {"to", f.to}});
        tail["fixed"] = std::move(fixed);
        tail["notMended"] = notMended_;
      }
      if (failure) tail["error"] = JsonText(*failure);
      tail["status"] = status;
      // Drops the tail's opening brace, so its members continue the object begun by the head.
      out_ << "]," << JsonLine(tail).substr(1);  // the caller ends the object's line
    } else {
      PrintSummary(scanner, start, status, written);
    }
    return status;
  }

 private:
  // Called by the scanner for each message in file order. It counts, mends if asked, and prints;
  // the counts are what Run and PrintSummary work from afterwards.
  void Message(const SysexMessage& m) {
    const size_t index = ++index_;
    // A message with the Wavestation's mark but of a type missing from the message table does not
    // make the file a recognised one.
    anyOwn_ = anyOwn_ || (m.wavestation && m.info != nullptr);
    channels_.Add(m);
    foreign_ += ForeignMessage(m) ? 1 : 0;
    bool faulty = Faulty(m);
    std::vector<std::string> blockers;
    if (opt_.fixChecksums && faulty) {
      // An empty list means the checksum is the message's one fault. Otherwise the reasons are
      // printed with the message and its bytes stay as they are.
      blockers = banks::ChecksumMendBlockers(m);
      if (blockers.empty()) {
        // The checksum is the last byte but one, before the closing F7: a message of 861 bytes at
        // offset 0 has it at 859. The old value must be noted before it is overwritten.
        const size_t at = m.offset + m.length - 2;
        fixes_.push_back({index, at, mended_[at], *m.computedChecksum});
        mended_[at] = *m.computedChecksum;
        faulty = false;  // the checksum was its one fault
      } else {
        ++notMended_;
      }
    }
    faulty_ += faulty ? 1 : 0;
    if (opt_.json) {
      Json o = MessageJson(m, index, !opt_.noNames);
      if (!blockers.empty()) o["notMendedBecause"] = blockers;
      // The comma goes before each element but the first, as it is not known here whether another
      // message follows.
      out_ << (index > 1 ? "," : "") << JsonLine(o);
    } else {
      out_ << "\n";
      PrintMessage(out_, m, index, !opt_.noNames);
      if (!blockers.empty()) {
        out_ << "    not mended: ";
        for (size_t i = 0; i < blockers.size(); ++i) out_ << (i ? "; " : "") << blockers[i];
        out_ << "\n";
      }
    }
    // Checked after a whole message, so the text may pass the limit by one message. A limit of 0
    // skips the question, which matters when writing straight to an output that may not know its
    // position.
    if (outLimit_ != 0 && static_cast<size_t>(out_.tellp()) > outLimit_) throw TooMuchOutput{};
  }

  // A software RAM file holds no SysEx: it is checked by its own rules, the length, the "WSra"
  // mark and the length it states, every sequence's links inside its step area, and names of
  // printable characters (a control byte before a name's closing 00 is damage). Sounds are
  // numbered from 1 here, as the file's own faults number its sequences.
  int RunWsram(const std::string& path, platform::Files::Reader& reader) {
    const uint64_t length = reader.Length();
    std::vector<std::string> faults;
    std::optional<banks::WsramBank> bank;
    // The length is settled first, so a file of the wrong size is not read at all and gets this
    // one fault.
    if (length != banks::kWsramLength) {
      faults.push_back("a software RAM file is " + std::to_string(banks::kWsramLength) + " bytes long, this one " +
                       std::to_string(length));
    } else {
      platform::Bytes bytes(banks::kWsramLength);
      size_t got = 0;
      // Reads until the buffer is full or the file ends, as in Run; a file that became shorter
      // meanwhile is passed on at the length that came.
      for (size_t n = 1; n > 0 && got < bytes.size(); got += n) n = reader.Read(bytes.data() + got, bytes.size() - got);
      bytes.resize(got);
      try {
        // Only a BankFault is a finding about the file. Any other exception leaves Run and is
        // reported as a failure to inspect it.
        bank = banks::ReadWsram(bytes);
      } catch (const banks::BankFault& e) {
        faults.emplace_back(e.what());
      }
    }
    const banks::BankListing names = bank ? banks::ListBank(*bank) : banks::BankListing{};
    // Must come before the status is worked out, since a bank that reads well may still have a
    // fault in a name.
    if (bank) NameFaults(*bank, faults);
    const int status = faults.empty() ? kExitOk : kExitDamaged;
    const std::string bankType(banks::KindName(ContainerFormat::WSRAM, kind_));
    if (opt_.json) {
      // Carries the same members as the object for a SysEx file, with an empty message list and a
      // null start, so one reader can take both; contents, faults and names are added.
      Json o = Json::object();
      AddName(o, "file", path);
      o["format"] = FormatWord(ContainerFormat::WSRAM);
      o["length"] = length;
      o["kind"] = KindWord(kind_);
      o["bankType"] = bankType;
      o["sysexStart"] = nullptr;
      o["messages"] = Json::array();
      o["skippedBytes"] = 0;
      o["mixedChannels"] = false;
      o["sound"] = status == kExitOk;
      o["contents"] = bank ? Json(banks::CountsText(*bank) + " (" + banks::StepsText(*bank) + ")") : Json(nullptr);
      o["faults"] = faults;
      // With --no-names, or when the bank could not be read, the three lists are present but
      // empty.
      const bool shown = bank && !opt_.noNames;
      o["names"] = Json{{"performances", shown ? Json(names.performances) : Json::array()},
                        {"patches", shown ? Json(names.patches) : Json::array()},
                        {"sequences", shown ? Json(names.sequences) : Json::array()}};
      o["status"] = status;
      out_ << JsonLine(o) << "\n";
      return status;
    }
    out_ << "File name         : " << Escaped(path) << "\n";
    out_ << "Format            : " << FormatTitle(ContainerFormat::WSRAM) << "\n";
    out_ << "File length       : " << length << " bytes\n";
    out_ << "Bank type         : " << bankType << "\n";
    if (bank) out_ << "Contents          : " << banks::CountsText(*bank) << " (" << banks::StepsText(*bank) << ")\n";
    if (bank && !opt_.noNames) {
      PrintNameList(names.performances, "performances", 16);
      PrintNameList(names.patches, "patches", 16);
      PrintNameList(names.sequences, "wave sequences", 8);
    }
    out_ << "Result            : ";
    if (faults.empty()) {
      out_ << "sound\n";
    } else {
      out_ << "FAULTS: ";
      for (size_t i = 0; i < faults.size(); ++i) out_ << (i ? "; " : "") << Escaped(faults[i]);
      out_ << "\n";
    }
    return status;
  }

  // Adds at most one fault for each name and looks no further than its first 00. The bytes 41 07
  // 00 are reported for 07, while 41 00 07 passes because the 07 lies behind the end. Bytes from
  // 20 up are accepted.
  static void NameFaults(const banks::WsramBank& bank, std::vector<std::string>& faults) {
    const auto check = [&](std::span<const uint8_t> name, const std::string& what) {
      for (uint8_t b : name) {
        if (b == 0x00) return;
        if (b < 0x20) {
          faults.push_back(what + "'s name holds the control byte " + HexByte(b));
          return;
        }
      }
    };
    // The name is the first 16 bytes of the record. The index counts from 0 and the fault from 1,
    // so the record at index 0 is reported as performance 1.
    for (int p = 0; p < banks::kPerformanceCount; ++p)
      check(std::span(bank.performances).subspan(banks::RecordOffset(banks::SoundKind::Performance, p), 16),
            "performance " + std::to_string(p + 1));
    for (int p = 0; p < banks::kPatchCount; ++p)
      check(std::span(bank.patches).subspan(banks::RecordOffset(banks::SoundKind::Patch, p), 16), "patch " + std::to_string(p + 1));
    for (size_t n = 0; n < bank.sequences.size(); ++n) check(bank.sequences[n].name, "wave sequence " + std::to_string(n + 1));
  }

  void PrintNameList(const std::vector<std::string>& names, const char* plural, size_t width) {
    out_ << "    " << names.size() << " " << plural << ":\n";
    const size_t perRow = width == 8 ? 6 : 4;
    for (size_t i = 0; i < names.size(); ++i) {
      char number[24];
      std::snprintf(number, sizeof number, "%4zu ", i);
      std::string name = Printable(names[i]);
      const bool last = (i + 1) % perRow == 0 || i + 1 == names.size();
      // Pads to the column but does not shorten: resizing to the width alone would cut a name that
      // is longer once made printable.
      if (!last) name.resize(std::max(name.size(), width), ' ');
      out_ << number << name << (last ? "\n" : " ");
    }
  }

  // written: the copy is in place; nothing is told as done that failed.
  void PrintSummary(const banks::SysexScanner& scanner, size_t start, int status, bool written) {
    out_ << "\nMessages          : " << index_ << " from offset " << start << ", " << scanner.SkippedBytes()
         << " bytes outside them\n";
    // Foreign messages are left out of the total: 5 messages with 1 foreign and 2 faulty print as
    // 2 of 4 with faults, followed by the 1 other message.
    const size_t own = index_ - foreign_;
    out_ << "Result            : ";
    if (status == kExitNotRecognised) {
      out_ << "no Wavestation messages: not a recognised bank\n";
    } else {
      if (faulty_ == 0) {
        out_ << own << (own == 1 ? " message, sound" : " messages, all sound");
      } else {
        out_ << faulty_ << " of " << own << " messages with faults";
      }
      if (foreign_ > 0) out_ << "; " << foreign_ << (foreign_ == 1 ? " other message" : " other messages") << " not Wavestation";
      // The synth takes a dump on its own channel only: such a bank loads in part.
      if (channels_.mixed) out_ << "; FAULT: mixed channels";
      out_ << "\n";
    }
    if (!opt_.fixChecksums) return;
    for (const Fix& f : fixes_) {
      // The list was filled while mending in memory, so its wording depends on whether the copy
      // was committed.
      out_ << (written ? "Fixed" : "Not fixed (nothing written):") << " checksum of message #" << f.message
           << " at offset " << f.offset << ": " << HexByte(f.from) << " -> " << HexByte(f.to) << "\n";
    }
    if (notMended_ > 0) {
      out_ << "Not mended        : " << notMended_ << (notMended_ == 1 ? " message" : " messages")
           << " with faults besides the checksum, left as they are (see \"not mended\" above)\n";
    }
    if (!written) {
      out_ << "Nothing written to " << Escaped(opt_.output) << "\n";
      return;
    }
    // With no fix made, mended_ still holds the bytes as they were read, hence the identical copy.
    out_ << (fixes_.empty() ? "No checksum was mended; wrote an identical copy to " : "Wrote ") << Escaped(opt_.output)
         << "\n";
  }

  const InspectOptions& opt_;
  std::ostream& out_;
  std::ostream& err_;
  std::optional<ContainerFormat> forced_;
  std::optional<ContainerFormat> format_;
  BankType kind_ = BankType::NotRecognised;
  size_t outLimit_ = 0;
  // Counts all messages, foreign ones too, and gives each the number it is printed with, from 1.
  size_t index_ = 0;
  size_t foreign_ = 0;
  size_t faulty_ = 0;
  size_t notMended_ = 0;
  bool anyOwn_ = false;
  banks::ChannelsSeen channels_;
  // The whole file from its first byte, header included; filled only with --fix-checksums.
  platform::Bytes mended_;
  std::vector<Fix> fixes_;
};

// Small files are inspected a few at once on worker threads, their text kept until its turn;
// one whose text outgrows this is inspected again straight to the output.
constexpr size_t kKeptOutput = 256u << 10;

// Runs on a worker thread, so it writes to streams of its own and leaves the shared output alone.
// The text is handed over only when Run has returned; after an exception the outcome is made anew
// from the error.
FileOutcome InspectOne(platform::Files& files, const std::string& path, const InspectOptions& opt,
                       std::optional<ContainerFormat> forced, const Report& report) {
  FileOutcome o;
  std::ostringstream out;
  std::ostringstream err;
  try {
    o.status = Inspector(opt, out, err, forced).Run(files, path, kKeptOutput);
    o.out = out.str();
    o.err = err.str();
  } catch (const Inspector::TooMuchOutput&) {
    // The partial text is dropped and Inspect runs the file again when its turn comes. With
    // --fix-checksums this does not write twice, as the limit is hit during the walk, before the
    // copy is begun.
    o.inlineRun = true;
  } catch (const std::exception& e) {
    return report.FailedOutcome(path, ErrorText(e));
  }
  return o;
}

int Inspect(const InspectOptions& opt, Report& report) {
  Context& context = report.context;
  // One input and one output: with several files or a walked folder the copies would all go to the
  // same place.
  if (opt.fixChecksums && (opt.output.empty() || opt.files.size() != 1 || opt.recursive)) {
    return report.Refuse(kExitUsage, "--fix-checksums takes exactly one FILE and -o OUT");
  }
  if (!opt.output.empty() && !opt.fixChecksums) return report.Refuse(kExitUsage, "-o is only used with --fix-checksums");
  // Uses the same rule as the Inspector, --format before the extension, so the answer given here
  // is the format the file would be read as.
  if (opt.fixChecksums &&
      (opt.format.empty() ? FormatFromExtension(opt.files[0]) : FormatFromWord(opt.format)) == ContainerFormat::WSRAM) {
    return report.Refuse(kExitUsage, opt.files[0] +
                                         ": a software RAM file carries no checksums (its data is plain bytes): nothing to "
                                         "mend, nothing written");
  }
  FilesRef files(context);
  std::optional<ContainerFormat> forced;
  if (!opt.format.empty()) forced = FormatFromWord(opt.format);
  int status = kExitOk;
  bool first = true;
  // Opens the report of one file: an item in JSON, or in text a blank line before all but the
  // first. It is called only when there is something to print, so an outcome without text leaves
  // no empty gap.
  auto begin = [&] {
    if (opt.json) report.BeginItem();
    else if (!first) context.out << "\n";
    first = false;
  };
  auto end = [&] {
    if (opt.json) report.EndItem();
  };
  // The first function does the inspecting and changes nothing shared here; printing, first and
  // the status belong to the second, which handles the finished outcomes.
  FileBatches batches(
      [&](const std::string& path) { return InspectOne(*files, path, opt, forced, report); },
      [&](FileOutcome& o) {
        if (o.inlineRun) {
          begin();
          // A new Inspector without a limit, printing straight to the output. Its status replaces
          // the one of the run that was stopped and is counted below.
          o.status = Inspector(opt, context.out, context.err, forced).Run(*files, o.path);
          end();
        } else {
          if (!o.err.empty()) context.err << o.err;  // a write to it flushes the output
          if (!o.out.empty()) {
            begin();
            context.out << o.out;
            end();
          }
        }
        status = WorseStatus(status, o.status);
      },
      256);
  // A path that cannot be walked is added as a finished outcome and not printed at once, so that
  // its error keeps its place among the files.
  ForEachFile(
      opt.files, opt.recursive, [&](const std::string& path) { batches.Add(path); },
      [&](const std::string& path, const std::string& message) { batches.AddDone(report.FailedOutcome(path, message)); });
  // The last batch may not be full, and the status is complete only after its outcomes have been
  // handled.
  batches.Flush();
  return status;
}

// The options are taken by value because json is changed here: --json-lines implies it, and the
// code above asks only about json.
int Run(InspectOptions opt, Context& context) {
  opt.json = opt.json || opt.jsonLines;
  return RunReported(context, "inspect", opt.json, PerFileShape(opt.files.size(), opt.recursive, opt.jsonLines),
                     [&](Report& report) { return Inspect(opt, report); });
}

}  // namespace

Registered AddInspect(CLI::App& app, Context& context) {
  auto opt = std::make_shared<InspectOptions>();
  CLI::App* sub = app.add_subcommand("inspect", "List the SysEx messages inside bank files: type, channel, bank, checksum, names");
  sub->add_option("FILE", opt->files, "Bank files (directories with -r)")->required();
  AddFormatOption(sub, opt->format, "Read every file as this format instead of by its extension");
  AddRecursiveFlag(sub, opt->recursive, "Walk directories and inspect every file in them");
  AddJsonPerFileFlags(sub, opt->json, opt->jsonLines, true);
  sub->add_flag("--no-names", opt->noNames, "Leave out the patch, performance and wave sequence names");
  sub->add_flag("--fix-checksums", opt->fixChecksums,
                "Write a copy of FILE with each wrong checksum corrected where it is the message's only fault (needs -o)");
  sub->add_option("-o,--output", opt->output, "Where --fix-checksums writes the copy");
  sub->footer(
      "Exit status: 0 every message sound, 1 a file could not be read or written, 2 usage error,\n"
      "3 no Wavestation message in a file, 4 a message with a bad checksum or broken framing\n"
      "(with --fix-checksums: what is still wrong in the copy). Well-framed messages of other\n"
      "devices are listed as such and are no fault. --fix-checksums mends a checksum only in a\n"
      "message whose header, type and length agree with the message table and whose data bytes\n"
      "are all nibbles (00-0F); any other damaged message is copied as it is and listed as not mended.\n"
      "A software RAM file (.wsram) holds no SysEx: it is checked by its own rules (length, mark, the links of\n"
      "every wave sequence, names without control bytes), status 4 when it is damaged; it has no checksums to fix.");
  // Run gets a copy of the shared options, so what was parsed stays unchanged.
  return {sub, [opt, &context] { return Run(*opt, context); }, {}, ReportShape::LinePerFile};
}

}  // namespace bw::cli
