// The web withdrawal page, built into the service so that it is served wherever the
// service runs: the page, its script and its style sheet.
#pragma once

#include <string>

#include "server/HttpServer.h"

namespace server {

// "withdraws.html", "withdraws.js" or "withdraws.css"; 404 for any other name.
HttpResponse webAsset(const HttpRequest& request, const std::string& name);

}  // namespace server
