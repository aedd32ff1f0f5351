// The key in force for encrypted preference values. The stats loader owns it (its
// field dynamic_key) and binds that field here; until it does, and once its binding
// goes, the fallback key setting is in force.
#pragma once

#include <string>

#include "platform/core/Locator.h"

class CipherKey : public engine::Locator<const std::string, CipherKey> {
  public:
    // The bound field's current text, else the fallback key.
    static std::string inForce();
    // The fallback key setting (the build's default unless set otherwise).
    static std::string fallback();
    static bool bound() { return currentOrNull() != nullptr; }
};
