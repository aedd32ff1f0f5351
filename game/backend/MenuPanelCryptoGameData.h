// The withdraw-framework reply, the record the crypto menu panel calls GameData
// (unrelated to the level state of the same name). Only _id is used.
#pragma once

#include <string>

struct MenuPanelCryptoGameData {
    std::string _id;
    std::string game;

    template <typename F>
    void jsonFields(F&& field) {
        field("_id", _id);
        field("game", game);
    }
};
