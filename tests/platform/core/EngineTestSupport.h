// Small helpers for driving the engine frame by frame in tests.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace enginetest {

constexpr float kFrame = 1.0f / 60.0f;

// A journal of hook calls, shared by the probe components of one test.
struct Journal {
    std::vector<std::string> entries;
    void add(std::string s) { entries.push_back(std::move(s)); }
    bool has(const std::string& s) const {
        for (const auto& e : entries) {
            if (e == s) return true;
        }
        return false;
    }
    int count(const std::string& s) const {
        int n = 0;
        for (const auto& e : entries) n += (e == s) ? 1 : 0;
        return n;
    }
};

// Writes "<name>.<hook>" for every hook it gets.
class Probe : public engine::Component {
  public:
    Probe(Journal& j, std::string name) : journal_(j), name_(std::move(name)) {}
    void awake() override { journal_.add(name_ + ".awake"); }
    void onEnable() override { journal_.add(name_ + ".enable"); }
    void start() override { journal_.add(name_ + ".start"); }
    void update() override { journal_.add(name_ + ".update"); }
    void onDisable() override { journal_.add(name_ + ".disable"); }
    void onDestroy() override { journal_.add(name_ + ".destroy"); }
    void onFocus(bool f) override { journal_.add(name_ + (f ? ".focus" : ".blur")); }
    void onApplicationQuit() override { journal_.add(name_ + ".quit"); }

  private:
    Journal& journal_;
    std::string name_;
};

}  // namespace enginetest
