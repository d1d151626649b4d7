// One file removed when the process is ended by a signal it can catch.
#pragma once

#include <initializer_list>
#include <string>

namespace bw::platform {

// While it lives, every catchable signal that would end the process (all but those in
// handledElsewhere, which the caller stops on in order) first removes path, then ends the
// process as it would have. One at a time: a temporary file that must never be left behind.
class RemovedOnFatalSignal {
 public:
  RemovedOnFatalSignal(const std::string& path, std::initializer_list<int> handledElsewhere);
  ~RemovedOnFatalSignal();
  RemovedOnFatalSignal(const RemovedOnFatalSignal&) = delete;
  RemovedOnFatalSignal& operator=(const RemovedOnFatalSignal&) = delete;
};

}  // namespace bw::platform
