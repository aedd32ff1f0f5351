// The translation table: every text the game shows in words, looked up by key. It
// is loaded from the English file "I18n/EN" (or "I18n/en") on first use and lives
// for the process; the device language only tells GetLanguage().
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

class I18n {
  public:
    // The table. Looking up a key it lacks is an error that names the key.
    class Table {
      public:
        const std::string& operator[](const std::string& key) const;
        bool contains(const std::string& key) const { return texts_.count(key) != 0; }
        std::size_t size() const { return texts_.size(); }
        bool empty() const { return texts_.empty(); }
        void clear() { texts_.clear(); }
        void set(std::string key, std::string text) { texts_[std::move(key)] = std::move(text); }
        const std::unordered_map<std::string, std::string>& all() const { return texts_; }

      private:
        std::unordered_map<std::string, std::string> texts_;
    };

    I18n() = delete;

    // The table, loaded on first use.
    static Table& Fields();
    static void setFields(Table table);

    // (Re)builds the table from the English file. Without one, logs an error naming
    // it and leaves the table empty.
    static void LoadLanguage();

    // The device language as a two-letter code in lower case ("en", "es", "iw").
    static std::string GetLanguage();
    // The upper-case code for the platform's report of the system language.
    static std::string Get2LetterISOCodeFromSystemLanguage();
    // The mapping itself, for a language name as the platform reports it.
    static std::string codeForLanguage(std::string_view systemLanguage);

    // Forgets the table, so that the next use loads it again (for tests).
    static void reset();
};
