#include "game/backend/WithdrawManager.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <exception>
#include <string_view>

#include "game/GameSettings.h"
#include "game/backend/BackendAddress.h"
#include "game/backend/MenuPanelCrypto.h"
#include "game/backend/StatsLoader.h"
#include "game/records/ChainDirectory.h"
#include "game/records/Coordinator.h"
#include "game/records/DifficultyManager.h"
#include "game/records/InstallationSecret.h"
#include "game/records/PlayerPrefsControll.h"
#include "game/records/PrefKeys.h"
#include "game/records/WithdrawLedger.h"
#include "game/state/SceneIds.h"
#include "game/ui/I18n.h"
#include "game/ui/InfoPopupUtil.h"
#include "platform/base/Error.h"
#include "platform/base/Uri.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/net/JsonRecord.h"
#include "platform/render/Sprite.h"
#include "platform/services/BrowserOpener.h"
#include "platform/store/PreferenceStore.h"
#include "platform/store/Prefs.h"
#include "platform/text/Culture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"

using engine::Prefs;
using engine::text::Culture;
using engine::text::Decimal;

namespace {

// For display only: the checks and the posted amount use the full value.
constexpr int kShownDecimals = 5;
// The snapshot sent with a withdrawal covers levels 1 to 20, while the stats loader's own snapshot
// goes up to 100.
constexpr int kLastLevelInSnapshot = 20;

std::string tr(const std::string& key) { return I18n::Fields()[key]; }

std::string productName() { return engine::Settings::global().get(engine::setting::kProductName); }

// The record belongs to a list that a later reply may replace, so the pointer must not be kept
// across a wait.
const ChainAvalaible* activeChain() { return ChainDirectory::find(Prefs::getString(PrefKeys::kSelectedChain)); }

// The range from tab to carriage return takes in line feed, vertical tab and form feed. Unlike
// std::isspace, the test does not depend on the C locale.
bool isAsciiSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// White space at both ends goes; nothing else is touched. Besides ASCII blanks the
// no-break spaces a phone keyboard or a pasted text brings (U+00A0, U+202F).
std::string trimmed(std::string_view s) {
    // Gives the length in bytes of the blank at the front, 0 when there is none, which ends the
    // loop below. In UTF-8 the two no-break spaces take 2 and 3 bytes.
    auto lead = [](std::string_view t) -> std::size_t {
        if (!t.empty() && isAsciiSpace(static_cast<unsigned char>(t.front()))) return 1;
        if (t.starts_with("\xC2\xA0")) return 2;
        if (t.starts_with("\xE2\x80\xAF")) return 3;
        return 0;
    };
    // The same for the end. In valid UTF-8 these closing bytes can only be the whole blank, so no
    // other character is cut in half.
    auto trail = [](std::string_view t) -> std::size_t {
        if (!t.empty() && isAsciiSpace(static_cast<unsigned char>(t.back()))) return 1;
        if (t.ends_with("\xC2\xA0")) return 2;
        if (t.ends_with("\xE2\x80\xAF")) return 3;
        return 0;
    };
    while (std::size_t n = lead(s)) s.remove_prefix(n);
    while (std::size_t n = trail(s)) s.remove_suffix(n);
    // A text of nothing but blanks comes out empty, which the callers treat as a missing entry.
    return std::string(s);
}

// Plain ranges keep out the bytes of non-ASCII letters, whatever the locale and whether or not
// char is signed.
bool isAsciiAlnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// RFC 5322 atext.
bool isAtext(char c) {
    // The dot is left out on purpose: isDotAtomText handles it. A NUL byte is refused too, since
    // the view ends before the literal's terminator.
    return isAsciiAlnum(c) || std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
}

// 1*atext *("." 1*atext)
bool isDotAtomText(std::string_view s) {
    // Refusing a dot at the end also keeps s[i + 1] below within the text, because a dot found
    // there is never the last character.
    if (s.empty() || s.front() == '.' || s.back() == '.') return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '.') {
            if (s[i + 1] == '.') return false;
        } else if (!isAtext(s[i])) {
            return false;
        }
    }
    return true;
}

// DQUOTE *([FWS] qcontent) [FWS] DQUOTE, qcontent = qtext / quoted-pair.
bool isQuotedString(std::string_view s) {
    // The length test refuses a single quote mark, which would otherwise count as both the opening
    // and the closing one.
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '\\') {
            // In the four characters "a\" the backslash stands at index 2, and 2 + 2 reaches the
            // size, so the text is refused.
            if (i + 2 >= s.size()) return false;  // the closing quote cannot be escaped away
            const auto next = static_cast<unsigned char>(s[++i]);
            // The increment skips the escaped character, so an escaped quote or backslash is not
            // judged again by the stricter rule for bare characters.
            if (!(next == ' ' || next == '\t' || (next >= 33 && next <= 126))) return false;
        } else if (!(c == ' ' || c == '\t' || c == 33 || (c >= 35 && c <= 91) || (c >= 93 && c <= 126))) {
            return false;
        }
    }
    return true;
}

