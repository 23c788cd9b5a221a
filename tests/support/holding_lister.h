// Open directories as a walk holds them: a layer around any listing that, when asked to keep a
// directory open, holds it from the start of its listing (as a system's listing opens it first)
// until the walk lets go of it, and counts how many it holds at once. Each listing waits `delay`
// first, as on a network drive, so that many are in flight at the same time.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "core/os/directory_lister.h"

namespace wegnetz::testing {

class HoldingLister : public DirectoryLister {
  public:
    explicit HoldingLister(std::shared_ptr<const DirectoryLister> inner,
                           std::chrono::microseconds delay = {})
        : inner_(std::move(inner)), delay_(delay) {}

    // The most directories held open at the same time.
    int mostHeld() const { return mostHeld_.load(); }
    // Directories held open now.
    int held() const { return held_.load(); }

    void list(const ListingRequest& request, Listing& out) const override {
        std::shared_ptr<const Token> token;
        if (request.keepOpen) token = std::make_shared<const Token>(*this);
        if (delay_.count() > 0) std::this_thread::sleep_for(delay_);
        inner_->list(request, out);
        if (token && out.status == ListingStatus::Listed &&
            (!out.names.empty() || !request.subdirectories))
            out.open = std::move(token);
    }

  private:
    // One directory held open; the walk may hand it back as a parent, which this layer ignores.
    class Token : public OpenDirectory {
      public:
        explicit Token(const HoldingLister& l) : l_(l) {
            const int now = ++l_.held_;
            int most = l_.mostHeld_.load();
            while (most < now && !l_.mostHeld_.compare_exchange_weak(most, now)) {
            }
        }
        ~Token() override { --l_.held_; }
        Token(const Token&) = delete;
        Token& operator=(const Token&) = delete;

      private:
        const HoldingLister& l_;
    };

    std::shared_ptr<const DirectoryLister> inner_;
    std::chrono::microseconds delay_;
    mutable std::atomic<int> held_{0};
    mutable std::atomic<int> mostHeld_{0};
};

}  // namespace wegnetz::testing
