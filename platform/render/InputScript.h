// A scripted run of the game: taps, drags, the back key, focus changes and
// screenshots at set times, for checking a run as pictures. One command a line,
// '#' starts a comment; positions are in the 720 x 1280 reference screen:
//   wait S            let S seconds pass       frames N       let N frames pass
//   at T <command>    run the command at T seconds from the start
//   tap X Y           press and release        down X Y / move X Y / up X Y
//   wheel N           mouse wheel notches      back           the back key
//   focus on|off      focus gained or lost     shot NAME      PNG of this frame
//   type TEXT         the rest of the line, typed as text into the focused field
//   key [ctrl+|shift+]NAME   a key: backspace delete left right up down home end
//                     tab enter space, a, c, v, x with ctrl+, or escape (the back key)
//   quit              end the run
#pragma once

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/Display.h"

namespace engine {

class InputScript : public FrameHost, public EngineSystem {
  public:
    struct Command {
        double at = 0;  // seconds from the start
        std::string verb;
        float x = 0, y = 0;
        std::string word;
        Key key = Key::kEnter;
        unsigned modifiers = 0;
    };

    // Throws engine::Error naming the line of a command it does not understand.
    static std::vector<Command> parse(const std::string& text, float frameTime);
    static std::vector<Command> load(const std::string& path, float frameTime);

    // Wraps the real host; shots go to shotFolder (created when missing).
    InputScript(FrameHost& inner, Display& display, std::vector<Command> commands, std::string shotFolder);

    void pollEvents(Engine& engine) override;
    void present(Engine& engine) override { inner_.present(engine); }
    void waitEvents(Engine& engine, double seconds) override { inner_.waitEvents(engine, seconds); }
    bool eventsWaiting(Engine& engine) override { return inner_.eventsWaiting(engine); }
    void endOfFrame(Engine& engine) override;
    bool finished() const { return next_ >= commands_.size(); }

  private:
    FrameHost& inner_;
    Display& display_;
    std::vector<Command> commands_;
    std::string shotFolder_;
    std::size_t next_ = 0;
    std::vector<std::string> shots_;
};

}  // namespace engine
