#pragma once
// The wake-ups a running game makes that are no work of its own, and
// nothing else, on threads of this process named as the game's threads they
// stand for. Per second:
// - the retrace ("VI Thread", 60) wakes the graphics thread with a screen
//   update and posts the retrace message;
// - the main guest thread ("Game Thread 2") waits for host messages 1 ms at
//   a time (about 1,000): each message ends its wait early, it hands the
//   turn to the message's thread and is woken again when that thread hands
//   the turn back;
// - the scheduler thread ("Game Thread 4") takes three of those messages a
//   frame (180): the retrace, on which it starts the audio task and arms
//   the controller timer; the audio task's end, on which it starts the
//   graphics task; and the graphics task's end, whose display-processor
//   message comes with it;
// - the task thread ("SP Task Thread", 60) runs the audio task and the
//   graphics thread ("Gfx Thread", 120) the graphics task, each posting its
//   message at the end;
// - the controller timer ("Timer Thread", 120) wakes for its arming and
//   when it falls due, and posts the timer message; the read trigger
//   ("Game Thread 8", 60) takes it and starts a read, whose completion
//   message wakes the completion thread ("Game Thread 7", 60), which hands
//   the turn back;
// - the save writer ("Save Thread") gathers writes in 10 ms waits (100);
// - the boot program's reporter ("game") prints every 50 ms (20).
// Every wait is the kernel's own (a POSIX semaphore or an absolute sleep),
// without spinning: the machine's floor for those wake-ups.
#include <pthread.h>
#include <semaphore.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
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

// Sleeps until each period's end, counted from the start.
template <class Stop, class Tick>
void every(int64_t period_ns, const Stop& stop, const Tick& tick) {
    const timespec start = now();
    for (int64_t n = 1; !stop(); ++n) {
        const timespec due = after_ns(start, n * period_ns);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
        tick();
    }
}

class Program {
public:
    struct Thread {
        std::string name;
        pid_t tid;
    };

    Program() {
        for (sem_t* s : semaphores()) {
            sem_init(s, 0, 0);
        }
        threads_.reserve(kThreads);
        auto stopping = [this] { return stop_.load(); };
        start("VI Thread", [this, stopping] {
            every(1000000000 / 60, stopping, [this] {
                sem_post(&screen_);
                post_message(Message::Retrace);
            });
        });
        start("Gfx Thread", [this] {
            while (wait(&screen_)) {
                if (take(graphics_tasks_)) post_message(Message::GraphicsDone);
            }
        });
        start("SP Task Thread", [this] {
            while (wait(&audio_task_)) post_message(Message::AudioDone);
        });
        start("Game Thread 2", [this] {
            while (!stop_) {
                if (!wait_for(&external_, 1000000) || stop_) continue;
                Message m;
                {
                    std::lock_guard lock(mutex_);
                    m = messages_.front();
                    messages_.pop_front();
                }
                sem_post(m == Message::Timer ? &read_trigger_ : &scheduler_);
                wait(&main_);
            }
        });
        start("Game Thread 4", [this] {
            while (wait(&scheduler_)) {
                Message m;
                {
                    std::lock_guard lock(mutex_);
                    m = scheduler_messages_.front();
                    scheduler_messages_.pop_front();
                }
                if (m == Message::Retrace) {
                    sem_post(&audio_task_);
                    sem_post(&arm_);
                } else if (m == Message::AudioDone) {
                    {
                        std::lock_guard lock(mutex_);
                        ++graphics_tasks_;
                    }
                    sem_post(&screen_);
                }
                sem_post(&main_);
            }
        });
        start("Timer Thread", [this] {
            while (wait(&arm_)) {
                if (!wait_for(&arm_, kTimerDelayNs)) post_message(Message::Timer);
                else sem_post(&arm_);  // armed again before it fell due
            }
        });
        start("Game Thread 8", [this] {
            while (wait(&read_trigger_)) sem_post(&completion_);
        });
        start("Game Thread 7", [this] {
            while (wait(&completion_)) sem_post(&main_);
        });
        start("Save Thread", [this] {
            while (!stop_) wait_for(&never_, 10000000);
        });
        start("game", [stopping] { every(50000000, stopping, [] {}); });
        while (ready_.load() < int(threads_.size())) std::this_thread::yield();
    }

    ~Program() {
        stop_ = true;
        for (sem_t* s : semaphores()) {
            sem_post(s);
        }
        for (std::thread& t : running_) t.join();
        for (sem_t* s : semaphores()) {
            sem_destroy(s);
        }
    }

    const std::vector<Thread>& threads() const { return threads_; }

private:
    static constexpr size_t kThreads = 10;
    // Between the game's shortest and longest controller delay.
    static constexpr int64_t kTimerDelayNs = 8000000;

    enum class Message { Retrace, AudioDone, GraphicsDone, Timer };

    // A host message for the main guest thread to deliver; the scheduler's
    // are kept in order for it.
    void post_message(Message m) {
        {
            std::lock_guard lock(mutex_);
            messages_.push_back(m);
            if (m != Message::Timer) scheduler_messages_.push_back(m);
        }
        sem_post(&external_);
    }

    // Waits for a post; false once the program stops.
    bool wait(sem_t* sem) {
        sem_wait(sem);
        if (stop_) {
            sem_post(sem);  // for any other waiter
            return false;
        }
        return true;
    }

    bool take(int& count) {
        std::lock_guard lock(mutex_);
        if (count == 0) return false;
        --count;
        return true;
    }

    std::vector<sem_t*> semaphores() {
        return {&never_, &screen_, &audio_task_, &external_, &scheduler_, &main_,
                &arm_,   &read_trigger_, &completion_};
    }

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
    sem_t never_, screen_, audio_task_, external_, scheduler_, main_, arm_, read_trigger_, completion_;
    std::mutex mutex_;
    std::deque<Message> messages_, scheduler_messages_;
    int graphics_tasks_ = 0;
    std::vector<Thread> threads_;
    std::vector<std::thread> running_;
};

}  // namespace wake_floor
