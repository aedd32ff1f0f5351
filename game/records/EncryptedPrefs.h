// Encrypted preference values under the key in force. Reading forgives one thing:
// a value written before the backend's key arrived (a first start offline, a level
// won before the stats reply) is still under the fallback key. Such a value is read
// under the fallback key and stored again under the key in force, so it is not lost.
#pragma once

#include <functional>
#include <string>

class EncryptedPrefs {
  public:
    // Encrypts plain under the key in force and stores it (no flush).
    static void write(const std::string& prefKey, const std::string& plain);

    // Decrypts the stored text under the key in force and hands the plain text to
    // accept, which throws when it cannot use it. When either step fails and the key
    // in force is not the fallback key, both are tried once more under the fallback
    // key; if that works the plain text is stored again under the key in force. When
    // both fail the first error goes to the caller. The key must exist.
    static void read(const std::string& prefKey, const std::function<void(const std::string& plain)>& accept);
};
