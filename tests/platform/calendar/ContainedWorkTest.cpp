/*
 * Runs small task lists under a CPU limit and a wall-clock limit, and checks which results come
 * back. The results keep the order of the tasks, with an empty optional for a task that was given
 * up. Such a task goes on running after the call returns, so what it uses is held by shared
 * pointers and the test releases it at the end.
 */
#include "platform/calendar/ContainedWork.h"

#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <sched.h>
#include <time.h>

namespace tarvel {
namespace {

using namespace std::chrono_literals;

// Counts only time the calling thread spent running; sleeping adds next to nothing.
std::chrono::nanoseconds threadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// Works (takes CPU time) for as long as asked, or until released.
void spin(std::chrono::nanoseconds cpu, const std::atomic_bool *release = nullptr) {
    // Measured from the thread's CPU time on entry, since earlier tasks on the same thread have
    // already used some.
    const auto until = threadCpu() + cpu;
    while (threadCpu() < until && !(release && release->load())) {
    }
}

TEST(ContainedWorkTest, ATaskThatWorksOnIsGivenUpAndTheRestStillRun) {
    // Shared with the task, which outlives the call and this test's stack.
    struct State {
        std::atomic_bool release = false;
        // -1 means not recorded yet; the waiting test polls for any other value.
        std::atomic_int policy = -1;
    };
    auto state = std::make_shared<State>();
    std::vector<std::function<int(size_t)>> tasks;
    tasks.emplace_back([](size_t) { return 1; });
    tasks.emplace_back([state](size_t) {
        spin(std::chrono::hours(1), &state->release);
        state->policy = sched_getscheduler(0);
        return 2;
    });
    tasks.emplace_back([](size_t) { return 3; });
    // One thread: the tasks after the one given up need another.
    const auto results = ContainedWork::run(std::move(tasks), 1, {50ms, 60s});
    EXPECT_EQ(results, (std::vector<std::optional<int>>{1, std::nullopt, 3}));

    state->release = true;
    EXPECT_TRUE(test::waitUntil([&] { return state->policy != -1; }, 10'000));
    EXPECT_EQ(state->policy, SCHED_IDLE) << "it went on only in time nobody else wanted";
}

TEST(ContainedWorkTest, TheBudgetIsEachTasksNotItsThreads) {
    std::vector<std::function<size_t(size_t)>> tasks;
    for (int i = 0; i < 4; ++i)
        tasks.emplace_back([](size_t worker) {
            spin(30ms);
            return worker;
        });
    // Four tasks of 30 ms use 120 ms on the single thread, more than the 80 ms limit, so all
    // succeed only if the count starts afresh for each task. Each returns worker index 0.
    const auto results = ContainedWork::run(std::move(tasks), 1, {80ms, 60s});
    EXPECT_EQ(results, (std::vector<std::optional<size_t>>{0, 0, 0, 0}));
}

TEST(ContainedWorkTest, ATaskThatWaitsOnIsGivenUpAtTheWallLimit) {
    auto release = std::make_shared<std::atomic_bool>(false);
    std::vector<std::function<int(size_t)>> tasks;
    tasks.emplace_back([release](size_t) {
        while (!release->load())
            std::this_thread::sleep_for(5ms);
        return 1;
    });
    tasks.emplace_back([](size_t) { return 2; });
    // The sleeping task uses almost no CPU and would stay under 10 s of it, so the 200 ms wall
    // limit is what ends the wait.
    const auto results = ContainedWork::run(std::move(tasks), 2, {10s, 200ms});
    EXPECT_EQ(results, (std::vector<std::optional<int>>{std::nullopt, 2}));
    *release = true;
}

} // namespace
} // namespace tarvel
