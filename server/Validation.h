// Checks of the fields that players send. Each returns nothing when the field passes,
// or a short reason meant for the player.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "server/Records.h"

namespace server {

using Refusal = std::optional<std::string>;

// An RFC 5322 addr-spec in its dot-atom form (no quoted local part, no domain literal),
// local part at most 64 and the whole at most 254 characters.
bool isValidEmail(std::string_view email);
// Letters and digits only, 16 to 128 of them: what the address formats of the networks use.
bool isValidWalletAddress(std::string_view address);
// The installation identifier: decimal digits, at most 20.
bool isValidPlayerId(std::string_view id);
// A product name: letters, digits, blank, ".", "_", "-"; 1 to 64 characters.
bool isValidGameName(std::string_view game);
// A network symbol: upper-case letters and digits, 1 to 16.
bool isValidSymbol(std::string_view symbol);

// A form's media type (application/x-www-form-urlencoded), parameters such as a charset
// allowed, compared without regard to case as media types are; a type that merely begins
// with the form's name is another type. No type at all is taken as a form, as older games
// send none.
bool isFormType(std::string_view contentType);

// The amount rules for one network: plain positive decimal, no more places than the
// network has, at least its minimum (minWithdrawal × 10^decimals, as the game computes it)
// and at most the balance.
Refusal checkAmount(std::string_view amount, const Network& network, const std::optional<std::string>& balance);

// The minimum in the unit of the stored balance.
std::string minimumOf(const Network& network);

}  // namespace server
