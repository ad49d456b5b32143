#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <string>

// Runs open(path) on a named pipe that has no writer and reports whether it
// came back on its own. An open that waits for a writer is released after a
// few seconds by opening the pipe for writing, so the test can end.
template <typename Open>
bool ReturnsWithoutWriter(const std::string& fifo, Open open) {
  if (mkfifo(fifo.c_str(), 0600) != 0) return false;
  auto done = std::async(std::launch::async, open);
  const bool returned = done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  if (!returned) {
    if (FILE* w = fopen(fifo.c_str(), "wb")) fclose(w);
  }
  done.get();
  return returned;
}
