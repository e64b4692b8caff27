#pragma once

// The workers of the finders: threads that each ask one folder, which may lie on a disk that
// does not answer, and the lock and condition by which they tell the searches.

#include "Deadline.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace installer {

// The lock of a finder's workers and the condition they tell; the tables one search waits on
// together share one.
struct TWorkerLock {
    std::mutex mutex;
    std::condition_variable changed;

    // Waits once for a worker to tell, with hold on mutex; false when the deadline passed.
    bool Wait(std::unique_lock<std::mutex>& hold, const Deadline& deadline) {
        if (!deadline) {
            changed.wait(hold);
            return true;
        }
        return changed.wait_until(hold, *deadline) != std::cv_status::timeout;
    }

    // Runs update on an answer under the lock, and tells the searches. Called without it.
    template <class Update> void Report(Update update) {
        const std::lock_guard<std::mutex> hold(mutex);
        update();
        changed.notify_all();
    }
};

// Each key is asked by one worker at a time: a search meets the workers earlier searches left
// waiting on a disk that does not answer, and so the threads are bounded by the keys that do not
// answer. Answer has a bool done, set under the lock when its worker is through. Keep it where it
// is never destroyed: a worker may outlive every search.
template <class Answer> class TWorkers {
  public:
    explicit TWorkers(TWorkerLock& lock) : lock_(lock) {}

    // The answer of the worker that asks about key, started unless one is still at it. Called
    // with the lock held. work() returns the whole answer, written under the lock when it is
    // through; or work(answer) writes what it finds through TWorkerLock::Report as it goes. A work
    // that throws leaves what was written.
    template <class Work> std::shared_ptr<Answer> Ask(const std::string& key, Work work) {
        if (const auto running = inFlight_.find(key); running != inFlight_.end())
            return running->second;
        auto answer = std::make_shared<Answer>();
        try {
            std::thread([this, answer, key, work = std::move(work)] {
                std::optional<Answer> found;
                try {
                    if constexpr (std::is_invocable_v<Work&, Answer&>)
                        work(*answer);
                    else
                        found = work();
                } catch (...) {
                    // Nothing more is found there.
                }
                const std::lock_guard<std::mutex> hold(lock_.mutex);
                if (found)
                    *answer = std::move(*found);
                answer->done = true;
                if (const auto running = inFlight_.find(key);
                    running != inFlight_.end() && running->second == answer)
                    inFlight_.erase(running);
                lock_.changed.notify_all();
            }).detach();
        } catch (const std::system_error&) {
            // No thread to spare: nothing is found there.
            answer->done = true;
            return answer;
        }
        inFlight_.emplace(key, answer);
        return answer;
    }

  private:
    TWorkerLock& lock_;
    std::map<std::string, std::shared_ptr<Answer>> inFlight_;
};

// A finder's one kind of workers with the lock they tell by.
template <class Answer> struct TFinderWorkers {
    TWorkerLock lock;
    TWorkers<Answer> workers{lock};
};

// The one T, made at first use and never destroyed: a worker may outlive every search.
template <class T> T& Lasting() {
    static T* const lasting = new T;
    return *lasting;
}

// A bounded number of threads that run queued works by rank, and in the order they were queued
// within one, so that a long list is read from its start however long it is, beside the start of
// another (rank: the place in its list), and no thread is started with the lock held. A thread that
// has been on one work longer than stalled (a disk that does not answer) no longer counts: another
// is started beside it, up to most threads in all; past that the works behind wait until one
// answers. A thread ends when nothing is queued. Keep it where it is never destroyed: a thread may
// outlive every search.
class TWorkerPool {
  public:
    using Clock = std::chrono::steady_clock;

    TWorkerPool(TWorkerLock& lock, std::size_t threads, std::size_t most, Clock::duration stalled)
        : lock_(lock), threads_(threads), most_(most), stalled_(stalled) {}

    // Queues work, which runs without the lock, then finish, under it; finish alone when no
    // thread could be started for it. With the lock held: no thread is started here.
    void Queue(std::size_t rank, std::function<void()> work, std::function<void()> finish) {
        queue_.emplace(rank, TWork{std::move(work), std::move(finish)});
    }

