/*
 * Shares by trying both routes and reporting through the request before share() returns. The text
 * is tried first, then the folder, whatever came of the text; one complete() call follows, and the
 * clipboard wins when both worked.
 */
#include "platform/services/DesktopShareSheet.h"

#include <SDL.h>

#include <filesystem>

#include "platform/core/Application.h"
#include "platform/core/Log.h"

namespace engine {

DesktopShareSheet::DesktopShareSheet(Application& application, Clipboard clipboard)
    : application_(application), clipboard_(clipboard ? std::move(clipboard) : Clipboard(sdlClipboard)) {}

bool DesktopShareSheet::sdlClipboard(const std::string& text) {
    // Without SDL's video subsystem there is no clipboard to ask: false, with no warning.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        Log::warning(std::string("no clipboard: ") + SDL_GetError());
        return false;
    }
    return true;
}

void DesktopShareSheet::share(const ShareRequest& request) {
    const bool copied = !request.text().empty() && clipboard_(request.text());
    bool opened = false;
    if (!request.files().empty()) {
        std::error_code ec;
        // Made absolute first: a bare "pic.png" has no parent folder of its own.
        const std::filesystem::path folder = std::filesystem::absolute(request.files().front(), ec).parent_path();
        // The opener gets the folder's path as its only argument; no shell reads it.
        if (!ec && std::filesystem::is_directory(folder, ec)) opened = application_.openUrl(folder.string());
    }
    if (copied) {
        request.complete(ShareResult::kShared, "clipboard");
    } else if (opened) {
        request.complete(ShareResult::kShared, "folder");
    } else {
        request.complete(ShareResult::kNotShared, "");
    }
}

}  // namespace engine