// "[" *([FWS] dtext) [FWS] "]"
bool isDomainLiteral(std::string_view s) {
    if (s.size() < 2 || s.front() != '[' || s.back() != ']') return false;
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The gap from 91 to 93 is the two brackets and the backslash: a bracket inside would make
        // the end of the literal ambiguous.
        if (!(c == ' ' || c == '\t' || (c >= 33 && c <= 90) || (c >= 94 && c <= 126))) return false;
    }
    return true;
}

// Splits the text at one "@" and checks both sides by themselves. In x@[y@z] the bracket stands at
// index 2, so the search backwards from there finds the "@" at index 1 and not the one inside the
// literal. A domain of a single label, without a dot, is accepted.
bool isAddrSpec(std::string_view s) {
    // The domain never holds an "@" outside a literal, the local part may in quotes:
    // split at the last one that is not inside the domain literal.
    std::size_t at = s.ends_with(']') ? s.rfind('@', s.rfind('[')) : s.rfind('@');
    if (at == std::string_view::npos) return false;
    // With the "@" first or last, one side is empty, and the checks below refuse an empty side.
    std::string_view local = s.substr(0, at), domain = s.substr(at + 1);
    const bool localOk = isDotAtomText(local) || isQuotedString(local);
    const bool domainOk = isDotAtomText(domain) || isDomainLiteral(domain);
    return localOk && domainOk;
}

// 16 to 128 ASCII letters and digits: what every network's addresses are made of.
bool isWalletAddress(std::string_view s) {
    // Only the form is tested, not a checksum or the rules of the chosen network, so a mistyped
    // letter passes.
    if (s.size() < 16 || s.size() > 128) return false;
    for (char c : s) {
        if (!isAsciiAlnum(c)) return false;
    }
    return true;
}

// The field's text; an unset field reads as empty.
std::string textOf(const engine::TextField* f) { return f ? f->text() : std::string(); }

// The float as the store holds it, written with as few digits as read back the same
// (0.1f is 0.1, not 0.100000001490116).
double shortestFloat(float f) {
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same float.
    // Parsing that text as a double gives the double nearest to the short decimal, whereas a
    // direct conversion would carry the float's rounding error along.
    auto r = std::to_chars(buffer, buffer + sizeof buffer, f);
    double d = 0.0;
    std::from_chars(buffer, r.ptr, d);
    return d;
}

// An empty result means that there is no hash, and openTransactionPage then opens nothing.
std::string hashText(const engine::JsonValue& hash) {
    switch (hash.kind()) {
        case engine::JsonValue::Kind::kNull:
            return {};
        case engine::JsonValue::Kind::kString:
        case engine::JsonValue::Kind::kNumber:
            return hash.text();
        default:
            // A value of another kind is shown as its JSON text instead of being dropped.
            return hash.dump();
    }
}

// The date-time of the reply (UTC) as the player's clock tells it: the device's time
// zone, in the culture's date and time.
std::string shownDate(const std::optional<engine::JsonDateTime>& when) {
    if (!when) return {};
    using namespace std::chrono;
    const year_month_day day{year{when->year}, month{static_cast<unsigned>(when->month)},
                             std::chrono::day{static_cast<unsigned>(when->day)}};
    if (!day.ok()) return {};
    const auto at = sys_days{day} + hours{when->hour} + minutes{when->minute} + seconds{when->second} +
                    milliseconds{when->millisecond};
    return Culture::current().formatDateTime(time_point_cast<system_clock::duration>(at));
}

// Finds a part of the row by name and throws when it is missing, so that addRow can use the result
// unchecked. Nothing on the way catches the error: it ends the history load at that row, and the
// rows after it are not added. The names must therefore match those in the row prefab.
engine::SceneObject& child(engine::SceneObject& row, const char* name) {
    engine::SceneObject* c = row.findDescendant(name);
    if (c == nullptr) throw engine::Error(std::string("a history row has no child \"") + name + "\"");
    return *c;
}

// Like child, but for a component of the part. The reference is good only as long as the row
// stands.
template <typename T>
T& widget(engine::SceneObject& row, const char* name) {
    T* t = child(row, name).getComponent<T>();
    if (t == nullptr) throw engine::Error(std::string("the history row's \"") + name + "\" lacks its widget");
    return *t;
}

