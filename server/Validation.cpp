/*
 * Checks the text fields of a request by shape alone, with no lookup and no state kept between
 * calls. The yes-or-no checks test length and character set, and the e-mail check builds on the
 * file-local character helpers. The amount check instead returns the text of the first rule
 * broken, or nothing when the amount passes, and works on decimal text throughout.
 */
#include "server/Validation.h"

#include <algorithm>
#include <cctype>

#include "server/Amount.h"

namespace server {

// An empty type counts as a form. Parameters are cut off first, so
// "Application/X-WWW-Form-Urlencoded ; charset=utf-8" passes.
bool isFormType(std::string_view type) {
    if (type.empty()) return true;
    type = type.substr(0, type.find(';'));
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
    constexpr std::string_view kForm = "application/x-www-form-urlencoded";
    // The sizes must match before std::equal runs, since it reads kForm for as long as type lasts.
    // Only type is lowered, so kForm must stay in lower case.
    return type.size() == kForm.size() && std::equal(type.begin(), type.end(), kForm.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

namespace {

bool isAlnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// RFC 5322 atext.
bool isAtext(char c) { return isAlnum(c) || std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos; }

bool isDotAtom(std::string_view text) {
    if (text.empty() || text.front() == '.' || text.back() == '.') return false;
    char previous = 0;
    for (char c : text) {
        if (c == '.' && previous == '.') return false;
        if (c != '.' && !isAtext(c)) return false;
        previous = c;
    }
    return true;
}

}  // namespace

bool isValidEmail(std::string_view email) {
    if (email.size() > 254) return false;
    std::size_t at = email.rfind('@');
    if (at == std::string_view::npos) return false;
    std::string_view local = email.substr(0, at), domain = email.substr(at + 1);
    if (local.size() > 64 || !isDotAtom(local) || !isDotAtom(domain)) return false;
    // A domain is made of labels of letters, digits and inner hyphens.
    std::size_t start = 0;
    // For "a.bc" (size 4) the labels are [0,1) and [2,4); start then becomes 5 and ends the loop.
    // A domain without a dot passes as a single label.
    while (start <= domain.size()) {
        std::size_t end = std::min(domain.find('.', start), domain.size());
        std::string_view label = domain.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        if (!std::all_of(label.begin(), label.end(), [](char c) { return isAlnum(c) || c == '-'; })) return false;
        start = end + 1;
    }
    return true;
}

bool isValidWalletAddress(std::string_view address) {
    return address.size() >= 16 && address.size() <= 128 && std::all_of(address.begin(), address.end(), isAlnum);
}

bool isValidPlayerId(std::string_view id) {
    return !id.empty() && id.size() <= 20 &&
           std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isValidGameName(std::string_view game) {
    return !game.empty() && game.size() <= 64 && std::all_of(game.begin(), game.end(), [](char c) {
        return isAlnum(c) || c == ' ' || c == '.' || c == '_' || c == '-';
    });
}

bool isValidSymbol(std::string_view symbol) {
    return !symbol.empty() && symbol.size() <= 16 && std::all_of(symbol.begin(), symbol.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

std::string minimumOf(const Network& network) { return shiftAmount(network.minWithdrawal, network.decimals); }

// The order matters: the later steps are reached only with a short, plain decimal.
Refusal checkAmount(std::string_view amount, const Network& network, const std::optional<std::string>& balance) {
    if (amount.size() > 64 || !isPlainDecimal(amount))
        return "The amount must be a plain number such as 0.0015, with no sign or exponent.";
    if (isZero(amount)) return "The amount must be more than zero.";
    if (fractionDigits(amount) > network.decimals)
        return "The amount has more than " + std::to_string(network.decimals) + " decimal places for " +
               network.symbol + ".";
    std::string minimum = minimumOf(network);
    // Both bounds are inclusive: an amount equal to the minimum or to the balance passes.
    if (compareAmounts(amount, minimum) < 0)
        return "The amount is below the minimum of " + minimum + " " + network.unitName + ".";
    // An absent balance is refused with its own message, apart from a balance that is too small.
    if (!balance) return "The request holds no balance for " + network.symbol + ".";
    if (compareAmounts(amount, *balance) > 0)
        return "The amount is above the balance of " + normalizeAmount(*balance) + " " + network.unitName + ".";
    return std::nullopt;
}

}  // namespace server
