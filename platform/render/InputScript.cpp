/*
 * Turns a text script into timed commands and plays them into a running engine. Parsing gives a
 * list whose times never decrease; a poll first lets the wrapped host handle its own events, then
 * runs the commands that have come due and moves an index past them. Screenshot names gathered in
 * a poll wait in a list until the end of the frame, when the screen is captured once and the list
 * is emptied. Polling therefore has to come before the frame is drawn, and the capture after it.
 */
#include "platform/render/InputScript.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/base/Error.h"
#include "platform/core/Changes.h"
#include "platform/core/Log.h"
#include "platform/render/ScreenCapture.h"

namespace engine {

namespace {

// Matches the whole name, case included, and leaves out untouched on false. Plain escape is absent
// here because parse turns it into the back command first.
bool keyNamed(const std::string& name, Key& out) {
    static const std::pair<const char*, Key> kKeys[] = {{"backspace", Key::kBackspace},
                                                        {"delete", Key::kDelete},
                                                        {"left", Key::kLeft},
                                                        {"right", Key::kRight},
                                                        {"home", Key::kHome},
                                                        {"end", Key::kEnd},
                                                        {"tab", Key::kTab},
                                                        {"enter", Key::kEnter},
                                                        {"a", Key::kA},
                                                        {"c", Key::kC},
                                                        {"v", Key::kV},
                                                        {"x", Key::kX},
                                                        {"up", Key::kUp},
                                                        {"down", Key::kDown},
                                                        {"space", Key::kSpace}};
    for (const auto& [n, k] : kKeys) {
        if (name == n) {
            out = k;
            return true;
        }
    }
    return false;
}

}  // namespace

// Keeps a running clock that stamps each command: at sets it, wait and frames add to it and store
// nothing. With a frameTime of 0.02, "at 1 tap 5 5", "frames 25", "wait 0.5" and "back" give a tap
// at 1 and a back at 1 + 0.5 + 0.5 = 2.
std::vector<InputScript::Command> InputScript::parse(const std::string& text, float frameTime) {
    std::vector<Command> out;
    std::istringstream in(text);
    std::string line;
    double clock = 0;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // The cut comes before any parsing, so typed text ends at a '#' too.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string verb;
        if (!(words >> verb)) continue;
        auto fail = [&](const std::string& why) { throw Error("script line " + std::to_string(number) + ": " + why); };
        if (verb == "at") {
            double t = 0;
            // The second read replaces verb with the command after the time, so the checks below
            // treat both forms of line alike.
            if (!(words >> t) || !(words >> verb)) fail("at needs a time and a command");
            // An equal time is allowed, and such commands run in script order.
            if (t < clock) fail("at goes back in time");
            clock = t;
        }
        Command c;
        c.at = clock;
        c.verb = verb;
        if (verb == "wait") {
            double s = 0;
            if (!(words >> s) || s < 0) fail("wait needs seconds");
            clock += s;
            continue;
        }
        if (verb == "frames") {
            long n = 0;
            if (!(words >> n) || n < 0) fail("frames needs a count");
            clock += static_cast<double>(n) * frameTime;
            continue;
        }
        if (verb == "tap" || verb == "down" || verb == "move" || verb == "up") {
            if (!(words >> c.x >> c.y)) fail(verb + " needs X and Y");
        } else if (verb == "wheel") {
            if (!(words >> c.x)) fail("wheel needs a count");
        } else if (verb == "focus") {
            if (!(words >> c.word) || (c.word != "on" && c.word != "off")) fail("focus needs on or off");
        } else if (verb == "shot") {
            if (!(words >> c.word)) fail("shot needs a name");
            // The name becomes a file name in endOfFrame, so path separators and dots are refused.
            for (char ch : c.word) {
                const bool ok = std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_';
                if (!ok) fail("a shot name is letters, digits, '-' and '_'");
            }
        } else if (verb == "type") {
            // Skips the blanks before the text but keeps those inside and after it.
            std::getline(words >> std::ws, c.word);
            if (c.word.empty()) fail("type needs text");
        } else if (verb == "key") {
            std::string name;
            if (!(words >> name)) fail("key needs a key name");
            // Passes repeat until one strips nothing, so prefixes work in either order:
            // "shift+ctrl+a" loses "shift+" in the first pass and "ctrl+" in the second, leaving
            // "a" with both modifiers set.
            for (bool more = true; more;) {
                more = false;
                for (const auto& [prefix, mod] : {std::pair{"ctrl+", kModCtrl}, std::pair{"shift+", kModShift}}) {
                    if (name.rfind(prefix, 0) == 0) {
                        c.modifiers |= mod;
                        name.erase(0, std::string(prefix).size());
                        more = true;
                    }
                }
            }
            if (name == "escape" && c.modifiers == 0) {
                // Escape is the back key on this platform.
                c.verb = "back";
            } else if (!keyNamed(name, c.key)) {
                fail("unknown key " + name);
            }
            const bool letter = c.key == Key::kA || c.key == Key::kC || c.key == Key::kV || c.key == Key::kX;
            // Shift alone is not enough: "shift+a" fails, while "ctrl+shift+a" passes.
            if (letter && !(c.modifiers & kModCtrl)) fail("a letter key needs ctrl+ (type the text instead)");
        } else if (verb != "back" && verb != "quit") {
            fail("unknown command " + verb);
        }
        out.push_back(c);
    }
    return out;
}

