// The leaderboard panel of the main menu: the board's top entries (rank, name, best
// level) and the player's own row, from the game services. While the board loads a
// spinner turns; without a connection (a failed sign-in or read) it says so. Opening
// it when the player is not signed in yet waits for the sign-in and then reports the
// best level once more, so the player's own row is there on the first opening. The
// name field above the list changes the name the boards show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace engine {
class Text;
class TextField;
struct LeaderboardView;
}  // namespace engine

class LeaderboardPanel : public engine::Component {
  public:
    static constexpr int kRows = 50;

    struct Row {
        engine::ObjectHandle object;
        engine::Text* rank = nullptr;
        engine::Text* name = nullptr;
        engine::Text* score = nullptr;
    };
    std::string leaderboard;
    std::vector<Row> rows;  // kRows of them, top to bottom
    Row own;                // the player's row under the list
    engine::ObjectHandle list;
    std::vector<engine::ObjectHandle> spinnerDots;
    engine::ObjectHandle spinner;
    engine::Text* message = nullptr;
    engine::TextField* nameField = nullptr;

    void Open();
    void Close();
    // Keeps the name in the field as the player's and, when signed in, renames the
    // player on the boards and shows the board again.
    void SaveName();
    bool Loading() const { return loading_; }

    void update() override;

  private:
    void load();
    void showLoading();
    void showMessage(const std::string& key);
    void showBoard(const engine::LeaderboardView& view);
    // The panel of a reply, when it still lives and still waits for that reply.
    static LeaderboardPanel* waiting(const engine::ObjectHandle& self, std::uint64_t request);

    bool loading_ = false;
    std::uint64_t request_ = 0;
    float spin_ = 0.0f;
};
