// A listing that breaks off as a system short of memory does: a layer around any listing that
// throws when one given directory is listed (the others are listed as the inner one lists).
#pragma once

#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "core/os/directory_lister.h"

namespace wegnetz::testing {

class ThrowingLister : public DirectoryLister {
  public:
    enum class Throws { BadAlloc, RuntimeError };

    ThrowingLister(std::shared_ptr<const DirectoryLister> inner, std::string at, Throws what)
        : inner_(std::move(inner)), at_(std::move(at)), what_(what) {}

    void list(const ListingRequest& request, Listing& out) const override {
        if (request.path == at_) {
            if (what_ == Throws::BadAlloc) throw std::bad_alloc();
            throw std::runtime_error("listing broke off");
        }
        inner_->list(request, out);
    }

  private:
    std::shared_ptr<const DirectoryLister> inner_;
    std::string at_;
    Throws what_;
};

}  // namespace wegnetz::testing
