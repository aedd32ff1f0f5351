#include "server/LeaderboardRoutes.h"

#include "server/Text.h"
#include "server/Validation.h"
#include "server/WebPage.h"

namespace server {

namespace http = boost::beast::http;

namespace {

using Form = std::map<std::string, std::string>;

// The secret and the form of a signed-in request, or the refusal to send instead.
struct Signed {
    std::optional<HttpResponse> refusal;
    std::string secretHash;
    Form form;
};

Signed readSigned(const HttpRequest& request) {
    Signed s;
    auto refuse = [&](http::status status, std::string text) {
        s.refusal = textResponse(request, status, std::move(text));
        return s;
    };
    // Exactly the form type (parameters such as a charset allowed), not anything that starts like it.
    std::string_view type = request[http::field::content_type];
    type = type.substr(0, type.find(';'));
    while (!type.empty() && type.back() == ' ') type.remove_suffix(1);
    if (!type.empty() && type != "application/x-www-form-urlencoded")
        return refuse(http::status::unsupported_media_type, "Send a form.");
    auto form = parseForm(request.body());
    if (!form) return refuse(http::status::bad_request, "The form could not be read.");
    s.form = std::move(*form);
    auto secret = request[kSecretHeader];
    if (secret.empty()) return refuse(http::status::forbidden, "The installation secret is missing.");
    if (!isValidSecret(secret)) return refuse(http::status::forbidden, "The installation secret is not valid.");
    s.secretHash = secretHash(secret);
    return s;
}

std::string value(const Form& form, const std::string& name) {
    auto it = form.find(name);
    return it == form.end() ? std::string() : it->second;
}

}  // namespace

std::string boardEntryJson(const BoardEntry& e) {
    return "{\"rank\":" + std::to_string(e.rank) + ",\"name\":" + jsonString(e.name) +
           ",\"score\":" + std::to_string(e.score) + "}";
}

LeaderboardRoutes::LeaderboardRoutes(Storage& storage, LeaderboardOptions options)
    : storage_(storage), options_(options) {}

std::optional<HttpResponse> LeaderboardRoutes::handle(const HttpRequest& request, const std::vector<std::string>& s,
                                                      const std::map<std::string, std::string>& query) {
    const bool get = request.method() == http::verb::get || request.method() == http::verb::head;
    const bool post = request.method() == http::verb::post;
    auto only = [&](bool methodOk, auto&& call) -> HttpResponse {
        if (!methodOk)
            return textResponse(request, http::status::method_not_allowed, "That method is not served here.");
        return call();
    };
    if (s.size() == 1 && s[0] == "leaderboard.html") return only(get, [&] { return webAsset(request, s[0]); });
    if (s.empty() || s[0] != "leaderboards") return std::nullopt;
    if (s.size() == 2) return only(get, [&] { return listBoards(request, s[1]); });
    if (s.size() == 3 && post && s[2] == "players") return signIn(request, s[1]);
    if (s.size() == 3) return only(get, [&] { return top(request, s[1], s[2], query); });
    if (s.size() == 4 && s[3] == "scores") return only(post, [&] { return report(request, s[1], s[2]); });
    if (s.size() == 5 && s[3] == "players") return only(get, [&] { return player(request, s[1], s[2], s[4]); });
    return textResponse(request, http::status::not_found, "Nothing is served at this address.");
}

HttpResponse LeaderboardRoutes::signIn(const HttpRequest& request, const std::string& game) {
    Signed s = readSigned(request);
    if (s.refusal) return *s.refusal;
    const std::string unityId = value(s.form, "unityId");
    if (!isValidGameName(game))
        return textResponse(request, http::status::unprocessable_entity, "The game name is missing or not valid.");
    if (!isValidPlayerId(unityId))
        return textResponse(request, http::status::unprocessable_entity,
                            "The player identifier is missing or not valid.");
    auto name = cleanDisplayName(value(s.form, "name"));
    if (!name)
        return textResponse(request, http::status::unprocessable_entity,
                            "The name must be 1 to 24 printable characters.");
    switch (storage_.signInBoardPlayer({game, unityId, *name, s.secretHash, nowMillis()})) {
        case BoardSignIn::kSecretMismatch:
            return textResponse(request, http::status::forbidden,
                                "This player identifier belongs to another installation.");
        case BoardSignIn::kRegistered:
        case BoardSignIn::kRenamed:
            break;
    }
    return jsonResponse(request, http::status::ok,
                        "{\"unityId\":" + jsonString(unityId) + ",\"name\":" + jsonString(*name) + "}");
}

HttpResponse LeaderboardRoutes::report(const HttpRequest& request, const std::string& game, const std::string& board) {
    Signed s = readSigned(request);
    if (s.refusal) return *s.refusal;
    const std::string unityId = value(s.form, "unityId");
    if (!isValidGameName(game) || !isValidBoardId(board))
        return textResponse(request, http::status::unprocessable_entity, "The game or board is not valid.");
    if (!isValidPlayerId(unityId))
        return textResponse(request, http::status::unprocessable_entity,
                            "The player identifier is missing or not valid.");
    auto score = parseBoardScore(value(s.form, "score"), options_.levelCount);
    if (!score)
        return textResponse(request, http::status::unprocessable_entity,
                            "The score must be a whole number from 0 to " + std::to_string(options_.levelCount) + ".");
    auto outcome = storage_.reportBoardScore(game, board, unityId, s.secretHash, *score, nowMillis());
    if (outcome.kind == BoardReport::Kind::kUnknownPlayer)
        return textResponse(request, http::status::forbidden, "This player has not signed in to the game.");
    if (outcome.kind == BoardReport::Kind::kSecretMismatch)
        return textResponse(request, http::status::forbidden,
                            "This player identifier belongs to another installation.");
    return jsonResponse(request, http::status::ok,
                        "{\"score\":" + std::to_string(outcome.best) +
                            ",\"raised\":" + (outcome.kind == BoardReport::Kind::kRaised ? "true" : "false") + "}");
}

HttpResponse LeaderboardRoutes::listBoards(const HttpRequest& request, const std::string& game) {
    if (!isValidGameName(game)) return textResponse(request, http::status::bad_request, "The game is not valid.");
    std::string out = "{\"game\":" + jsonString(game) + ",\"boards\":[";
    bool first = true;
    for (const auto& b : storage_.boards(game)) {
        if (!first) out += ",";
        first = false;
        out += jsonString(b);
    }
    out += "]}";
    return jsonResponse(request, http::status::ok, std::move(out));
}

HttpResponse LeaderboardRoutes::top(const HttpRequest& request, const std::string& game, const std::string& board,
                                    const std::map<std::string, std::string>& query) {
    if (!isValidGameName(game) || !isValidBoardId(board))
        return textResponse(request, http::status::bad_request, "The game or board is not valid.");
    std::int64_t count = 50;
    if (auto it = query.find("top"); it != query.end()) {
        auto n = parseBoardScore(it->second, kBoardTopLimit);
        if (!n || *n == 0)
            return textResponse(request, http::status::bad_request,
                                "top must be a whole number from 1 to " + std::to_string(kBoardTopLimit) + ".");
        count = *n;
    }
    std::optional<BoardEntry> own;
    if (auto it = query.find("player"); it != query.end()) {
        if (!isValidPlayerId(it->second))
            return textResponse(request, http::status::bad_request, "The player identifier is not valid.");
        own = storage_.boardEntry(game, board, it->second);
    }
    std::string out = "{\"game\":" + jsonString(game) + ",\"board\":" + jsonString(board) + ",\"entries\":[";
    bool first = true;
    for (const auto& e : storage_.boardTop(game, board, static_cast<int>(count))) {
        if (!first) out += ",";
        first = false;
        out += boardEntryJson(e);
    }
    out += "],\"player\":" + (own ? boardEntryJson(*own) : std::string("null")) + "}";
    return jsonResponse(request, http::status::ok, std::move(out));
}

HttpResponse LeaderboardRoutes::player(const HttpRequest& request, const std::string& game, const std::string& board,
                                       const std::string& unityId) {
    if (!isValidGameName(game) || !isValidBoardId(board) || !isValidPlayerId(unityId))
        return textResponse(request, http::status::bad_request, "The game, board or player is not valid.");
    auto entry = storage_.boardEntry(game, board, unityId);
    if (!entry) return textResponse(request, http::status::not_found, "This player has no score on the board.");
    return jsonResponse(request, http::status::ok, boardEntryJson(*entry));
}

}  // namespace server
