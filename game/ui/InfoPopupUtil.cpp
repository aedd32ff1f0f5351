/*
 * Hands each message with its look to the known panel, or puts it straight into the shared queue
 * when there is none. The two static pointers own nothing: awake() and Setup() set them,
 * onDestroy() and forget() clear them.
 */
#include "game/ui/InfoPopupUtil.h"

#include "game/ui/InfoHandler.h"
#include "game/ui/SliderDataRunTimeSet.h"
#include "platform/core/Engine.h"

InfoPopupUtil* InfoPopupUtil::_instance = nullptr;
InfoHandler* InfoPopupUtil::m_infoHandler = nullptr;

InfoPopupUtil::Styles& InfoPopupUtil::sharedStyles() {
    static Styles styles;
    return styles;
}

void InfoPopupUtil::awake() {
    disableUpdate();
    _instance = this;
}

void InfoPopupUtil::onDestroy() {
    // A newer facade may have taken over already, and its pointer must stay.
    if (_instance == this) _instance = nullptr;
}

void InfoPopupUtil::forget(InfoHandler* handler) {
    if (m_infoHandler == handler) m_infoHandler = nullptr;
}

void InfoPopupUtil::resetForTests() {
    SliderDataRunTimeSet::shared().Clear();
    sharedStyles() = Styles{};
    m_infoHandler = nullptr;
    _instance = nullptr;
}

void InfoPopupUtil::Setup() {
    // The panel found last is reused without a search until forget() clears it.
    if (m_infoHandler) return;
    if (engine::Engine* e = engine::Engine::currentOrNull()) m_infoHandler = e->findObjectOfType<InfoHandler>();
}

void InfoPopupUtil::queue(const std::string& message, std::shared_ptr<PopUpType> look) {
    // ShowPopUp() drops a message when the panel has no list, so such a panel counts as none.
    if (m_infoHandler && m_infoHandler->runtimeList) {
        m_infoHandler->ShowPopUp(message, std::move(look));
        return;
    }
    // No panel to take it: it waits in the queue for the next panel that starts.
    auto item = std::make_shared<SliderData>();
    item->Message = message;
    item->PopUpSetting = std::move(look);
    SliderDataRunTimeSet::shared().Add(item);
}

void InfoPopupUtil::ShowInformation(const std::string& a_Message, std::shared_ptr<engine::Sprite> customIcon) {
    Setup();
    std::shared_ptr<PopUpType> look = _instance ? _instance->InfoPopup : sharedStyles().information;
    // Changes the look in place, so information messages still waiting with it show the new icon
    // too.
    if (customIcon && look) look->Image = std::move(customIcon);
    queue(a_Message, look);
}

void InfoPopupUtil::ShowWarning(const std::string& a_Message) {
    Setup();
    queue(a_Message, _instance ? _instance->WarningPopup : sharedStyles().warning);
}

void InfoPopupUtil::ShowAlert(const std::string& a_Message) {
    Setup();
    queue(a_Message, _instance ? _instance->AlertPopup : sharedStyles().alert);
}
