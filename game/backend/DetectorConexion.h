// The connectivity watch: starts the platform's reachability checker with the 204
// check method when its scene object is created. It shows nothing; the reward
// formula reads the checker's status (only connected counts as a connection).
#pragma once

#include "platform/core/Component.h"

class DetectorConexion : public engine::Component {
  public:
    void awake() override;
};

// The same watch under its second name; either may be placed in a scene.
class DetectorConexionV2 : public DetectorConexion {};
