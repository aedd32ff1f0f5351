// The withdrawal screen's controller: the form (e-mail, amount, wallet address, the
// minimum line and the balance display) and the history of requests, two modes of
// one screen. A form that passes the check is posted as a withdrawal request; the
// service's reply decides what happens, and a stored request comes off the balance
// exactly once.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/backend/WithdrawRequest.h"
#include "game/records/ChainAvalaible.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/net/HttpResult.h"
#include "platform/text/Decimal.h"

namespace engine {
class Button;
class Sprite;
class Text;
class TextField;
}  // namespace engine

class WithdrawManager : public engine::Component {
  public:
    // The template path of one history row (the scene registers it).
    static constexpr const char* kRowTemplate = "Prefabs/WithdrawRequest";
    // The permanent entry of the history list that says there are no requests.
    static constexpr const char* kListNotFound = "ListNotFound";
    // The children of one history row, as its template names them: a row is a copy of
    // the template, so the controller finds them by these names in each copy.
    struct Row {
        static constexpr const char* kImage = "Image";
        static constexpr const char* kTitle = "Title";
        static constexpr const char* kDate = "Date";
        static constexpr const char* kStatus = "Status label";
        static constexpr const char* kAmount = "Gwei";
        static constexpr const char* kUnit = "Gwei label";
        static constexpr const char* kDescription = "Description";
        static constexpr const char* kSearch = "Search";
    };
    // The size every history row is given, in canvas units.
    static constexpr float kRowWidth = 735.0f;
    static constexpr float kRowHeight = 212.0f;

    // References set in the scene.
    engine::ObjectHandle withdrawForm;
    engine::ObjectHandle withdrawRequests;
    std::string prefabListItem = kRowTemplate;
    engine::ObjectHandle containerListItems;
    // The three fields, and the two whose hints follow the active network.
    engine::TextField* email = nullptr;
    engine::TextField* amount = nullptr;
    engine::TextField* amount_placeholder = nullptr;
    engine::TextField* address = nullptr;
    engine::TextField* addressPlaceholder = nullptr;
    std::shared_ptr<engine::Sprite> pending;
    std::shared_ptr<engine::Sprite> denied;
    std::shared_ptr<engine::Sprite> completed;
    engine::Text* withdrawText = nullptr;
    // Under the amount: what Send would send, or why the amount cannot be read.
    engine::Text* amountPreview = nullptr;
    // Under the minimum: how far the balance is from it, and about how many won levels
    // on the chosen difficulty would close the gap.
    engine::Text* progressLine = nullptr;
    // How many levels the game has (the scene sets it): past the last one, the levels
    // still to play are replays of it. 0: no end.
    int lastLevel = 0;
    engine::ObjectHandle prefabWallet;
    // The send control, disabled with its spinner shown while a request is under way.
    engine::Button* sendButton = nullptr;
    engine::ObjectHandle sendSpinner;

    // Opening the screen reconciles the web withdrawals first: the balance it shows
    // and checks against is then what the player has.
    void start() override;
    void update() override;

    // The send control: checks the form and, when it passes, starts Upload.
    void withdraw();
    // 0 = the form, any other value = the history; 1 also reloads the history.
    void changeActiveMode(int newMode);
    engine::Routine obtainWithdrawRequests();
    void goBackToMainMenu();
    // The Max control: the whole balance into the amount field, cut (never rounded up)
    // to the places the network takes, so that Send would take all of it.
    void fillWholeBalance();

    int mode() const { return activeMode; }
    bool uploading() const { return uploading_; }
    // What the screen has handed to the pop-ups so far, in order.
    const std::vector<std::string>& shownMessages() const { return messages_; }

    // The e-mail check: the text, trimmed, is an RFC 5322 addr-spec and does not end
    // with ".". Looser than the service's (a plain local part of at most 64 characters,
    // a host name of letters, digits and hyphens): what the service would take is never
    // refused here, and what it refuses comes back with its own message.
    static bool IsValidEmail(const std::string& email);
    // minWithdrawal x 10^decimals, exactly. Throws engine::Error when it does not fit
    // the decimal type (decimals above 28, or too many digits).
    static engine::text::Decimal minimumOf(const ChainAvalaible& chain);
    // A typed amount read in the current culture for a network: the value, or the
    // player's message that says why it cannot be sent (the decimal mark it takes,
    // or the network's places).
    struct TypedAmount {
        std::optional<engine::text::Decimal> value;
        std::string fault;
    };
    static TypedAmount readAmount(std::string_view typed, const ChainAvalaible& chain);
    // How many won levels pay at least `missing` on the stored difficulty: levels from
    // nextLevel on, each paying its reward, and replays of lastLevel past it (0: no
    // last level). 0 when nothing is missing; nothing when the levels pay nothing.
    static std::optional<int> levelsToGo(const engine::text::Decimal& missing, const ChainAvalaible& chain,
                                         int nextLevel, int lastLevel);
    // The progress line for a balance: balance of minimum, and what is left to win.
    static std::string progressText(const engine::text::Decimal& balance, const ChainAvalaible& chain, int nextLevel,
                                    int lastLevel);
    // The flat snapshot of preference values sent with a withdrawal request.
    static nlohmann::ordered_json withdrawalSnapshot();
    // Hands the payout's transaction page of a completed request to the browser
    // opener; false when there is nothing to open or no opener.
    static bool openTransactionPage(const WithdrawRequest& request);

  private:
    engine::Routine Upload(std::string emailParam, engine::text::Decimal gweiParam, std::string addressParam);
    void resetListChains();
    void inform(const std::string& message, std::shared_ptr<engine::Sprite> icon);
    void addRow(const WithdrawRequest& request);

    // What a reply to a withdrawal request came to. A stored request has come off the
    // balance once it is applied (now or by an earlier reply of the same record).
    struct ReplyOutcome {
        // kBusy: the service could not take the request for now (503); nothing was stored.
        enum Kind { kStored, kRefused, kBusy, kFailed } kind;
        std::string text;  // the record's _id, the service's reason, or the failure
        bool applied = false;
    };
    // Applies the reply to the stored balance; touches nothing of the screen.
    static ReplyOutcome settleReply(const engine::HttpResult& r, const std::string& symbol);

    std::int32_t activeMode = 0;
    bool uploading_ = false;
    // Each history load gets a number; a load that a later one overtook adds nothing.
    std::uint64_t historyLoad_ = 0;
    // What the progress line was last worked out from: the balance is decrypted again
    // only when the store or the network changed.
    std::string progressFrom_;
    std::vector<std::string> messages_;
};
