// The value tables the parameter tables name, and the tables themselves by record kind; shared
// by the parameter files only.
#pragma once

#include <cstdint>
#include <vector>

#include "banks/params.h"

namespace bw::banks {

namespace tables {
extern const ValueNames kModSources, kLfoShapes, kOffOn, kStructures, kRepeats, kMixLoops, kBendRange, kRampTime,
    kPitchMacros, kFilterMacros, kEnvelopeMacros, kPanMacros, kPartBuses, kPlayModes, kVoiceModes, kPriorities,
    kTuningTables, kKeys, kProgramOff, kRoutings, kMix11, kEffectSources, kLfoRates, kDelayFactors,
    kSplitPoints, kEqFrequencies, kManual, kCompressorControls, kBusLetters, kDirections;
}  // namespace tables

namespace tables_detail {
std::vector<Param> PatchParameters();
std::vector<Param> PerformanceParameters(int fx1, int fx2);
std::vector<Param> SequenceParameters(int sequence, const std::vector<uint16_t>& chain);
}  // namespace tables_detail

}  // namespace bw::banks