// A handle without an object is passed over, so a scene may leave such a part unset.
void show(const engine::ObjectHandle& h, bool on) {
    if (engine::SceneObject* o = h.get()) o->setActive(on);
}

// More than 28 digits after the last mark: a number all the same, which no network
// takes, so the player hears about the places rather than about the number.
bool hasTooManyPlaces(std::string_view typed) {
    std::size_t digits = 0;
    while (digits < typed.size() && typed[typed.size() - 1 - digits] >= '0' && typed[typed.size() - 1 - digits] <= '9')
        ++digits;
    if (digits <= static_cast<std::size_t>(Decimal::kMaxScale) || digits == typed.size()) return false;
    const char mark = typed[typed.size() - 1 - digits];
    return mark == '.' || mark == ',';
}

// The value with at most `places` decimals, the rest dropped (toward zero).
Decimal cutTo(const Decimal& value, int places) {
    if (value.scale() <= places) return value;
    Decimal::Int128 mantissa = value.mantissa();
    for (int i = places; i < value.scale(); ++i) mantissa /= 10;
    return Decimal::fromParts(mantissa, places);
}

// The instant a request was made, for the history's order (none: last).
std::optional<std::chrono::sys_time<std::chrono::milliseconds>> madeAt(const WithdrawRequest& request) {
    if (!request.createdAt) return std::nullopt;
    using namespace std::chrono;
    const engine::JsonDateTime& when = *request.createdAt;
    const year_month_day day{year{when.year}, month{static_cast<unsigned>(when.month)},
                             std::chrono::day{static_cast<unsigned>(when.day)}};
    if (!day.ok()) return std::nullopt;
    return sys_days{day} + hours{when.hour} + minutes{when.minute - when.offsetMinutes} + seconds{when.second} +
           milliseconds{when.millisecond};
}

// The translation key of the stored difficulty's name, by the rule its reward
// factor follows (any other text is medium).
std::string difficultyKey() {
    const std::string d = DifficultyManager::getDificulty();
    if (d == DifficultyManager::EASY) return "easy";
    if (d == DifficultyManager::HARD) return "hard";
    return "medium";
}

}  // namespace

WithdrawManager::TypedAmount WithdrawManager::readAmount(std::string_view typed, const ChainAvalaible& chain) {
    const Culture& culture = Culture::current();
    const int places = chain.decimals > 0 ? chain.decimals : 0;
    const std::optional<Decimal> value = culture.tryParseDecimal(typed);
    // The service counts every place written, trailing zeros too: so do we.
    if ((value && value->scale() > places) || (!value && hasTooManyPlaces(typed))) {
        return {std::nullopt, tr("too_many_decimals") + std::to_string(places)};
    }
    if (!value) return {std::nullopt, tr("not_correct_amount") + "\"" + culture.symbols().decimal + "\""};
    return {value, {}};
}

void WithdrawManager::start() { MenuPanelCrypto::reconcileSoon(); }

void WithdrawManager::update() {
    StatsLoader::ensureInstallationId(engine().wallClock().now().unixSeconds);
    if (sendButton) sendButton->setInteractable(!uploading_);
    show(sendSpinner, uploading_);
    if (!withdrawForm || !withdrawRequests || withdrawText == nullptr) return;
    const ChainAvalaible* chain = activeChain();
    show(withdrawForm, activeMode == 0);
    show(prefabWallet, activeMode == 0);
    show(withdrawRequests, activeMode != 0);
    if (chain == nullptr) return;
    try {
        const Decimal minimum = minimumOf(*chain);
        withdrawText->setText(tr("min_withdraw") + Culture::current().formatGrouped(minimum, kShownDecimals) + " " +
                              chain->unitName);
    } catch (const std::exception&) {
        // A minimum out of range leaves the line and the hints as they are; the check
        // refuses every send on such a network.
        return;
    }
    // Fixed English, and not the network record's own placeholder: the game's hints have
    // always read so, whatever the language; the record's text is the web page's.
    if (amount_placeholder) amount_placeholder->setPlaceholder("Amount of " + chain->unitName);
    if (addressPlaceholder) addressPlaceholder->setPlaceholder(chain->symbol + " address");
    // What Send would send, as the service will read it, before the player presses it.
    if (amountPreview != nullptr) {
        const std::string typed = trimmed(textOf(amount));
        std::string line;
        if (!typed.empty()) {
            const TypedAmount read = readAmount(typed, *chain);
            line = read.value
                       ? tr("amount_to_send") + Culture::current().formatGrouped(*read.value, read.value->scale()) +
                             " " + chain->unitName
                       : read.fault;
        }
        if (amountPreview->text() != line) amountPreview->setText(line);
    }
    if (progressLine != nullptr) {
        const engine::PreferenceStore* store = Prefs::currentOrNull();
        const std::string from = chain->symbol + "|" + std::to_string(store ? store->revision() : 0) + "|" +
                                 chain->minWithdrawal.toString() + "|" + std::to_string(chain->baseReward) + "|" +
                                 std::to_string(chain->decimals);
        if (from != progressFrom_) {
            progressFrom_ = from;
            std::string line;
            try {
                line = progressText(Coordinator::getCryptoAmount(chain->symbol), *chain,
                                    PlayerPrefsControll::GetBest() + 1, lastLevel);
            } catch (const std::exception& e) {
                // An unreadable balance: the check says so at Send; the line stays empty.
                engine::Log::warning(std::string("The withdrawal progress could not be worked out: ") + e.what());
            }
            progressLine->setText(line);
        }
    }
}

