// Where the store's writes become lasting. On the desktop the file system is lasting
// already; in a browser page the store's folder lives in memory and is copied, each
// time the store has written, into the page's IndexedDB in one transaction (the
// page's own code, web/, mounts and loads it before the game starts).
#pragma once

namespace engine {

class DurableFolder {
  public:
    // After a write of the store has ended (committed or not).
    static void written();
};

}  // namespace engine
