/*
 * Turns requests for the boards into calls on the storage, and the results into JSON or short
 * plain-text refusals. One static table ties a method and an address pattern to a handler, and
 * dispatching, quick answers and pattern lookup all read that table. The two POST handlers first
 * go through a shared step that yields the form and the hash of the secret, or a ready refusal
 * that they send as it is. Each handler checks its input before it touches the storage, and the
 * storage itself compares the hash with the one on record. Reads ask for no secret.
 */
#include "server/LeaderboardRoutes.h"

#include <algorithm>

#include "server/Text.h"
#include "server/Validation.h"
#include "server/WebPage.h"

namespace server {

namespace http = boost::beast::http;

namespace {

using engine::JsonValue;
using Form = std::map<std::string, std::string>;

// The secret and the form of a signed-in request, or the refusal to send instead.
struct Signed {
    // When this is set the other two fields may be empty or half filled, so a caller must test it
    // before using them.
    std::optional<HttpResponse> refusal;
    std::string secretHash;
    Form form;
};

// The checks run from the content type to the form to the secret, and the first that fails decides
// the reply. A well-formed secret passes here whoever sent it; whether it belongs to the player is
// settled later, inside the storage's transaction.
Signed readSigned(const HttpRequest& request) {
    Signed s;
    // Fills the refusal in the captured result and returns a copy of it, so that each check below
    // can leave the function in one statement.
    auto refuse = [&](http::status status, std::string text) {
        s.refusal = textResponse(request, status, std::move(text));
        return s;
    };
    if (!isFormType(request[http::field::content_type]))
        return refuse(http::status::unsupported_media_type, "Send a form.");
    auto form = parseForm(request.body());
    if (!form) return refuse(http::status::bad_request, "The form could not be read.");
    s.form = std::move(*form);
    // An absent header reads as an empty text, so a missing secret and a blank one get the same
    // reply.
    auto secret = request[kSecretHeader];
    if (secret.empty()) return refuse(http::status::forbidden, "The installation secret is missing.");
    if (!isValidSecret(secret)) return refuse(http::status::forbidden, "The installation secret is not valid.");
    // The hash is all that goes further: the handlers and the storage do not see the secret
    // itself.
    s.secretHash = secretHash(secret);
    return s;
}

// A field that was not sent and one sent empty both come back as an empty text; the caller's
// validation has to deal with both.
std::string value(const Form& form, const std::string& name) {
    auto it = form.find(name);
    return it == form.end() ? std::string() : it->second;
}

}  // namespace

// The identifier and the time of the score are left out on purpose of the public row, so adding a
// field here shows it to every reader. Numbers are passed as decimal text, which keeps a 64-bit
// score exact.
engine::JsonValue boardEntryJson(const BoardEntry& e) {
    JsonValue out = JsonValue::object();
    out.add("rank", JsonValue::number(std::to_string(e.rank)));
    out.add("name", JsonValue::string(e.name));
    out.add("score", JsonValue::number(std::to_string(e.score)));
    return out;
}

// The storage is kept by reference and must outlive this object; the options are copied.
LeaderboardRoutes::LeaderboardRoutes(Storage& storage, LeaderboardOptions options)
    : storage_(storage), options_(options) {}

// The table is a function-local static: it is built once, at the first call, even when several
// threads arrive together, and is constant from then on, so no lock is needed to read it.
const std::vector<Route<LeaderboardRoutes>>& LeaderboardRoutes::routes() {
    using M = Methods;
    using C = const RouteCall&;
    static const std::vector<Route<LeaderboardRoutes>> kRoutes = {
        {M::kGet, "/leaderboard.html", [](LeaderboardRoutes&, C c) { return webAsset(c.request, "leaderboard.html"); },
         [](LeaderboardRoutes&, C c) -> std::optional<HttpResponse> {
             // The page needs nothing from the storage, so this row alone also carries a quick
             // handler; the others all have to go through the storage.
             return webAsset(c.request, "leaderboard.html");
         }},
        {M::kGet, "/leaderboards/{game}", [](LeaderboardRoutes& r, C c) { return r.listBoards(c.request, c["game"]); }},
        {M::kPost, "/leaderboards/{game}/players",
         [](LeaderboardRoutes& r, C c) { return r.signIn(c.request, c["game"]); }},
        // A board may be named "players": reading it is a GET of this address.
        {M::kGet, "/leaderboards/{game}/players",
         [](LeaderboardRoutes& r, C c) { return r.top(c.request, c["game"], "players", c.query); }},
        {M::kGet, "/leaderboards/{game}/{board}",
         [](LeaderboardRoutes& r, C c) { return r.top(c.request, c["game"], c["board"], c.query); }},
        {M::kPost, "/leaderboards/{game}/{board}/scores",
         [](LeaderboardRoutes& r, C c) { return r.report(c.request, c["game"], c["board"]); }},
        {M::kGet, "/leaderboards/{game}/{board}/players/{id}",
         [](LeaderboardRoutes& r, C c) { return r.player(c.request, c["game"], c["board"], c["id"]); }},
    };
    return kRoutes;
}

std::optional<HttpResponse> LeaderboardRoutes::handle(const HttpRequest& request, const HttpClient& client,
                                                      const std::vector<std::string>& segments,
                                                      const std::map<std::string, std::string>& query,
                                                      std::string_view* pattern) {
    return dispatch(routes(), *this, request, client, segments, query, pattern);
}

// Looks at the address alone, not at the method, and takes the first row that fits. The row order
// matters: the "players" rows stand before the {board} row, which has the same shape. The returned
// view points into the static table and so stays valid after the call.
std::string_view LeaderboardRoutes::patternOf(const std::vector<std::string>& segments) {
    std::vector<std::pair<std::string_view, std::string>> captured;
    for (const Route<LeaderboardRoutes>& row : routes())
        if (matchPattern(row.pattern, segments, &captured)) return row.pattern;
    return {};
}

std::optional<HttpResponse> LeaderboardRoutes::quickAnswer(const HttpRequest& request,
                                                           const std::vector<std::string>& segments) {
    return dispatchQuick(routes(), *this, request, segments);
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
    // The trimmed name is what gets stored and echoed, so a client that sends " Ann " learns that
    // it is shown as "Ann".
    auto name = cleanDisplayName(value(s.form, "name"));
    if (!name)
        return textResponse(request, http::status::unprocessable_entity,
                            "The name must be 1 to 24 printable characters.");
    // The fields are set by position, and the first four are all strings: a swapped pair would
    // still compile.
    switch (storage_.signInBoardPlayer({game, unityId, *name, s.secretHash, nowMillis()})) {
        case BoardSignIn::kSecretMismatch:
            return textResponse(request, http::status::forbidden,
                                "This player identifier belongs to another installation.");
        case BoardSignIn::kRegistered:
        // A new player and a returning one get the same reply. There is no default case, so an
        // outcome added to the enumeration would also reach this success reply unless it is
        // handled here.
        case BoardSignIn::kRenamed:
            break;
    }
    JsonValue reply = JsonValue::object();
    reply.add("unityId", JsonValue::string(unityId));
    reply.add("name", JsonValue::string(*name));
    return jsonResponse(request, http::status::ok, reply);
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
    // This must come before the storage is asked to record anything, because the SQL store adds a
    // board under whatever name a first score arrives with.
    if (!configured(board)) return textResponse(request, http::status::not_found, "There is no such board.");
    // With 50 levels "50" is taken, while "51" and "050" give nothing.
    auto score = parseBoardScore(value(s.form, "score"), options_.levelCount);
    if (!score)
        return textResponse(request, http::status::unprocessable_entity,
                            "The score must be a whole number from 0 to " + std::to_string(options_.levelCount) + ".");
    // A best level counts once the service has paid a win of it: a device's claim alone
    // puts nobody on the board.
    if (*score > storage_.bestWonLevel(unityId, game))
        return textResponse(request, http::status::unprocessable_entity,
                            "The score is above the best level this installation has reported won.");
    // The secret is compared inside this call, together with the write, which is why the two
    // refusals for an unknown player and a foreign secret come after it.
    auto outcome = storage_.reportBoardScore(game, board, unityId, s.secretHash, *score, nowMillis());
    if (outcome.kind == BoardReport::Kind::kUnknownPlayer)
        return textResponse(request, http::status::forbidden, "This player has not signed in to the game.");
    if (outcome.kind == BoardReport::Kind::kSecretMismatch)
        return textResponse(request, http::status::forbidden,
                            "This player identifier belongs to another installation.");
    JsonValue reply = JsonValue::object();
    // This is the stored best, not the score just sent: a report of 12 against a stored 30 answers
    // 30 with "raised" false.
    reply.add("score", JsonValue::number(std::to_string(outcome.best)));
    reply.add("raised", JsonValue::boolean(outcome.kind == BoardReport::Kind::kRaised));
    return jsonResponse(request, http::status::ok, reply);
}

bool LeaderboardRoutes::configured(const std::string& board) const {
    return std::find(options_.boards.begin(), options_.boards.end(), board) != options_.boards.end();
}

// The list comes from the storage, not from the options: a configured board on which nobody has
// scored yet is missing from it, and a game without boards gets an empty list, not a 404.
HttpResponse LeaderboardRoutes::listBoards(const HttpRequest& request, const std::string& game) {
    if (!isValidGameName(game)) return textResponse(request, http::status::bad_request, "The game is not valid.");
    JsonValue boards = JsonValue::array();
    for (const auto& b : storage_.boards(game)) boards.push(JsonValue::string(b));
    JsonValue out = JsonValue::object();
    out.add("game", JsonValue::string(game));
    out.add("boards", std::move(boards));
    return jsonResponse(request, http::status::ok, out);
}

HttpResponse LeaderboardRoutes::top(const HttpRequest& request, const std::string& game, const std::string& board,
                                    const std::map<std::string, std::string>& query) {
    if (!isValidGameName(game) || !isValidBoardId(board))
        return textResponse(request, http::status::bad_request, "The game or board is not valid.");
    if (!configured(board)) return textResponse(request, http::status::not_found, "There is no such board.");
    std::int64_t count = 50;
    if (auto it = query.find("top"); it != query.end()) {
        // The score parser serves here as a parser of bounded whole numbers. It lets 0 through,
        // hence the extra test: 1 and 100 pass, 0 and 101 are refused. The upper bound also means
        // the later cast to int loses nothing.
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
        // Read apart from the top rows, so a report that lands between the two calls can make this
        // row and the list differ for one reply.
        own = storage_.boardEntry(game, board, it->second);
    }
    JsonValue entries = JsonValue::array();
    for (const auto& e : storage_.boardTop(game, board, static_cast<int>(count))) entries.push(boardEntryJson(e));
    JsonValue out = JsonValue::object();
    out.add("game", JsonValue::string(game));
    out.add("board", JsonValue::string(board));
    out.add("entries", std::move(entries));
    // A player without an entry gives null here and not an error, since the list is still of use.
    out.add("player", own ? boardEntryJson(*own) : JsonValue::null());
    return jsonResponse(request, http::status::ok, out);
}

HttpResponse LeaderboardRoutes::player(const HttpRequest& request, const std::string& game, const std::string& board,
                                       const std::string& unityId) {
    if (!isValidGameName(game) || !isValidBoardId(board) || !isValidPlayerId(unityId))
        return textResponse(request, http::status::bad_request, "The game, board or player is not valid.");
    auto entry = storage_.boardEntry(game, board, unityId);
    // A player who never signed in and one who has not scored on this board look alike to the
    // lookup and share this reply.
    if (!entry) return textResponse(request, http::status::not_found, "This player has no score on the board.");
    return jsonResponse(request, http::status::ok, boardEntryJson(*entry));
}

}  // namespace server
