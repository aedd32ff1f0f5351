// The browser game, served from a folder (--play-folder DIR, the web build's dist/)
// at /play/: a file of the folder itself by its name, the entry page at /play/. A
// name that would leave the folder (a path, a dot file, a link pointing out) is 404
// as any missing file is. Where the client takes Brotli or gzip and the folder holds
// NAME.br or NAME.gz, that copy is sent instead. Names with a content hash in them
// ("fizzmarrow.0123456789abcdef.wasm") never change and may be kept for a year; the
// entry page, the service worker and the rest are checked on every use (ETag, 304).
#pragma once

#include <string>
#include <utility>

#include "server/HttpServer.h"

namespace server {

class PlayFolder {
  public:
    // An empty folder: the service serves no game.
    explicit PlayFolder(std::string folder) : folder_(std::move(folder)) {}

    // name is the one decoded path segment after "/play/" ("" for the entry page).
    HttpResponse serve(const HttpRequest& request, const std::string& name) const;

    // The media type a file is sent with, from its name's extension.
    static const char* mediaType(const std::string& name);
    // Whether a name carries a content hash (16 hex digits between dots).
    static bool hashedName(const std::string& name);

  private:
    std::string folder_;
};

}  // namespace server
