// Resources by path ("Prefabs/KEO/Dau", "EF/explosionRed", "I18n/EN"): object
// templates, sprites, clips, texts and whatever else a layer registers. Paths are
// compared exactly. Everything under a folder comes back sorted by path, byte by
// byte ("Prefabs/KEO/Dau" before "Prefabs/KEO/Dua"), so the order never depends on
// how the resources were registered.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/base/Error.h"

namespace engine {

class SceneObject;

// Builds an object tree into the root that instantiate() made for it.
struct ObjectTemplate {
    std::function<void(SceneObject& root)> build;
};

struct TextResource {
    std::string text;
};

class Resources {
  public:
    template <typename T>
    void add(std::string path, std::shared_ptr<T> resource) {
        table<T>()[std::move(path)] = std::move(resource);
    }

    template <typename T>
    std::shared_ptr<T> get(std::string_view path) const {
        auto t = tables_.find(std::type_index(typeid(T)));
        if (t == tables_.end()) return nullptr;
        auto it = t->second.find(std::string(path));
        return it == t->second.end() ? nullptr : std::static_pointer_cast<T>(it->second);
    }

    // As get, for a resource that must be there: a missing one is an engine::Error
    // that names it ("no sprite at \"art/ui/panel\"").
    template <typename T>
    std::shared_ptr<T> require(std::string_view path, std::string_view kind) const {
        if (auto r = get<T>(path)) return r;
        throw Error("no " + std::string(kind) + " at \"" + std::string(path) + "\"");
    }

    // Every resource of this kind whose path lies under folder ("Prefabs/KEO"), sorted by path.
    template <typename T>
    std::vector<std::pair<std::string, std::shared_ptr<T>>> getAll(std::string_view folder) const {
        std::vector<std::pair<std::string, std::shared_ptr<T>>> out;
        auto t = tables_.find(std::type_index(typeid(T)));
        if (t == tables_.end()) return out;
        std::string prefix(folder);
        if (!prefix.empty() && prefix.back() != '/') prefix += '/';
        for (auto it = t->second.lower_bound(prefix); it != t->second.end(); ++it) {
            if (it->first.compare(0, prefix.size(), prefix) != 0) break;
            out.emplace_back(it->first, std::static_pointer_cast<T>(it->second));
        }
        return out;
    }

    void addTemplate(std::string path, std::function<void(SceneObject&)> build) {
        add(std::move(path), std::make_shared<ObjectTemplate>(ObjectTemplate{std::move(build)}));
    }
    void addText(std::string path, std::string text) {
        add(std::move(path), std::make_shared<TextResource>(TextResource{std::move(text)}));
    }
    std::optional<std::string> text(std::string_view path) const {
        auto r = get<TextResource>(path);
        if (!r) return std::nullopt;
        return r->text;
    }

    // The folder the asset files were loaded from (SVG art, level table, translations).
    const std::string& assetFolder() const { return assetFolder_; }
    void setAssetFolder(std::string folder) { assetFolder_ = std::move(folder); }

  private:
    template <typename T>
    std::map<std::string, std::shared_ptr<void>>& table() {
        return tables_[std::type_index(typeid(T))];
    }
    std::map<std::type_index, std::map<std::string, std::shared_ptr<void>>> tables_;
    std::string assetFolder_;
};

}  // namespace engine
