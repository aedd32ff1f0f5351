// A connection status that a test sets, in place of the running checker.
#pragma once

#include "platform/services/Reachability.h"

namespace testsupport {

class FixedReachability : public engine::Reachability {
  public:
    Status value = Status::kConnected;
    Status status() const override { return value; }
};

}  // namespace testsupport
