// The translation table: every text the game shows in words, looked up by key. It
// is loaded on first use and lives for the process. With no language chosen it is
// the English file "I18n/EN" (or "I18n/en"), whatever the device language, which
// only tells GetLanguage(). A language the player chose (kept in the store) or the
// "LANGUAGE" setting loads "I18n/<code>" over the English texts, so a key the
// file lacks, or a file that is missing, still shows in English.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

    // (Re)builds the table from the English file and the chosen language's file.
    // Without the English file, logs an error naming it and leaves the table empty.
    static void LoadLanguage();

    // The chosen language's code ("DE"): the player's choice in the store, else the
    // "LANGUAGE" setting, else "" (English).
    static std::string ChosenLanguage();
    // Keeps the player's choice (a code with a translation file; "" forgets it)
    // in the store with a flush, rebuilds the table and puts the new texts into
    // every translated label at once. An unknown code is an error.
    static void ChooseLanguage(const std::string& code);
    // The codes of the translation files shipped, "EN" first.
    static std::vector<std::string> AvailableLanguages();

    // The device language as a two-letter code in lower case ("en", "es", "iw").
    static std::string GetLanguage();
    // The upper-case code for the platform's report of the system language.
    static std::string Get2LetterISOCodeFromSystemLanguage();
    // The mapping itself, for a language name as the platform reports it.
    static std::string codeForLanguage(std::string_view systemLanguage);

    // The translation of key with its "{0}" replaced by value (a number's place
    // differs between languages, so the text says where it goes).
    static std::string withValue(const std::string& key, const std::string& value);
    // The same with "{0}", "{1}", ... each replaced by the value of its number.
    static std::string withValues(const std::string& key, const std::vector<std::string>& values);

    // Forgets the table, so that the next use loads it again (for tests).
    static void reset();
};
