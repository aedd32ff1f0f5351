// Where a network's logo is found: the level cards, the end panel and the options
// screen show "CryptoLogo/" + its symbol in lower case, the wallet display
// "QuelloryResources/" + the same. A logo that is not there is logged, once a path,
// and the caller shows none.
#pragma once

#include <memory>
#include <string>

namespace engine {
class Engine;
class Sprite;
}  // namespace engine

namespace ChainLogo {

std::string path(const std::string& symbol);
std::string walletPath(const std::string& symbol);
// The sprite at that path, or none (logged the first time a path is missing).
std::shared_ptr<engine::Sprite> sprite(engine::Engine& e, const std::string& resourcePath);

}  // namespace ChainLogo