// An empty file gives an empty list, not an error.
std::vector<InputScript::Command> InputScript::load(const std::string& path, float frameTime) {
    std::ifstream f(path);
    if (!f) throw Error("cannot read script " + path);
    std::stringstream ss;
    ss << f.rdbuf();
    return parse(ss.str(), frameTime);
}

// The host and display are held by reference and must outlive this object. A folder that cannot be
// created does not throw here.
InputScript::InputScript(FrameHost& inner, Display& display, std::vector<Command> commands, std::string shotFolder)
    : inner_(inner), display_(display), commands_(std::move(commands)), shotFolder_(std::move(shotFolder)) {
    if (!shotFolder_.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(shotFolder_, ec);
    }
}

void InputScript::pollEvents(Engine& engine) {
    inner_.pollEvents(engine);
    // The frame about to run ends at now + its frame time; commands due by its start run now.
    const double now = engine.time().unscaledTime();
    Input& in = engine.input();
    // Stops at the first command not yet due, which relies on the list being in time order. The
    // small margin absorbs rounding in summed times that could otherwise delay a command by a
    // frame.
    while (next_ < commands_.size() && commands_[next_].at <= now + 1e-6) {
        // A shot asked for just before the end is taken first: the quit waits for the
        // frame that draws it.
        if (commands_[next_].verb == "quit" && !shots_.empty()) break;
        // The index moves only past commands that run, so a quit held back by a pending shot is
        // tried again at the next poll, after endOfFrame has emptied the list.
        const Command& c = commands_[next_++];
        // Converted as the command runs, not while parsing, so the display's mapping at that
        // moment applies. Commands without a position ignore the result.
        const Vec2 p = display_.referenceToScreen({c.x, c.y});
        if (c.verb == "tap")
            in.queueTap(p);
        else if (c.verb == "down")
            in.queuePointerDown(p);
        else if (c.verb == "move")
            in.queuePointerMove(p);
        else if (c.verb == "up")
            in.queuePointerUp(p);
        else if (c.verb == "wheel")
            in.queueWheel(c.x);
        else if (c.verb == "back")
            in.queueBack();
        else if (c.verb == "type")
            in.queueText(c.word);
        else if (c.verb == "key")
            in.queueKey(c.key, c.modifiers);
        else if (c.verb == "focus")
            engine.queueFocus(c.word == "on");
        else if (c.verb == "shot")
            shots_.push_back(c.word);
        else if (c.verb == "quit")
            engine.quit();
    }
    // The next command is due at a time, not at an event: the loop wakes for it.
    if (next_ < commands_.size()) engine.time().wakeWithin(commands_[next_].at - now);
    // A screenshot needs a picture drawn in its own frame.
    if (!shots_.empty()) Changes::mark();
}

// One capture serves all the names waiting, so two shots due in the same frame hold the same
// picture.
void InputScript::endOfFrame(Engine&) {
    if (shots_.empty()) return;
    Picture p = ScreenCapture::captureScreen(display_);
    for (const std::string& name : shots_) {
        const std::string path =
            (std::filesystem::path(shotFolder_.empty() ? "." : shotFolder_) / (name + ".png")).string();
        if (p.savePng(path)) Log::info("shot " + path);
    }
    // Cleared even when a save failed; a name left here would hold back quit and be captured again
    // next frame.
    shots_.clear();
}

}  // namespace engine
