#include "game/ui/I18nTextTranslator.h"

#include "game/ui/I18n.h"

namespace {
std::vector<I18nTextTranslator::LabelWriter>& writers() {
    static std::vector<I18nTextTranslator::LabelWriter> w;
    return w;
}
}  // namespace

void I18nTextTranslator::registerLabelWriter(LabelWriter writer) { writers().push_back(std::move(writer)); }

void I18nTextTranslator::clearLabelWriters() { writers().clear(); }

void I18nTextTranslator::start() {
    disableUpdate();
    // A key the table lacks throws here, before any label is touched: the labels
    // keep the text they had in the scene and the engine logs the failure.
    std::string text = TextId == "ISOCode" ? I18n::GetLanguage() : I18n::Fields()[TextId];
    for (const LabelWriter& write : writers()) write(gameObject(), text);
}