std::optional<int> WithdrawManager::levelsToGo(const Decimal& missing, const ChainAvalaible& chain, int nextLevel,
                                               int lastLevel) {
    if (!(Decimal() < missing)) return 0;
    // A level's reward as a win pays it: the network's base reward in whole coins,
    // times the level, times the difficulty's factor.
    const double perLevel = chain.decimals >= 1 ? chain.baseReward / std::pow(10.0, chain.decimals) : chain.baseReward;
    if (!(perLevel > 0.0)) return std::nullopt;
    int level = std::max(nextLevel, 1);
    if (lastLevel > 0) level = std::min(level, lastLevel);
    double left = missing.toDouble();
    // Far beyond any player's patience: the line would only say "never".
    constexpr int kMostLevels = 100000;
    for (int n = 1; n <= kMostLevels; ++n) {
        left -= DifficultyManager::multiplyIntFactoryByLevelRewarding(static_cast<float>(perLevel * level));
        // Half a part in a million of what was missing: the float's rounding, not a level.
        if (left <= missing.toDouble() * 5e-7) return n;
        if (lastLevel <= 0 || level < lastLevel) ++level;
    }
    return std::nullopt;
}

std::string WithdrawManager::progressText(const Decimal& balance, const ChainAvalaible& chain, int nextLevel,
                                          int lastLevel) {
    const Decimal minimum = minimumOf(chain);
    const Culture& culture = Culture::current();
    // The balance cut, never rounded up: it must not read as the minimum before it is.
    std::vector<std::string> values{culture.formatGrouped(cutTo(balance, kShownDecimals), kShownDecimals),
                                    culture.formatGrouped(minimum, kShownDecimals), chain.unitName};
    if (!(balance < minimum)) return I18n::withValues("withdraw_progress_enough", values);
    const std::optional<int> levels = levelsToGo(minimum - balance, chain, nextLevel, lastLevel);
    if (!levels) return I18n::withValues("withdraw_progress_plain", values);
    values.push_back(std::to_string(*levels));
    values.push_back(tr(difficultyKey()));
    return I18n::withValues(*levels == 1 ? "withdraw_progress_one" : "withdraw_progress", values);
}

void WithdrawManager::fillWholeBalance() {
    std::shared_ptr<engine::Sprite> icon = engine().resources().get<engine::Sprite>("only-logo");
    const ChainAvalaible* chain = activeChain();
    if (chain == nullptr) {
        inform(tr("web_withdraw_no_network"), icon);
        return;
    }
    if (!Prefs::hasKey(PrefKeys::amount(chain->symbol))) {
        inform(tr("no_balance_network"), icon);
        return;
    }
    try {
        const Decimal whole = cutTo(Coordinator::getCryptoAmount(chain->symbol), std::max(chain->decimals, 0));
        // In the player's own notation, which the check reads back as the same number.
        if (amount != nullptr) amount->setText(Culture::current().formatDecimal(whole));
    } catch (const std::exception& e) {
        engine::Log::warning(std::string("The balance could not be put in the form: ") + e.what());
        inform(tr("not_correct_form"), icon);
    }
}

