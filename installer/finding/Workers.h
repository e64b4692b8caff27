#pragma once

#include <cctype>
#include <chrono>
#include <condition_variable>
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

namespace installer {

inline bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// The lock of a finder's workers and the condition they tell; the tables one search waits on
// together share one.
struct TWorkerLock {
    std::mutex mutex;
    std::condition_variable changed;

    // Waits once for a worker to tell, with hold on mutex; false when the deadline passed.
    bool Wait(std::unique_lock<std::mutex>& hold,
              const std::optional<std::chrono::steady_clock::time_point>& deadline) {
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

} // namespace installer
