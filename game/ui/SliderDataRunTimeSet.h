// The queue of pop-up messages: one for the process, outliving every scene.
#pragma once

#include <memory>

#include "game/ui/RuntimeSet.h"
#include "game/ui/SliderData.h"

class SliderDataRunTimeSet : public RuntimeSet<std::shared_ptr<SliderData>> {
  public:
    // The queue every scene's panel and the facade use.
    static SliderDataRunTimeSet& shared();
};
