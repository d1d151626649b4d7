// The one description of a SysEx message in text and JSON.
#include "cli/message_text.h"

#include <cstdio>

#include "cli/common.h"

namespace bw::cli {

std::string HexByte(unsigned value) {
  // The 02 is a minimum width: 10 gives "0A", while a value above 0xFF would give more than two
  // digits. MessageJson hands in single bytes, so its texts have exactly two.
  char text[8];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

std::optional<int> MessageChannel(const banks::SysexMessage& m) {
  if (!m.channelByte) return std::nullopt;
  // The low four bits hold the channel counted from 0, so a channel byte of 0x32 gives 2 + 1 = 3.
  return (*m.channelByte & 0x0F) + 1;
}

std::string MessageVerdict(const banks::SysexMessage& m) {
  // This test comes first, so a foreign message gets its own verdict whatever FaultsOf would list
  // for it.
  if (ForeignMessage(m)) return "not a Wavestation message";
  const std::vector<std::string> faults = FaultsOf(m);
  if (faults.empty()) return "ok";
  std::string text = "FAULTS: ";
  for (size_t i = 0; i < faults.size(); ++i) text += (i ? "; " : "") + faults[i];
  return text;
}

Json MessageJson(const banks::SysexMessage& m, size_t index, bool names) {
  // Both helpers turn an absent byte into null, so a reader can tell "not there" from a byte that
  // is 0.
  auto hex = [](std::optional<uint8_t> v) { return v ? Json(HexByte(*v)) : Json(nullptr); };
  auto number = [](std::optional<uint8_t> v) { return v ? Json(*v) : Json(nullptr); };
  const std::optional<int> channel = MessageChannel(m);
  Json o = Json::object();
  o["index"] = index;
  o["offset"] = m.offset;
  o["length"] = m.length;
  // A totalLength of 0 goes out as null, just like a message without info.
  o["expectedLength"] = m.info && m.info->totalLength ? Json(m.info->totalLength) : Json(nullptr);
  o["terminated"] = m.terminated;
  o["wavestation"] = m.wavestation;
  o["type"] = hex(m.type);
  o["typeName"] = m.info ? Json(m.info->name) : Json(nullptr);
  o["channel"] = channel ? Json(*channel) : Json(nullptr);
  o["memoryBank"] = m.bank ? Json(banks::MemoryBankText(*m.bank)) : Json(nullptr);
  o["memoryBankByte"] = number(m.bank);
  o["number"] = number(m.number);
  o["checksum"] = Json{{"stored", number(m.storedChecksum)},
                       {"computed", number(m.computedChecksum)},
                       {"verdict", banks::ChecksumVerdictText(m.checksum)}};
  o["badNibbles"] = m.badNibbles;
  o["sound"] = m.Sound();
  o["foreign"] = ForeignMessage(m);
  o["faults"] = FaultsOf(m);
  o["nameKind"] = m.nameKind == banks::NameKind::None ? Json(nullptr) : Json(banks::NameKindText(m.nameKind));
  o["names"] = names ? Json(m.names) : Json::array();
  return o;
}

}  // namespace bw::cli
