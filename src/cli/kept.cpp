// bankwright restore and kept: the sounds kept before the program wrote over synth slots,
// listed and written back.
#include "platform/cli11.h"

#include <ostream>

#include "app/keep_session.h"
#include "app/kept_sounds.h"
#include "cli/common.h"
#include "cli/subcommand.h"
#include "cli/synth_session.h"

namespace bw::cli {

namespace {

// Gives kept sounds back to the synth and lists those in the kept folder. Restore takes either the
// files named or, through LastUnrestored, the latest run not yet given back; it gathers them all
// first, then opens the connection and writes them one by one, marking each file that went
// through. Kept reads the same folder, chosen by KeptDir, and sends nothing. The restored mark
// links the two: Restore sets it, LastUnrestored skips files that have it, and Kept shows it.
struct RestoreOptions {
  std::vector<std::string> files;
  LinkOptions link;
  bool json = false;
};

struct KeptOptions {
  bool json = false;
};

// A folder set in the context's synth settings goes before the program's usual one; an empty
// setting counts as none.
std::string KeptDir(Context& context) {
  if (context.synth && !context.synth->keptDir.empty()) return context.synth->keptDir;
  return app::KeptDirectory();
}

// The last kept file not given back yet, with every other not given back of its run.
std::vector<app::KeptSound> LastUnrestored(const std::string& dir) {
  // Both loops below walk this list from its end, so they rely on ListKept putting the latest
  // sound last.
  std::vector<app::KeptSound> all = app::ListKept(dir);
  std::string session;
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (!it->restored) {
      session = it->session;
      break;
    }
  }
  std::vector<app::KeptSound> chosen;
  if (session.empty()) return chosen;
  // The last kept first, as an audition gives its slots back.
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (!it->restored && it->session == session) chosen.push_back(*it);
  // With A (run 1, waiting), B (run 2, waiting), C (run 2, given back) and D (run 2, waiting), D
  // sets the run and the result is D, B. A waits until run 2 is done.
  return chosen;
}

int Restore(const RestoreOptions& opt, Context& context, Report& report) {
  std::vector<app::KeptSound> kept;
  if (opt.files.empty()) {
    const std::string dir = KeptDir(context);
    kept = LastUnrestored(dir);
    if (kept.empty()) return report.Refuse(kExitFailure, "nothing kept waits to be given back (in " + dir + ")");
  } else {
    // The first file that cannot be read or fails its check ends the command, even when earlier
    // ones were good. No connection has been opened by then.
    for (const std::string& path : opt.files) {
      std::string error;
      std::optional<app::KeptSound> sound = app::ReadKept(path, error);
      if (!sound) return report.Refuse(kExitFailure, path + ": " + error + "; nothing was sent");
      // Checked before anything goes out, so that a damaged file stops the run before it starts.
      if (!midi::CheckKeptDump(sound->dump, error))
        return report.Refuse(kExitFailure, path + ": " + error + "; nothing was sent");
      kept.push_back(std::move(*sound));
    }
  }
  // Opened after all the checks, so a refusal above does not need a synth to be connected.
  SynthConnection synth(context, opt.link);
  Json done = Json::array();
  int status = kExitOk;
  for (const app::KeptSound& sound : kept) {
    std::string error;
    // A failed write does not stop the run: the rest are still tried, and status keeps the failure
    // whatever follows.
    const bool ok = app::WriteBackKept(synth.Link(), sound, error);
    // Recorded before the file is marked, so restored tells whether the synth took the sound, not
    // whether the mark was made.
    done.push_back(Json{{"file", JsonText(sound.path)}, {"slot", sound.slot}, {"restored", ok}});
    if (!ok) {
      report.Error(error);
      status = kExitFailure;
      continue;
    }
    try {
      // Marked only after a successful write; a file whose write failed stays unmarked and is
      // chosen again by the next restore without file names.
      app::MarkRestored(sound.path);
    } catch (const std::exception& e) {
      // The sound is in the synth already, so status is left alone. Without its mark the file
      // still counts as waiting.
      report.Error(sound.path + ": given back, but it could not be marked so (" + ErrorText(e) + ")");
    }
    if (!opt.json) context.out << "Gave back " << sound.slot << " from " << Escaped(sound.path) << "\n";
  }
  report.fields["restored"] = std::move(done);
  return status;
}

int Kept(const KeptOptions& opt, Context& context, Report& report) {
  const std::string dir = KeptDir(context);
  Json list = Json::array();
  for (const app::KeptSound& sound : app::ListKept(dir)) {
    std::string error;
    // An empty result means the dump failed its check. The entry is listed all the same, with
    // sound false and a null name, and the text line shows the error.
    const std::optional<midi::KeptTarget> slot = midi::CheckKeptDump(sound.dump, error);
    std::string name;
    if (slot && sound.dump.size() < 1000) {
      const size_t from = 7;
      const std::vector<uint8_t> decoded = banks::DecodeNibbles(sound.dump, from, 16);
      name = banks::DisplayName(decoded);
    }
    list.push_back(Json{{"file", JsonText(sound.path)}, {"date", sound.date}, {"port", JsonText(sound.port)}, {"slot", sound.slot},
                        {"name", slot ? Json(JsonText(name)) : Json(nullptr)}, {"restored", sound.restored},
                        {"sound", slot.has_value()}});
    if (!opt.json) {
      context.out << sound.date << "  " << sound.slot << "  \"" << Printable(name) << "\"  "
                  << (sound.restored ? "given back" : "NOT given back") << (slot ? "" : "  (damaged: " + error + ")")
                  << "  " << Escaped(sound.path) << "\n";
    }
  }
  report.fields["folder"] = JsonText(dir);
  // This has to come before the next line, which moves list away and would leave nothing to test.
  if (!opt.json && list.empty()) context.out << "Nothing kept in " << Escaped(dir) << "\n";
  report.fields["kept"] = std::move(list);
  return kExitOk;
}

}  // namespace

