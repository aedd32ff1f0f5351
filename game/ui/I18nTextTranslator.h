// Puts the text for a key into the labels of its scene object when it starts: first
// the plain UI text, then the rich text label (either may be missing). The special
// id "ISOCode" shows the device language's code instead. When the player changes
// the language every live translator puts its text in again.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace engine {
class SceneObject;
}

class I18nTextTranslator : public engine::Component {
  public:
    std::string TextId;

    // How the translator reaches a kind of label on an object: sets its text and
    // returns true, or returns false when the object has no such label. The UI layer
    // registers one writer for the plain text and one for the rich text label, in
    // that order (see registerLabelWriter).
    using LabelWriter = std::function<bool(engine::SceneObject&, const std::string&)>;
    static void registerLabelWriter(LabelWriter writer);
    static void clearLabelWriters();

    void start() override;
    void onDestroy() override;

    // Puts the current table's text into the labels of every translator that has
    // started and is not destroyed (after a change of language).
    static void refreshAll();

  private:
    void apply();
    bool live_ = false;
};
