#pragma once
// The wake-ups a running game makes that are no work of its own, and
// nothing else, on threads of this process: a guest thread's 1 ms yield
// waits (1,000 a second), the save writer's 10 ms gathering wait (100), the
// 60 Hz retrace, which wakes the graphics thread with a screen update and
// the game's scheduler thread, which arms the controller timer, whose thread wakes for the arming and again when it
// falls due and then wakes the read thread (60 each, the timer thread 120).
// Every wait is the kernel's own (a POSIX semaphore or an absolute sleep),
// without spinning: the machine's floor for those wake-ups.
#include <pthread.h>
#include <semaphore.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace wake_floor {

inline timespec after_ns(timespec t, int64_t ns) {
    t.tv_nsec += long(ns % 1000000000);
    t.tv_sec += time_t(ns / 1000000000);
    if (t.tv_nsec >= 1000000000) {
        t.tv_nsec -= 1000000000;
        ++t.tv_sec;
    }
    return t;
}

inline timespec now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

// Waits on the semaphore until it is posted or ns have passed.
inline bool wait_for(sem_t* sem, int64_t ns) {
    const timespec until = after_ns(now(), ns);
    return sem_clockwait(sem, CLOCK_MONOTONIC, &until) == 0;
}

class Program {
public:
    struct Thread {
        std::string name;
        pid_t tid;
    };

    Program() {
        for (sem_t* s : {&never_, &retrace_, &screen_, &arm_, &timer_}) {
            sem_init(s, 0, 0);
        }
        threads_.reserve(kThreads);
        start("Yield", [this] {
            while (!stop_) wait_for(&never_, 1000000);
        });
        start("Save", [this] {
            while (!stop_) wait_for(&never_, 10000000);
        });
        start("Retrace", [this] {
            timespec next = now();
            for (int64_t n = 1; !stop_; ++n) {
                const timespec due = after_ns(next, n * 1000000000 / 60);
                clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
                sem_post(&screen_);
                sem_post(&retrace_);
            }
        });
        start("Graphics", [this] {
            while (!stop_) sem_wait(&screen_);
        });
        start("Scheduler", [this] {
            while (!stop_) {
                sem_wait(&retrace_);
                sem_post(&arm_);
            }
        });
        start("Timer", [this] {
            while (!stop_) {
                sem_wait(&arm_);
                if (!wait_for(&arm_, kTimerDelayNs)) sem_post(&timer_);
                else sem_post(&arm_);  // armed again before it fell due
            }
        });
        start("Read", [this] {
            while (!stop_) sem_wait(&timer_);
        });
        while (ready_.load() < int(threads_.size())) std::this_thread::yield();
    }

    ~Program() {
        stop_ = true;
        for (sem_t* s : {&retrace_, &screen_, &arm_, &timer_}) {
            sem_post(s);
        }
        for (std::thread& t : running_) t.join();
        for (sem_t* s : {&never_, &retrace_, &screen_, &arm_, &timer_}) {
            sem_destroy(s);
        }
    }

    const std::vector<Thread>& threads() const { return threads_; }

private:
    static constexpr size_t kThreads = 7;
    // Between the game's shortest and longest controller delay.
    static constexpr int64_t kTimerDelayNs = 8000000;

    template <class Body>
    void start(const char* name, Body body) {
        threads_.push_back({name, 0});
        const size_t index = threads_.size() - 1;
        running_.emplace_back([this, index, body] {
            threads_[index].tid = gettid();
            ready_.fetch_add(1);
            body();
        });
    }

    std::atomic<bool> stop_{false};
    std::atomic<int> ready_{0};
    sem_t never_, retrace_, screen_, arm_, timer_;
    std::vector<Thread> threads_;
    std::vector<std::thread> running_;
};

}  // namespace wake_floor