Registered AddRestore(CLI::App& app, Context& context) {
  // CLI11 fills the bound members after this function has returned, so the callback holds a share
  // of the options to keep them alive.
  auto opt = std::make_shared<RestoreOptions>();
  CLI::App* sub = app.add_subcommand("restore", "Write kept sounds back into the synth slots they came from");
  sub->add_option("KEPT-FILE", opt->files, "Kept files (default: the last write not given back yet, with the rest of its run)");
  sub->add_option("--in", opt->link.in, "MIDI input the synth answers on (default: ports.cfg's, else the first)");
  sub->add_option("--out", opt->link.out, "MIDI output to the synth (default: ports.cfg's, else the first)");
  sub->add_option("--api", opt->link.api, "Use only this MIDI system")->check(CLI::IsMember({"alsa", "jack"}));
  sub->add_option("--channel", opt->link.channel, "The synth's MIDI channel (default 1)")->check(CLI::Range(1, 16));
  AddJsonFlag(sub, opt->json);
  sub->footer(
      "Each kept file is checked whole (framing, length, checksum, the slot it names) before\n"
      "anything is sent, and each write waits for the synth's confirmation. A kept file given back\n"
      "stays, marked with a .restored file beside it. Exit status: 0 all given back, 1 failure.");
  return {sub, [opt, &context] {
            return RunReported(context, "restore", opt->json, ReportShape::OneObject,
                               [&](Report& report) { return Restore(*opt, context, report); },
                               Json{{"restored", Json::array()}});
          },
          [] { return Json{{"restored", Json::array()}}; }};
}

Registered AddKept(CLI::App& app, Context& context) {
  auto opt = std::make_shared<KeptOptions>();
  CLI::App* sub = app.add_subcommand("kept", "List the sounds kept before the program wrote over synth slots");
  AddJsonFlag(sub, opt->json);
  sub->footer("The folder is $XDG_DATA_HOME/bankwright/kept/ (~/.local/share/bankwright/kept/); the program\n"
              "never removes a file from it.");
  // The empty folder and kept fields are given twice, here and in the last function returned; a
  // new field belongs in both.
  return {sub, [opt, &context] {
            return RunReported(context, "kept", opt->json, ReportShape::OneObject,
                               [&](Report& report) { return Kept(*opt, context, report); },
                               Json{{"folder", nullptr}, {"kept", Json::array()}});
          },
          [] { return Json{{"folder", nullptr}, {"kept", Json::array()}}; }};
}

}  // namespace bw::cli
