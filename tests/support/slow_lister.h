// A slow file system: a layer around any listing that waits before each one, as a network
// drive waits on a round trip, and can make the listing of one directory hang until released
// (a stalled share); counts how many listings ran at once. For tests and the benchmark.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/os/directory_lister.h"

namespace wegnetz::testing {

class SlowLister : public DirectoryLister {
  public:
    explicit SlowLister(std::shared_ptr<const DirectoryLister> inner,
                        std::chrono::microseconds delay = {})
        : inner_(std::move(inner)), delay_(delay) {}

    // The listing of `path` hangs until release() (or until this lister is told to let go).
    void hangAt(std::string path) {
        std::lock_guard<std::mutex> lock(mutex_);
        hangPath_ = std::move(path);
    }
    // Lets a hanging listing go on, and every later one of that path through.
    void release() {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    // Waits until a listing hangs (returns false if none did within `limit`, a safety net
    // so that a faulty walk fails the test instead of hanging it).
    bool waitUntilHanging(std::chrono::seconds limit = std::chrono::seconds(20)) const {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return hanging_ > 0; });
    }
    // Waits until no listing is running any more, hung or not.
    bool waitUntilIdle(std::chrono::seconds limit = std::chrono::seconds(20)) const {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return running_ == 0; });
    }
    int listings() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return listings_;
    }
    // The most listings that ran at the same time.
    int mostAtOnce() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return mostAtOnce_;
    }

    void list(const ListingRequest& request, Listing& out) const override {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            ++listings_;
            ++running_;
            mostAtOnce_ = std::max(mostAtOnce_, running_);
            if (!released_ && !hangPath_.empty() && request.path == hangPath_) {
                ++hanging_;
                changed_.notify_all();
                changed_.wait(lock, [&] { return released_; });
                --hanging_;
            }
        }
        if (delay_.count() > 0) std::this_thread::sleep_for(delay_);
        inner_->list(request, out);
        std::lock_guard<std::mutex> lock(mutex_);
        --running_;
        changed_.notify_all();
    }

  private:
    std::shared_ptr<const DirectoryLister> inner_;
    std::chrono::microseconds delay_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::string hangPath_;
    bool released_ = false;
    mutable int listings_ = 0;
    mutable int running_ = 0;
    mutable int hanging_ = 0;
    mutable int mostAtOnce_ = 0;
};

}  // namespace wegnetz::testing
