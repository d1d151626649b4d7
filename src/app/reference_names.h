// The reference names data file, found beside the program once and kept for its run.
#pragma once

#include "banks/names.h"

namespace bw::app {

// From the data folder of a build tree (../data or ../../data beside the executable) or the
// installed share/bankwright; empty lists when there is none, and names show by number.
const banks::ReferenceNames& SharedReferenceNames();

}  // namespace bw::app
