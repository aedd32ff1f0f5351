#include "game/ui/InfoHandler.h"

#include "game/ui/InfoPopupUtil.h"
#include "game/ui/ReduceMotion.h"
#include "platform/core/Engine.h"
#include "platform/render/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {
// Starts at 1 because start() reads a QueuedFor of 0 as queued for no panel.
std::uint64_t gNextSerial = 1;
}

InfoHandler::InfoHandler() : serial_(gNextSerial++) {}

InfoHandler::~InfoHandler() { InfoPopupUtil::forget(this); }

void InfoHandler::ShowPopUp(const std::string& a_Message, std::shared_ptr<PopUpType> a_type) {
    if (!runtimeList) return;
    auto item = std::make_shared<SliderData>();
    item->Message = a_Message;
    item->PopUpSetting = std::move(a_type);
    item->QueuedFor = serial_;
    runtimeList->Add(item);
}

void InfoHandler::start() {
    messageComplete = true;
    if (runtimeList) {
        // Messages another scene's panel had taken are stale now; those queued while
        // no panel was there (and any queued to this one before it started) stay.
        std::erase_if(runtimeList->Items, [this](const std::shared_ptr<SliderData>& item) {
            return !item || (item->QueuedFor != 0 && item->QueuedFor != serial_);
        });
        // Claims what is left, so that a later panel drops these as stale; null items are gone by
        // now.
        for (auto& item : runtimeList->Items) item->QueuedFor = serial_;
    }
    // The scene's own inset, sprite and colour are kept before the first message changes them, for
    // SetDataInPanel() to go back to.
    if (m_Text) {
        if (auto* rt = m_Text->gameObject().getComponent<engine::RectTransform>()) offset = rt->offsetMin();
    }
    if (m_panelImage) {
        basePanel = m_panelImage->sprite();
        baseColor = m_panelImage->color();
    }
}

void InfoHandler::update() {
    if (!runtimeList || runtimeList->GetCount() == 0 || !messageComplete) return;
    m_currentTime -= engine().time().deltaTime();
    if (m_currentTime <= 0.0f) {
        m_currentTime = m_maxTimeForPopup;
        SetDataInPanel();
    }
    engine().time().wakeWithinGameTime(m_currentTime);
}

void InfoHandler::SetDataInPanel() {
    if (!runtimeList || runtimeList->GetCount() == 0) return;
    const std::shared_ptr<SliderData> item = runtimeList->Items.front();
    static const PopUpType kPlain;
    const PopUpType& look = item && item->PopUpSetting ? *item->PopUpSetting : kPlain;
    if (m_Text) m_Text->setText(item ? item->Message : std::string());
    reading_ = readingSeconds(m_Text ? m_Text->plainText() : (item ? item->Message : std::string()));
    if (m_panelImage) {
        if (look.PanelBase) {
            m_panelImage->setSprite(look.PanelBase);
        } else {
            m_panelImage->setSprite(basePanel);
            m_panelImage->setColor(baseColor);
        }
        m_panelImage->setColor(look.PanelColor);
    }
    auto* textRect = m_Text ? m_Text->gameObject().getComponent<engine::RectTransform>() : nullptr;
    // A look without an icon is shown as one that draws none: the text moves left
    // to where the icon would be.
    const bool icon = m_DrawIcon && look.DrawImage && look.Image && m_Sprite;
    if (icon) {
        m_Sprite->setSprite(look.Image);
        m_Sprite->gameObject().setActive(true);
        if (textRect) textRect->setOffsetMin(offset);
    } else {
        if (m_Sprite) m_Sprite->gameObject().setActive(false);
        if (textRect) textRect->setOffsetMin({kTextInsetWithoutIcon, textRect->offsetMin().y});
    }
    if (m_Text) m_Text->setFontStyle(look.Style);
    SlideIn();
}

void InfoHandler::SlideIn() {
    messageComplete = false;
    // The message is already in the panel, so its item leaves the queue here and the next one
    // becomes the front.
    if (runtimeList && runtimeList->GetCount() > 0) runtimeList->RemoveAt(0);
    // With less motion the slide is short, and the message stays up the time saved.
    const float slide = ReduceMotion::on() ? ReduceMotion::kSlideSeconds : kSlideInSeconds;
    // A slide of 0.2 s passes 0.8 s on as longer: 0.2 + 0.8 + the 1.5 s countdown makes the same
    // 2.5 s as 1 + 1.5.
    engine::Tween::moveY(
        gameObject(), m_SlideInY, slide, 0.0f, [this, slide] { SlideOut(kSlideInSeconds - slide); },
        engine::Ease::kInOutExpo);
}

float InfoHandler::readingSeconds(const std::string& message) {
    // Characters, not bytes: a Cyrillic or Vietnamese text takes no longer to read
    // for being written in more bytes.
    int characters = 0;
    for (const char c : message) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    }
    return kSecondsPerCharacter * static_cast<float>(characters);
}

void InfoHandler::SlideOut(float longer) {
    longer += reading_;
    engine::Tween::moveY(gameObject(), m_SlideOutY, 0.1f, m_delayExitTime + longer, {}, engine::Ease::kInOutExpo);
    if (longer > 0.0f) {
        // The next message keeps the cadence of a full slide.
        startRoutine(completeAfter(longer));
        return;
    }
    messageComplete = true;
}

engine::Routine InfoHandler::completeAfter(float seconds) {
    co_await engine::Wait::seconds(seconds);
    messageComplete = true;
}

void InfoHandler::onDestroy() { InfoPopupUtil::forget(this); }
