// Facts about the application and the few things it asks of the system.
#pragma once

#include <functional>
#include <string>

namespace engine {

class Application {
  public:
    Application();

    std::string productName() const;
    std::string version() const;
    // Our engine's own version text.
    static std::string engineVersion();
    std::string packageId() const;

    // The system language as an English name ("English", "Spanish", "Hebrew"), from
    // the locale of the environment (LC_ALL, LC_MESSAGES, LANG); "Unknown" without one.
    std::string systemLanguage() const;
    // The locale code of the environment ("es_ES"), "" without one.
    static std::string systemLocale();

    // The folder for the user's data (store, log), created on first use:
    // $FIZZMARROW_DATA, else $XDG_DATA_HOME/fizzmarrow, else ~/.local/share/fizzmarrow.
    std::string persistentDataPath() const;
    // A folder for temporary files: $XDG_CACHE_HOME/fizzmarrow or ~/.cache/fizzmarrow.
    std::string temporaryCachePath() const;
    void setPersistentDataPath(std::string path) { dataPath_ = std::move(path); }
    void setTemporaryCachePath(std::string path) { cachePath_ = std::move(path); }

    // Opens an address in the browser (or the store). The desktop opener runs
    // xdg-open with the address as its only argument; no shell sees it.
    bool openUrl(const std::string& url);
    void setUrlOpener(std::function<bool(const std::string&)> opener) { opener_ = std::move(opener); }

    bool isFocused() const { return focused_; }

  private:
    friend class Engine;
    std::function<bool(const std::string&)> opener_;
    std::string dataPath_;
    std::string cachePath_;
    bool focused_ = true;
};

}  // namespace engine
