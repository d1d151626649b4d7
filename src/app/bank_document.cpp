/*
 * Loads a bank file into a library of sound banks and saves edited ones together. Software RAM
 * files are made anew from the library, while the others have their banks encoded back into the
 * bytes kept from reading. The identity taken at reading goes with the write and is renewed after
 * it, so a document can be saved again.
 */
#include "app/bank_document.h"

#include "banks/references.h"
#include "banks/step_pool.h"
#include "banks/sysex.h"
#include "banks/wsram.h"

namespace bw::app {

BankDocument ReadBankDocument(platform::Files& files, const std::string& path, banks::ContainerFormat format,
                              uint64_t limit) {
  BankDocument doc;
  doc.path = path;
  doc.format = format;
  if (files.Length(path) > limit) throw banks::BankFault("too large to be a bank file");
  doc.identity.emplace();
  doc.bytes = files.ReadAll(path, *doc.identity);
  if (format == banks::ContainerFormat::WSRAM) {
    const banks::WsramBank sounds = banks::ReadWsram(doc.bytes);
    doc.wsramMark = sounds.fileMark;
    doc.library = banks::LibraryFromWsram(sounds);
    return doc;
  }
  const size_t start = banks::SysexStart(format);
  // A file shorter than the container's start is read from its end, so the offset never lies past
  // the data.
  doc.library = banks::ReadLibrary(doc.bytes, start < doc.bytes.size() ? start : doc.bytes.size());
  if (doc.library.messages == 0) throw banks::BankFault("holds no Wavestation dump");
  return doc;
}

void WriteBankDocuments(platform::Files& files, const std::vector<BankDocument*>& changed) {
  std::vector<platform::Files::PendingFile> outputs;
  for (BankDocument* doc : changed) {
    if (doc->format == banks::ContainerFormat::WSRAM) {
      outputs.push_back({doc->path, banks::WsramFromLibrary(doc->library, doc->wsramMark), doc->identity});
      continue;
    }
    for (const banks::HeldBank& b : doc->library.banks) banks::WriteBack(doc->bytes, b);
    outputs.push_back({doc->path, doc->bytes, doc->identity});
  }
  const std::vector<platform::FileIdentity> written = files.WriteAllOrNothing(outputs);
  // Reached only when the write succeeded; each document added one output, so the indexes match.
  for (size_t i = 0; i < changed.size(); ++i) {
    changed[i]->identity = written[i];
    for (banks::HeldBank& b : changed[i]->library.banks) b.changed = false;
  }
}

}  // namespace bw::app
