// The reference names data file, found beside the program once and kept for its run.
#pragma once

#include "banks/names.h"

namespace bw::app {

// From the program's data folder, found by the rule of the installed data (beside the program,
// the configured prefix, the build tree's source data); empty lists when there is none, and
// names show by number.
const banks::ReferenceNames& SharedReferenceNames();

}  // namespace bw::app
