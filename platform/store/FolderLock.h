// One holder of a folder at a time, across processes: an advisory lock on a file in
// the folder. Two games on one data folder would each keep their own copy of the
// store and the last to write would undo the other's withdrawals and wins. The lock
// goes with its holder, and with its process when that dies, so none is left stale.
#pragma once

#include <string>

namespace engine {

class FolderLock {
  public:
    // Tries to take the lock file `name` in `folder` (made when missing); held()
    // tells whether it was taken. Throws engine::Error when the file cannot be opened.
    FolderLock(const std::string& folder, const std::string& name);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const { return held_; }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    int fd_ = -1;
    bool held_ = false;
};

}  // namespace engine
