#include "game/ui/I18nTextTranslator.h"

#include <algorithm>

#include "game/ui/I18n.h"
#include "platform/core/Log.h"

namespace {
std::vector<I18nTextTranslator::LabelWriter>& writers() {
    static std::vector<I18nTextTranslator::LabelWriter> w;
    return w;
}
std::vector<I18nTextTranslator*>& live() {
    static std::vector<I18nTextTranslator*> l;
    return l;
}
}  // namespace

void I18nTextTranslator::registerLabelWriter(LabelWriter writer) { writers().push_back(std::move(writer)); }

void I18nTextTranslator::clearLabelWriters() { writers().clear(); }

void I18nTextTranslator::start() {
    disableUpdate();
    apply();
    // Only once the text is in: a key the table lacks leaves the label alone, and a
    // later refresh would fail the same way.
    live().push_back(this);
    live_ = true;
}

void I18nTextTranslator::onDestroy() {
    if (!live_) return;
    auto& l = live();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
    live_ = false;
}

void I18nTextTranslator::refreshAll() {
    for (I18nTextTranslator* t : std::vector<I18nTextTranslator*>(live())) {
        try {
            t->apply();
        } catch (const std::exception& e) {
            engine::Log::error(e.what());
        }
    }
}

void I18nTextTranslator::apply() {
    // A key the table lacks throws here, before any label is touched: the labels
    // keep the text they had in the scene and the engine logs the failure.
    std::string text = TextId == "ISOCode" ? I18n::GetLanguage() : I18n::Fields()[TextId];
    for (const LabelWriter& write : writers()) write(gameObject(), text);
}
