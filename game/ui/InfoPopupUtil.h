// The way to show the player a short message: ShowInformation, ShowWarning and
// ShowAlert queue it with one of the three looks, for the scene's pop-up panel
// (InfoHandler) to show. A message queued while no scene has a panel is kept in
// the queue and shown by the next panel that starts.
//
// The facade is also a component, made with each scene's panel, that carries the
// three looks; the looks themselves are the process's (sharedStyles), so the
// information icon a caller replaces stays replaced in every later scene.
#pragma once

#include <memory>
#include <string>

#include "game/ui/PopUpType.h"
#include "platform/core/Component.h"

namespace engine {
class Sprite;
}

class InfoHandler;

class InfoPopupUtil : public engine::Component {
  public:
    std::shared_ptr<PopUpType> InfoPopup;
    std::shared_ptr<PopUpType> WarningPopup;
    std::shared_ptr<PopUpType> AlertPopup;

    // The facade made last that still lives, and the panel found last.
    static InfoPopupUtil* _instance;
    static InfoHandler* m_infoHandler;

    // customIcon, when given, becomes the information look's icon for this and
    // every later information message.
    static void ShowInformation(const std::string& a_Message, std::shared_ptr<engine::Sprite> customIcon = nullptr);
    static void ShowWarning(const std::string& a_Message);
    static void ShowAlert(const std::string& a_Message);
    // Finds a live panel in the open scenes when the one found last is gone.
    static void Setup();

    // The three looks of the process, made on first use (plain until a panel
    // builder gives them the game's art).
    struct Styles {
        std::shared_ptr<PopUpType> information = std::make_shared<PopUpType>();
        std::shared_ptr<PopUpType> warning = std::make_shared<PopUpType>();
        std::shared_ptr<PopUpType> alert = std::make_shared<PopUpType>();
        bool dressed = false;  // the art has been put on them
    };
    static Styles& sharedStyles();

    // A panel going away is no longer the one to hand messages to.
    static void forget(InfoHandler* handler);
    // Empties the queue and makes the looks plain again.
    static void resetForTests();

    void awake() override;
    void onDestroy() override;

  private:
    static void queue(const std::string& message, std::shared_ptr<PopUpType> look);
};
