#pragma once
// Runs independent jobs in forked worker processes and gathers their fixed-size results.
// Processes rather than threads: the game's world leans on singletons that are not thread-safe,
// while a fork gives every worker its own copy of them.
#include <cstddef>
#include <functional>
#include <type_traits>
#include <vector>

namespace levels {

// Calls `job(i)` for every i below `count`, spread over `workers` processes (inline when 1).
// Results come back in index order whatever process computed them, so the caller's choices
// do not depend on the number of workers.
template <typename Result>
std::vector<Result> forkMap(size_t count, int workers, const std::function<Result(size_t)>& job);

namespace detail {
// Untyped core of forkMap: each job writes `size` bytes into its slot.
void forkMapBytes(size_t count, int workers, size_t size,
                  const std::function<void(size_t, void*)>& job, void* results);
}  // namespace detail

template <typename Result>
std::vector<Result> forkMap(size_t count, int workers, const std::function<Result(size_t)>& job) {
    static_assert(std::is_trivially_copyable_v<Result>, "results travel through a pipe as bytes");
    std::vector<Result> results(count);
    detail::forkMapBytes(
        count, workers, sizeof(Result),
        [&](size_t index, void* slot) {
            Result value = job(index);
            *static_cast<Result*>(slot) = value;
        },
        results.data());
    return results;
}

}  // namespace levels