// Converts the network's minimum into the unit of the stored balance, multiplying by 10^decimals
// without rounding. With 0.5 and 8 decimals, the mantissa is 5 at scale 1: one place comes from
// the scale and seven from the loop, giving 50000000 at scale 0. With 1.2345 and 2 decimals the
// loop does not run, and 12345 at scale 2 reads 123.45.
Decimal WithdrawManager::minimumOf(const ChainAvalaible& chain) {
    const Decimal& base = chain.minWithdrawal;
    // A negative scale is read as none, as the minimum always was.
    const int places = chain.decimals > 0 ? chain.decimals : 0;
    // Both callers catch this: update() leaves its texts alone, and withdraw() refuses the form.
    if (places > Decimal::kMaxScale) {
        throw engine::Error("a network of " + std::to_string(chain.decimals) + " decimals is out of range");
    }
    // Multiplying by 10^places is moving the decimal point: first into the fraction
    // the number carries, then by whole digits (each checked, so nothing overflows).
    const int fromScale = std::min(places, base.scale());
    Decimal::Int128 mantissa = base.mantissa();
    // Written as a product because C++ has no 128-bit integer literal.
    const Decimal::Int128 limit = static_cast<Decimal::Int128>(1000000000000000000LL) * 10000000000LL;  // 10^28
    for (int i = fromScale; i < places; ++i) {
        // Tested before the multiplication: a mantissa below 10^27 stays below 10^28 after it.
        if (mantissa >= limit / 10 || mantissa <= -limit / 10) {
            throw engine::Error("the minimum withdrawal does not fit 28 digits");
        }
        mantissa *= 10;
    }
    return Decimal::fromParts(mantissa, base.scale() - fromScale);
}

// Trims by itself, so it can be given the raw text of a field. Only the syntax is judged, not
// whether the mailbox exists.
bool WithdrawManager::IsValidEmail(const std::string& email) {
    const std::string text = trimmed(email);
    if (text.empty() || text.back() == '.') return false;
    return isAddrSpec(text);
}

// The message is recorded and logged before the pop-up is asked for, so both hold it whatever the
// pop-up does.
void WithdrawManager::inform(const std::string& message, std::shared_ptr<engine::Sprite> icon) {
    messages_.push_back(message);
    engine::Log::info("Withdraw screen: " + message);
    InfoPopupUtil::ShowInformation(message, std::move(icon));
}

void WithdrawManager::withdraw() {
    // One request at a time: the control is disabled meanwhile, and a press that
    // reaches here all the same sends nothing.
    if (uploading_) return;
    std::shared_ptr<engine::Sprite> icon = engine().resources().get<engine::Sprite>("only-logo");
    try {
        const std::string mail = trimmed(textOf(email));
        const std::string typedAmount = trimmed(textOf(amount));
        const std::string wallet = trimmed(textOf(address));
        // Each fault its own message, in the order the player fills the form in.
        if (mail.empty() || typedAmount.empty() || wallet.empty() || address == nullptr) {
            inform(tr("not_correct_form"), icon);
            return;
        }
        const ChainAvalaible* chain = activeChain();
        if (chain == nullptr) {
            inform(tr("web_withdraw_no_network"), icon);
            return;
        }
        if (!IsValidEmail(mail)) {
            inform(tr("not_correct_email"), icon);
            return;
        }
        const TypedAmount typed = readAmount(typedAmount, *chain);
        if (!typed.value) {
            inform(typed.fault, icon);
            return;
        }
        const std::optional<Decimal>& requested = typed.value;
        if (!isWalletAddress(wallet)) {
            inform(tr("not_correct_address"), icon);
            return;
        }
        const Decimal minimum = minimumOf(*chain);
        const std::string symbol = chain->symbol;
        if (!Prefs::hasKey(PrefKeys::amount(symbol))) {
            inform(tr("no_balance_network"), icon);
            return;
        }
        const Decimal balance = Coordinator::getCryptoAmount(symbol);
        // A sign is no way round the balance check, and "below the minimum" would
        // tell the player nothing about it.
        if (requested->isNegative()) {
            inform(tr("not_correct_gwei"), icon);
            return;
        }
        if (*requested < minimum) {
            inform(tr("less_than_minimum") + Culture::current().formatGrouped(minimum, kShownDecimals) + " " +
                       chain->unitName,
                   icon);
            return;
        }
        if (*requested > balance || requested->isZero()) {
            inform(tr("not_correct_gwei"), icon);
            return;
        }
        uploading_ = true;
        // The request runs on the stats loader's object, which outlives this scene:
        // a reply that arrives after the player has left still comes off the balance.
        engine::SceneObject& owner = StatsLoader::instance ? StatsLoader::instance->gameObject() : gameObject();
        owner.startRoutine(Upload(mail, *requested, wallet));
    } catch (const std::exception& e) {
        engine::Log::warning(std::string("The withdrawal form could not be checked: ") + e.what());
        inform(I18n::Fields().contains("not_correct_form") ? tr("not_correct_form") : "not_correct_form", icon);
    }
}

