// How long the store's calls take and how many requests each group commit holds,
// recorded where the store does its work and read by the metrics scrape. One process
// serves one store, so the figures are the process's own.
#pragma once

#include <chrono>
#include <cstddef>

#include "server/Histogram.h"

namespace server {

class StoreFigures {
  public:
    // From taking a connection of the pool (the wait for one included) to handing it back.
    static void callTook(std::chrono::steady_clock::duration took);
    // The requests one shared commit wrote.
    static void committed(std::size_t requests);

    static const Histogram& callSeconds();
    static const Histogram& commitSizes();
};

}  // namespace server
