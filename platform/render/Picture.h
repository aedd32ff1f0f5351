// An RGB picture, 8 bits per channel, no alpha: what a screen capture gives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct Picture {
    int width = 0;
    int height = 0;
    // Rows from the top, three bytes (red, green, blue) per pixel.
    std::vector<std::uint8_t> rgb;

    Picture() = default;
    Picture(int w, int h) : width(w), height(h), rgb(static_cast<std::size_t>(w) * h * 3, 0) {}

    struct Rgb {
        std::uint8_t r, g, b;
        friend bool operator==(Rgb, Rgb) = default;
    };
    // x from the left, y from the top.
    Rgb at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }

    // Writes the picture as a PNG file, replacing one that is there. False (and the
    // reason in the log) when it cannot be written.
    [[nodiscard]] bool savePng(const std::string& path) const;
};

}  // namespace engine
