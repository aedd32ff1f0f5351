// The key in force for encrypted preference values. The stats loader owns it (its
// field dynamic_key) and binds that field here; until it does, and whenever it
// unbinds, the fallback key setting is in force.
#pragma once

#include <string>

class CipherKey {
  public:
    // The bound field's current text, else the fallback key.
    static std::string inForce();
    // The fallback key setting ("KV_PLOW_BRICK_ZEN_YAXH" unless set otherwise).
    static std::string fallback();
    // The field that holds the key in force; nullptr unbinds. Not owned: the owner
    // unbinds before the field dies.
    static void bind(const std::string* keyField) { bound_ = keyField; }
    static bool bound() { return bound_ != nullptr; }

  private:
    static inline const std::string* bound_ = nullptr;
};
