#include "platform/calendar/ContainedWork.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

namespace tarvel {

namespace {

using Clock = std::chrono::steady_clock;

// How often the caller looks at the clocks of the tasks under way.
constexpr auto kLookEvery = std::chrono::milliseconds(5);

std::chrono::nanoseconds cpuOf(clockid_t clock) {
    timespec t{};
    if (clock_gettime(clock, &t) != 0) return {};
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

struct Shared {
    struct Worker {
        clockid_t clock{};
        pid_t thread = 0;
        std::optional<size_t> task; // under way
        Clock::time_point started;
        std::chrono::nanoseconds cpuAtStart{};
        bool givenUp = false;
    };

    std::mutex mutex;
    std::condition_variable settled;
    std::vector<std::function<void(size_t)>> tasks;
    size_t next = 0;
    size_t settledCount = 0; // finished or given up
    std::vector<bool> finished;
    std::deque<Worker> workers; // keeps their places as more are added
};

void work(const std::shared_ptr<Shared> &shared, size_t index) {
    std::unique_lock lock(shared->mutex);
    Shared::Worker &self = shared->workers[index];
    pthread_getcpuclockid(pthread_self(), &self.clock);
    self.thread = gettid();
    while (shared->next < shared->tasks.size()) {
        const size_t task = shared->next++;
        self.task = task;
        self.started = Clock::now();
        self.cpuAtStart = cpuOf(self.clock);
        lock.unlock();
        shared->tasks[task](index);
        lock.lock();
        self.task.reset();
        // The caller counted it settled when it gave up, and has started another thread.
        if (self.givenUp) return;
        shared->finished[task] = true;
        ++shared->settledCount;
        shared->settled.notify_one();
    }
}

} // namespace

std::vector<bool> ContainedWork::runTasks(std::vector<std::function<void(size_t)>> tasks,
                                          size_t threads, Limits limits) {
    const size_t count = tasks.size();
    if (count == 0) return {};
    auto shared = std::make_shared<Shared>();
    shared->tasks = std::move(tasks);
    shared->finished.assign(count, false);

    std::unique_lock lock(shared->mutex);
    const auto startWorker = [&] {
        shared->workers.emplace_back();
        // Detached: a thread given up may outlive this call, and the store, holding `shared`.
        std::thread([shared, index = shared->workers.size() - 1] { work(shared, index); }).detach();
    };
    for (size_t t = 0; t < std::clamp<size_t>(threads, 1, count); ++t)
        startWorker();
    while (shared->settledCount < count) {
        shared->settled.wait_for(lock, kLookEvery);
        const Clock::time_point now = Clock::now();
        // By index: starting a thread adds to the list.
        for (size_t w = 0; w < shared->workers.size(); ++w) {
            Shared::Worker &worker = shared->workers[w];
            // A thread with a task under way has not ended: it takes the lock to end it.
            if (!worker.task || worker.givenUp) continue;
            if (cpuOf(worker.clock) - worker.cpuAtStart <= limits.cpu &&
                now - worker.started <= limits.wall)
                continue;
            worker.givenUp = true;
            ++shared->settledCount;
            // It may spin for minutes: only time no other thread of the machine wants.
            const sched_param idle{};
            sched_setscheduler(worker.thread, SCHED_IDLE, &idle);
            if (shared->next < count) startWorker();
        }
    }
    return shared->finished;
}

} // namespace tarvel