    // Starts the threads that the queue wants, with hold on the lock, which is released while
    // they start.
    void Start(std::unique_lock<std::mutex>& hold) {
        const std::size_t answering = Answering(Clock::now());
        std::size_t wanted =
            std::min(queue_.size(), threads_ > answering ? threads_ - answering : 0);
        wanted = std::min(wanted, most_ - std::min(most_, running_.size()));
        if (wanted == 0)
            return;
        // Counted before they run, so that another search does not start them again.
        std::vector<std::list<TThread>::iterator> starting;
        starting.reserve(wanted);
        for (std::size_t i = 0; i < wanted; ++i)
            starting.push_back(running_.emplace(running_.end()));
        hold.unlock();
        std::vector<std::list<TThread>::iterator> failed;
        for (const auto thread : starting) {
            try {
                std::thread([this, thread] { Run(thread); }).detach();
            } catch (const std::system_error&) {
                failed.push_back(thread);
            }
        }
        hold.lock();
        for (const auto thread : failed)
            running_.erase(thread);
        if (running_.empty() && !queue_.empty()) {
            // No thread to spare: nothing is found for what waits.
            for (auto& [rank, work] : queue_)
                work.finish();
            queue_.clear();
            lock_.changed.notify_all();
        }
    }

    // Waits once, with hold on the lock, for a worker to tell, or until a thread is due beside
    // one that has not answered in time, which is then started; false when the deadline passed.
    bool Wait(std::unique_lock<std::mutex>& hold,
              const std::optional<Clock::time_point>& deadline) {
        std::optional<Clock::time_point> until = deadline;
        if (!queue_.empty() && running_.size() < most_) {
            const Clock::time_point now = Clock::now();
            // One that has not taken its work yet is looked at again as if it took it now.
            for (const TThread& thread : running_) {
                const Clock::time_point due = thread.since.value_or(now) + stalled_;
                if (due > now && (!until || due < *until))
                    until = due;
            }
        }
        bool told = true;
        if (until)
            told = lock_.changed.wait_until(hold, *until) != std::cv_status::timeout;
        else
            lock_.changed.wait(hold);
        Start(hold);
        return told || !deadline || Clock::now() < *deadline;
    }

  private:
    struct TWork {
        std::function<void()> work;
        std::function<void()> finish;
    };
    // A running thread, on a work since when it took it (none: between works).
    struct TThread {
        std::optional<Clock::time_point> since;
    };

    // The threads that have not been on one work longer than stalled. With the lock held.
    std::size_t Answering(Clock::time_point now) const {
        std::size_t answering = 0;
        for (const TThread& thread : running_)
            answering += !thread.since || now - *thread.since < stalled_;
        return answering;
    }

    void Run(std::list<TThread>::iterator self) {
        std::unique_lock<std::mutex> hold(lock_.mutex);
        // A thread back from a stall ends where enough others answer.
        while (!queue_.empty() && Answering(Clock::now()) <= threads_) {
            TWork work = std::move(queue_.begin()->second);
            queue_.erase(queue_.begin());
            self->since = Clock::now();
            hold.unlock();
            try {
                work.work();
            } catch (...) {
                // Nothing more is found there.
            }
            hold.lock();
            self->since.reset();
            work.finish();
            lock_.changed.notify_all();
        }
        running_.erase(self);
    }

    TWorkerLock& lock_;
    const std::size_t threads_;
    const std::size_t most_;
    const Clock::duration stalled_;
    std::multimap<std::size_t, TWork> queue_; // equal ranks in the order queued
    std::list<TThread> running_;
};

// TWorkers' keys, each asked by one work at a time, on a pool's threads by rank.
// Answer has a bool done, set under the lock when its work is through.
template <class Answer> class TPooledWorkers {
  public:
    explicit TPooledWorkers(TWorkerPool& pool) : pool_(pool) {}

    // The answer of the work that asks about key, queued unless one is queued or at it still.
    // Called with the lock held; the pool's Start runs it, by rank. work(answer) writes what it
    // finds through TWorkerLock::Report as it goes; a work that throws leaves what was written.
    template <class Work>
    std::shared_ptr<Answer> Ask(const std::string& key, std::size_t rank, Work work) {
        if (const auto running = inFlight_.find(key); running != inFlight_.end())
            return running->second;
        auto answer = std::make_shared<Answer>();
        pool_.Queue(
            rank, [answer, work = std::move(work)]() mutable { work(*answer); },
            [this, answer, key] {
                answer->done = true;
                if (const auto running = inFlight_.find(key);
                    running != inFlight_.end() && running->second == answer)
                    inFlight_.erase(running);
            });
        inFlight_.emplace(key, answer);
        return answer;
    }

  private:
    TWorkerPool& pool_;
    std::map<std::string, std::shared_ptr<Answer>> inFlight_;
};

} // namespace installer
