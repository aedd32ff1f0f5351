// A stand-in for the desktop's opener program, a real program all the same: a shell
// script that writes how many arguments it got and each of them, one a line, to a
// file, and ends with the status the test chose.
#pragma once

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/store/TempFolder.h"

namespace testsupport {

class OpenerScript {
  public:
    explicit OpenerScript(int exitStatus = 0) {
        std::ofstream(program()) << "#!/bin/sh\n"
                                 << "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } >> '" << log()
                                 << "'\n"
                                 << "exit " << exitStatus << "\n";
        ::chmod(program().c_str(), 0755);
    }
    std::string program() const { return folder_.file("opener"); }
    std::string log() const { return folder_.file("opened.txt"); }
    // Every line the opener wrote: the count, then the arguments, per start.
    std::vector<std::string> lines() const {
        std::ifstream in(log());
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

  private:
    TempFolder folder_;
};

}  // namespace testsupport
