/*
 * Walks a folder tree for image files, loads each as a sprite and adds it to the resources under a
 * key built from its relative path. A missing folder registers nothing and returns 0.
 */
#include "platform/render/ArtLibrary.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/Sprite.h"

namespace engine {

// The folder name needs a slash on both sides to match: "art/candy/Dau" gives 1.12, but
// "candy/Dau" gives 1.
float ArtLibrary::defaultWorldWidth(const std::string& path) {
    if (path.find("/candy/") != std::string::npos) return 1.12f;
    if (path.find("/fx/") != std::string::npos) return 2.4f;
    return 1.0f;
}

int ArtLibrary::registerFolder(Resources& resources, const std::string& folder, const std::string& prefix,
                               const std::function<float(const std::string&)>& worldWidth) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return 0;
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(folder, ec)) {
        const std::string ext = e.path().extension().string();
        if (e.is_regular_file() && (ext == ".svg" || ext == ".png")) files.push_back(e.path());
    }
    // Directory iteration has no specified order; sorting makes the order of registration
    // repeatable.
    std::sort(files.begin(), files.end());
    int n = 0;
    for (const fs::path& f : files) {
        fs::path rel = fs::relative(f, folder, ec);
        rel.replace_extension();
        std::string key = prefix;
        if (!key.empty() && key.back() != '/') key += '/';
        key += rel.generic_string();
        // The try block sits inside the loop so that one unreadable file does not stop the rest.
        try {
            const float w = worldWidth ? worldWidth(key) : 1.0f;
            resources.add(key, Sprite::load(f.string(), w > 0 ? w : 1.0f));
            ++n;
        } catch (const std::exception& e) {
            Log::error(e.what());
        }
    }
    return n;
}

}  // namespace engine
