/*
 * Caps a requested thread count at the core count and runs independent parts from one shared
 * counter, the calling thread working alongside its helpers.
 */
#include "image/work_threads.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace turnel {

int WorkThreads(int requested) {
  const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
  return requested <= 0 ? cores : std::min(requested, cores);
}

void RunSideBySide(std::size_t n, int threads, const std::function<void(std::size_t)>& part) {
  // The calling thread is one of the workers, hence the minus one; n = 5 on 8 cores gives 4
  // helpers, n = 0 gives none.
  const std::size_t helpers = std::min(std::size_t(WorkThreads(threads)), n) - (n > 0 ? 1 : 0);
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t k = next++; k < n; k = next++) part(k);
  };
  {
    // The jthreads join when this block ends, so the function returns only after every part has
    // run.
    std::vector<std::jthread> pool;
    pool.reserve(helpers);
    for (std::size_t t = 0; t < helpers; ++t) pool.emplace_back(work);
    work();
  }
}

}  // namespace turnel