engine::Routine WithdrawManager::Upload(std::string emailParam, Decimal gweiParam, std::string addressParam) {
    const ChainAvalaible* chain = activeChain();
    if (chain == nullptr) {
        uploading_ = false;
        co_return;
    }
    const std::string symbol = chain->symbol;  // the list may be replaced while we wait
    // The secret goes with the request, and it is stored under the service's key.
    co_await engine::Wait::until(StatsLoader::keyArrived);
    engine::HttpForm form;
    engine::HttpHeaders headers;
    std::string failure;
    try {
        form = {{"game", productName()},
                {"transactionHash", ""},
                {"network", symbol},
                {"walletAddress", addressParam},
                {"email", emailParam},
                {"unityId", StatsLoader::installationId()},
                // The service reads plain decimals: "0.50", never "0,50".
                {"weiRequested", gweiParam.toString()},
                {"playerPrefsOnRequest",
                 withdrawalSnapshot().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)}};
        headers = InstallationSecret::header();
    } catch (const std::exception& e) {
        // Nothing was sent; the send control must not stay locked.
        engine::Log::error(std::string("The withdrawal request could not be made: ") + e.what());
        failure = "the request could not be made";
    }
    if (!failure.empty()) {
        uploading_ = false;
        inform(tr("some_error_happened") + failure, nullptr);
        co_return;
    }
    // This routine may outlive the screen (see withdraw): after the wait, `this` is
    // touched only while the screen's object still stands.
    const engine::ObjectHandle screen = gameObject().handle();
    engine::HttpResult r = co_await engine::HttpClient::current().postForm(BackendAddress::withdraws(), form, headers);
    const ReplyOutcome outcome = settleReply(r, symbol);
    if (!screen) co_return;
    uploading_ = false;
    switch (outcome.kind) {
        case ReplyOutcome::kStored:
            inform(tr("successful_request"), nullptr);
            if (outcome.applied) changeActiveMode(1);
            break;
        case ReplyOutcome::kRefused:
            // The service's reason, in the player's words when we have them.
            inform(I18n::Fields().contains(outcome.text) ? tr(outcome.text) : outcome.text, nullptr);
            break;
        case ReplyOutcome::kBusy:
            inform(tr("service_busy"), nullptr);
            break;
        case ReplyOutcome::kFailed:
            inform(tr("some_error_happened") + outcome.text, nullptr);
            break;
    }
}

// Sorts the reply into an outcome and, for a stored request, reduces the balance of symbol. It may
// run after the screen is gone, so it must not use the screen's members.
WithdrawManager::ReplyOutcome WithdrawManager::settleReply(const engine::HttpResult& r, const std::string& symbol) {
    if (r.transportFailed()) return {ReplyOutcome::kFailed, r.error};
    if (r.status >= 400 && r.status < 500) return {ReplyOutcome::kRefused, trimmed(r.body)};
    if (r.status == 503) return {ReplyOutcome::kBusy, {}};
    // Reached by any other status, such as 204 or 500. The balance stays untouched, since nothing
    // confirms a stored request.
    if (r.status != 200 && r.status != 201) return {ReplyOutcome::kFailed, "HTTP " + std::to_string(r.status)};
    // 201: stored now; 200: the service's earlier record of the same request, whose
    // first reply this device may or may not have seen.
    WithdrawRequest record;
    // A reply that cannot be read leaves the record as constructed, so it ends in the same failure
    // as a reply without an _id.
    try {
        record = engine::readJson<WithdrawRequest>(r.body);
    } catch (const std::exception& e) {
        engine::Log::error(std::string("The withdrawal reply could not be read: ") + e.what());
    }
    if (record._id.empty()) return {ReplyOutcome::kFailed, "the reply could not be read"};
    // From here on the outcome is "stored" even if the balance cannot be changed, because the
    // backend has the request; applied tells the two cases apart.
    ReplyOutcome stored{ReplyOutcome::kStored, record._id};
    try {
        // With a balance of 100 and a request of 30, the first reply leaves 70. A second reply
        // with the same _id finds it in the ledger and leaves 70 as well.
        if (!WithdrawLedger::contains(record._id)) {
            // The amount comes from the backend's record, not from the form. The reduction goes
            // first: if it throws, the _id is not in the ledger, and a later reply naming it can
            // still be applied.
            Coordinator::reduceAmount(symbol, record.weiRequested);
            WithdrawLedger::add(record._id);
        }
        Prefs::save();
        // Set last, so an error in any step before it, the save included, leaves the request
        // marked as not applied.
        stored.applied = true;
    } catch (const std::exception& e) {
        engine::Log::error(std::string("The withdrawal could not be taken off the balance: ") + e.what());
    }
    return stored;
}

