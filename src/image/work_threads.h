// How many threads a job that splits its work may run, and running the parts side by side.
#pragma once

#include <cstddef>
#include <functional>

namespace turnel {

// `requested` threads (0 or less: one per core), never more than the processor has cores,
// at least one.
int WorkThreads(int requested);

// Runs part(0) .. part(n - 1), each once, on up to WorkThreads(threads) threads, this one
// among them; returns when all have run. The parts must not depend on one another.
void RunSideBySide(std::size_t n, int threads, const std::function<void(std::size_t)>& part);

}  // namespace turnel
