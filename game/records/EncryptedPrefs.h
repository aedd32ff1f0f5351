// Encrypted preference values under the key in force. Reading forgives two things:
// a value written before the backend's key arrived (a first start offline, a level
// won before the stats reply) is still under the fallback key, and one written before
// the service rotated its key is under a replaced key. Such a value is read under that
// key and stored again under the key in force, so it is not lost.
#pragma once

#include <functional>
#include <string>

class EncryptedPrefs {
  public:
    // Encrypts plain under the key in force and stores it (no flush).
    static void write(const std::string& prefKey, const std::string& plain);

    // Decrypts the stored text under the key in force and hands the plain text to
    // accept, which throws when it cannot use it. When either step fails, both are
    // tried under each replaced key, newest first, then under the fallback key; the
    // first that works has the plain text stored again under the key in force. When
    // all fail the error under the key in force goes to the caller. The key must exist.
    static void read(const std::string& prefKey, const std::function<void(const std::string& plain)>& accept);
};
