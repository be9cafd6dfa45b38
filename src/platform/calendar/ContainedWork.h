#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tarvel {

// Runs work that may not end (a calendar library stepping through a rule that never
// matches) on threads of its own, and gives up on a task once its thread has spent its
// budget. A thread cannot be stopped from outside: a task given up goes on alone, at idle
// priority, and whatever it makes is thrown away. So a task must own all it uses, and the
// caller never waits on it for longer than its budget.
class ContainedWork {
public:
    struct Limits {
        // Of the task's own thread, which the machine's load does not stretch.
        std::chrono::nanoseconds cpu;
        // A task that waits rather than works (a file on a hung network share).
        std::chrono::nanoseconds wall;
    };

    // Runs each task once, on up to `threads` threads, and answers their results in
    // order: none for a task given up. A task gets the number of the thread it runs on.
    template <typename Result>
    [[nodiscard]] static std::vector<std::optional<Result>>
    run(std::vector<std::function<Result(size_t worker)>> tasks, size_t threads, Limits limits) {
        // Shared with the tasks: one given up writes its own slot whenever it finishes.
        auto results = std::make_shared<std::vector<std::optional<Result>>>(tasks.size());
        std::vector<std::function<void(size_t)>> erased;
        erased.reserve(tasks.size());
        for (size_t i = 0; i < tasks.size(); ++i)
            erased.emplace_back([task = std::move(tasks[i]), results, i](size_t worker) {
                (*results)[i] = task(worker);
            });
        const std::vector<bool> finished = runTasks(std::move(erased), threads, limits);
        std::vector<std::optional<Result>> answered(finished.size());
        for (size_t i = 0; i < finished.size(); ++i)
            if (finished[i]) answered[i] = std::move((*results)[i]);
        return answered;
    }

private:
    // Whether each task finished within its limits.
    [[nodiscard]] static std::vector<bool> runTasks(std::vector<std::function<void(size_t)>> tasks,
                                                    size_t threads, Limits limits);
};

} // namespace tarvel
