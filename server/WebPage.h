// The web pages (withdrawal and leaderboard), built into the service so that they are
// served wherever the service runs: each page, its script and its style sheet.
#pragma once

#include <string>

#include "server/HttpServer.h"

namespace server {

// "withdraws.html", "withdraws.js", "withdraws.css", "leaderboard.html", "leaderboard.js"
// or "leaderboard.css"; 404 for any other name.
HttpResponse webAsset(const HttpRequest& request, const std::string& name);

}  // namespace server
