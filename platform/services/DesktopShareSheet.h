// The share sheet of a desktop, which has none: the text goes on the clipboard,
// and the folder holding the first file opens in the desktop's file manager so the
// player can drag the picture wherever they want it. Nothing is written of its own.
// Reports "shared" to "clipboard" when the clipboard took the text, to "folder"
// when only the folder opened, and "not shared" when neither worked.
#pragma once

#include <functional>
#include <string>

#include "platform/services/ShareSheet.h"

namespace engine {

class Application;

class DesktopShareSheet : public ShareSheet {
  public:
    using Clipboard = std::function<bool(const std::string& text)>;

    // Opens folders through the application's opener (xdg-open with the path as
    // its only argument); the clipboard is SDL's unless another is given.
    explicit DesktopShareSheet(Application& application, Clipboard clipboard = {});

    void share(const ShareRequest& request) override;

    // SDL's clipboard; false when the video driver has none.
    static bool sdlClipboard(const std::string& text);

  private:
    Application& application_;
    Clipboard clipboard_;
};

}  // namespace engine