// Choosing mode 1 again while it is shown reloads the list.
void WithdrawManager::changeActiveMode(int newMode) {
    activeMode = newMode;
    if (newMode != 1) return;
    // The old rows go before the load starts, because the load only adds rows.
    resetListChains();
    startRoutine(obtainWithdrawRequests());
}

void WithdrawManager::resetListChains() {
    engine::SceneObject* container = containerListItems.get();
    if (container == nullptr) return;
    for (engine::SceneObject* row : container->children()) {
        // The "not found" entry belongs to the scene and is kept; a load that brings rows merely
        // hides it.
        if (row->name() != kListNotFound) engine().destroy(*row);
    }
}

engine::Routine WithdrawManager::obtainWithdrawRequests() {
    const std::uint64_t load = ++historyLoad_;
    co_await engine::Wait::until(StatsLoader::keyArrived);
    engine::HttpResult r = co_await engine::HttpClient::current().get(
        BackendAddress::withdrawHistory(StatsLoader::installationId(), productName()), InstallationSecret::header());
    if (r.transportFailed()) {
        engine::Log::warning("The withdrawal history could not be loaded: " + r.error);
        co_return;
    }
    // The rows of a load that a later one overtook would stand twice in the list.
    if (load != historyLoad_) co_return;
    WithdrawRequests list;
    try {
        list = WithdrawRequests::fromHistoryReply(r.body);
    } catch (const std::exception& e) {
        engine::Log::error(std::string("The withdrawal history could not be read: ") + e.what());
        co_return;
    }
    engine::Log::info("Withdrawal history: " + std::to_string(list.requests.size()) + " requests");
    engine::SceneObject* container = containerListItems.get();
    if (container == nullptr) co_return;
    if (!list.requests.empty()) {
        if (engine::SceneObject* none = container->findChild(kListNotFound)) none->setActive(false);
    }
    // Newest first, whatever order the reply has; requests of the same instant keep it.
    std::stable_sort(list.requests.begin(), list.requests.end(),
                     [](const WithdrawRequest& a, const WithdrawRequest& b) { return madeAt(a) > madeAt(b); });
    for (const WithdrawRequest& request : list.requests) addRow(request);
}

void WithdrawManager::addRow(const WithdrawRequest& request) {
    engine::SceneObject& row = engine().instantiate(prefabListItem, {}, 0.0f, containerListItems.get());
    row.transform().setLocalScale({1, 1, 1});
    if (auto* rect = row.getComponent<engine::RectTransform>()) rect->setSizeDelta({kRowWidth, kRowHeight});

    const ChainAvalaible* chain = ChainDirectory::find(request.network);
    widget<engine::Text>(row, Row::kUnit).setText(chain ? chain->unitName : request.network);

    auto& icon = widget<engine::Image>(row, Row::kImage);
    auto& statusLabel = widget<engine::Text>(row, Row::kStatus);
    auto& description = widget<engine::Text>(row, Row::kDescription);
    engine::SceneObject& search = child(row, Row::kSearch);
    if (request.status == "completed") {
        icon.setSprite(completed);
        // Its own word: "completed" is the level result's, and reads oddly of money.
        statusLabel.setText(tr("paid"));
        description.setText(hashText(request.transactionHash));
        search.setActive(true);
        auto& button = widget<engine::Button>(row, Row::kSearch);
        button.clearHandlers();
        button.addHandler([request] { openTransactionPage(request); });
    } else if (request.status == "error") {
        icon.setSprite(denied);
        statusLabel.setText(tr("denied"));
        // The operator's reason when there is one: the player learns what to change.
        description.setText(request.errorReason.empty() ? tr("check_mail") : request.errorReason);
        search.setActive(false);
    } else {
        icon.setSprite(pending);
        statusLabel.setText(tr("pending"));
        description.setText(tr("process_soon"));
        search.setActive(false);
    }
    const std::string& id = request._id;
    const std::string tail = id.size() >= 2 ? id.substr(id.size() - 2) : id;
    widget<engine::Text>(row, Row::kTitle).setText(tr("withdraw_request_id") + id.substr(0, 2) + tail);
    widget<engine::Text>(row, Row::kAmount)
        .setText(Culture::current().formatGrouped(request.weiRequested, kShownDecimals));
    widget<engine::Text>(row, Row::kDate).setText(shownDate(request.createdAt));
}

