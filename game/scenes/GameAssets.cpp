#include "game/scenes/GameAssets.h"

#include "game/records/ChainLogo.h"
#include "game/scenes/Prefabs.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/base/Error.h"
#include "platform/core/Log.h"
#include "platform/render/ArtLibrary.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

namespace GameAssets {

namespace {
// Marks that the art folder has been read into the resources.
struct ArtLoaded {};
// Marks a clip that could not be loaded, so it is not tried every scene.
struct MissingClip {};
}  // namespace

void load(engine::Engine& e) {
    auto& res = e.resources();
    if (!res.get<ArtLoaded>("GameAssets/art")) {
        engine::ArtLibrary::registerFolder(res, res.assetFolder() + "/art", "art",
                                           engine::ArtLibrary::defaultWorldWidth);
        res.add("GameAssets/art", std::make_shared<ArtLoaded>());
        // The network logos under the paths the wallet displays and the level cards ask
        // for ("CryptoLogo/ltc", "QuelloryResources/ltc"), and the game's emblem.
        for (const auto& [path, sprite] : res.getAll<engine::Sprite>("art/crypto")) {
            std::string name = sprite->name();
            if (name == "only-logo") {
                res.add("only-logo", sprite);
                continue;
            }
            // Also under the symbol as written, for whoever asks with its own case.
            for (const std::string& logo : {ChainLogo::path(name), ChainLogo::walletPath(name)}) {
                res.add(logo, sprite);
                res.add(logo.substr(0, logo.find('/') + 1) + name, sprite);
            }
        }
        // The options screen's button faces, as the textures it makes its sprites from.
        for (const auto& [path, sprite] : res.getAll<engine::Sprite>("art/options")) {
            res.add(sprite->name(), sprite->texture());
        }
    }
    Prefabs::registerBoard(e);
}

std::shared_ptr<engine::Sprite> sprite(engine::Engine& e, const std::string& path) {
    return e.resources().require<engine::Sprite>(path, "sprite");
}

std::shared_ptr<engine::AudioClip> clip(engine::Engine& e, const std::string& name) {
    auto& res = e.resources();
    const std::string path = clipPath(name);
    if (auto c = res.get<engine::AudioClip>(path)) return c;
    if (res.get<MissingClip>(path)) return nullptr;
    // Without a sound device every clip is silent; that was said once already.
    if (!engine::AudioDevice::open()) return nullptr;
    try {
        auto c = engine::AudioClip::load(engine::AudioClip::fileFor(res.assetFolder() + "/sound/" + name));
        res.add(path, c);
        return c;
    } catch (const std::exception& ex) {
        engine::Log::warning(std::string("no sound for ") + name + ": " + ex.what());
        res.add(path, std::make_shared<MissingClip>());
        return nullptr;
    }
}

}  // namespace GameAssets
