// The key in force for encrypted preference values. The stats loader owns it (its
// field dynamic_key) and binds that field here; until it does, and once its binding
// goes, the fallback key setting is in force.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Locator.h"

class CipherKey : public engine::Locator<const std::string, CipherKey> {
  public:
    // The bound field's current text, else the fallback key.
    static std::string inForce();
    // The fallback key setting (the build's default unless set otherwise).
    static std::string fallback();
    static bool bound() { return currentOrNull() != nullptr; }
};

// The keys the service's rotations replaced, newest first: a value stored under one of
// them is still read (and stored again under the key in force). The stats loader binds
// its list; nothing bound means none.
class ReplacedCipherKeys : public engine::Locator<const std::vector<std::string>, ReplacedCipherKeys> {
  public:
    static std::vector<std::string> all() {
        const auto* bound = currentOrNull();
        return bound ? *bound : std::vector<std::string>{};
    }
};