// Returns whether a browser was asked to open the page, not whether it opened; that result comes
// to the handler, which logs a failure.
bool WithdrawManager::openTransactionPage(const WithdrawRequest& request) {
    const std::string text = hashText(request.transactionHash);
    if (text.empty()) return false;
    std::string url;
    if (engine::parseAbsoluteUri(text)) {
        url = text;
    } else {
        // A bare hash is one path segment: it cannot lead the explorer anywhere else.
        url = engine::Settings::global().get(game::setting::kBlockExplorer) + "/tx/" + engine::escapeDataString(text);
    }
    engine::BrowserOpener* browser = engine::BrowserOpener::currentOrNull();
    if (browser == nullptr) {
        engine::Log::warning("no browser to open the transaction page " + url);
        return false;
    }
    // The handler holds its own copy of url, since it may be called after this method has
    // returned.
    browser->open(url, [url](engine::OpenResult result, const std::string& detail) {
        if (result != engine::OpenResult::kOpened) {
            engine::Log::warning("the transaction page " + url + " did not open: " + detail);
        }
    });
    return true;
}

void WithdrawManager::goBackToMainMenu() { engine().loadScene(SceneIds::kMap.index); }

// Collects the preference values sent with the form, as stored: nothing is decrypted here. Unlike
// the stats loader's snapshot, the level and balance keys stand beside the fixed names and not in
// an object of their own.
nlohmann::ordered_json WithdrawManager::withdrawalSnapshot() {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["UnityGraphicsQuality"] = Prefs::getInt(PrefKeys::kEngineGraphicsQuality);
    j["unity_player_session_count"] = Prefs::getString(PrefKeys::kEngineSessionCount);
    j["unity_player_sessionid"] = Prefs::getString(PrefKeys::kEngineSessionId);
    j["unity_cloud_userid"] = Prefs::getString(PrefKeys::kEngineCloudUserId);
    j["MusicPlayer"] = Prefs::getInt(PrefKeys::kMusicPlayer);
    j["SoundPlayer"] = Prefs::getInt(PrefKeys::kSoundPlayer);
    j["NrOfSessions"] = Prefs::getInt(PrefKeys::kNrOfSessions);
    // The stats loader stores this value encrypted, so cipher text is sent.
    j["FirstTime"] = Prefs::getString(PrefKeys::kFirstTime);
    // A text read as an integer (so 0), and the float read as a float: unlike the
    // framework's snapshot, as a withdrawal's snapshot has always been written.
    j["TimeSinceOpen"] = Prefs::getInt(PrefKeys::kTimeSinceOpen);
    // Read as a float here, while the stats loader's snapshot reads the same key as an integer.
    j["TimeSinceStart"] = shortestFloat(Prefs::getFloat(PrefKeys::kTimeSinceStart));
    j["FirstShow"] = Prefs::getInt(PrefKeys::kFirstShow);
    j["NrOfEvents"] = Prefs::getInt(PrefKeys::kNrOfEvents);
    j["DIFFICULTY"] = Prefs::getString(PrefKeys::kDifficulty);
    j["SHOWN_INTERSTITIAL"] = Prefs::getString(PrefKeys::kShownInterstitial);
    j["SHOWN_REWARDED"] = Prefs::getString(PrefKeys::kShownRewarded);
    j["VERSION"] = engine::Settings::global().get(engine::setting::kVersion);
    j["UNITY_VERSION"] = engine::Application::engineVersion();
    j["TIME_DISABLED"] = Prefs::getInt(PrefKeys::kTimeDisabled);
    // A key that is not stored is left out of the snapshot, not sent as empty text.
    auto copy = [&j](const std::string& key) {
        if (!Prefs::hasKey(key)) return false;
        j[key] = Prefs::getString(key);
        return true;
    };
    for (int n = 1; n <= kLastLevelInSnapshot; ++n) {
        // A level without its own entry is skipped together with its three difficulty entries.
        if (!copy(PrefKeys::levelDone(n))) continue;
        for (const char* suffix : {PrefKeys::kEasySuffix, PrefKeys::kMediumSuffix, PrefKeys::kHardSuffix}) {
            copy(PrefKeys::levelDoneOn(n, suffix));
        }
    }
    // Balances are looked up by the symbols of the network list, so without a list the snapshot
    // holds none.
    if (StatsLoader::instance && StatsLoader::instance->avaibleChains) {
        for (const ChainAvalaible& c : *StatsLoader::instance->avaibleChains) copy(PrefKeys::amount(c.symbol));
    }
    return j;
}
