// The share sheet in a browser: the Web Share API with the first file (the
// screenshot) where the browser shares files, else the file is downloaded and the
// text goes to the clipboard. The Web Share API tells its outcome only later, and
// only whether the sheet was closed: the result is "undetermined" then.
#include "platform/services/DesktopShareSheet.h"

#include <SDL.h>
#include <emscripten.h>

#include "platform/core/Application.h"
#include "platform/core/Log.h"

namespace {
// clang-format off
// 1: handed to the share sheet; 2: downloaded; 0: neither.
EM_JS(int, fz_share, (const char* pathIn, const char* subjectIn, const char* textIn), {
    var path = UTF8ToString(pathIn);
    var data = {title: UTF8ToString(subjectIn), text: UTF8ToString(textIn)};
    var file = null;
    if (path) {
        try {
            var bytes = FS.readFile(path);
            var name = path.split("/").pop();
            file = new File([bytes], name, {type: name.endsWith(".png") ? "image/png" : "application/octet-stream"});
        } catch (e) {
            file = null;
        }
    }
    if (file && navigator.canShare && navigator.canShare({files: [file]})) {
        data.files = [file];
        navigator.share(data).catch(function() {});
        return 1;
    }
    if (!file && navigator.share) {
        navigator.share(data).catch(function() {});
        return 1;
    }
    if (!file) return 0;
    var a = document.createElement("a");
    a.href = URL.createObjectURL(file);
    a.download = file.name;
    a.rel = "noopener";
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function() { URL.revokeObjectURL(a.href); }, 10000);
    return 2;
});
// clang-format on
}  // namespace

namespace engine {

DesktopShareSheet::DesktopShareSheet(Application& application, Clipboard clipboard)
    : application_(application), clipboard_(clipboard ? std::move(clipboard) : Clipboard(sdlClipboard)) {
    static_cast<void>(application_);  // the desktop opens folders with it; a page has none to open
}

bool DesktopShareSheet::sdlClipboard(const std::string& text) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    return SDL_SetClipboardText(text.c_str()) == 0;
}

void DesktopShareSheet::share(const ShareRequest& request) {
    const std::string file = request.files().empty() ? std::string() : request.files().front();
    const int how = fz_share(file.c_str(), request.subject().c_str(), request.text().c_str());
    if (how == 1) {
        request.complete(ShareResult::kUndetermined, "web share");
        return;
    }
    const bool copied = !request.text().empty() && clipboard_(request.text());
    if (how == 2) {
        request.complete(ShareResult::kShared, "download");
    } else if (copied) {
        request.complete(ShareResult::kShared, "clipboard");
    } else {
        Log::warning("nothing to share with");
        request.complete(ShareResult::kNotShared, "");
    }
}

}  // namespace engine
