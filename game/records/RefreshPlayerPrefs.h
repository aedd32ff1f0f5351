// The one-time wipe of the preference store on the first start of an installation
// (or the first start under a new product name). Its scene must be the first to
// touch the store, or what was written before is wiped.
#pragma once

#include "platform/core/Component.h"

class RefreshPlayerPrefs : public engine::Component {
  public:
    void start() override;
};
