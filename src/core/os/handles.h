// Ownership of the system's handles: one handle closed on every path out of a function, also
// when an exception leaves it. A handle type is this template with the traits of its kind
// (handles_posix.h, handles_win32.h): the value that means "none", which values are open, and
// how one is closed.
#pragma once

#include <utility>

namespace wegnetz {

// Traits give: `using Value`, `static Value none()`, `static bool open(Value)` and
// `static bool close(Value)` (true when the system took the close).
template <class Traits>
class UniqueHandle {
  public:
    using Value = typename Traits::Value;

    UniqueHandle() noexcept = default;
    explicit UniqueHandle(Value value) noexcept : value_(value) {}
    ~UniqueHandle() { reset(); }

    UniqueHandle(UniqueHandle&& other) noexcept : value_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    bool valid() const noexcept { return Traits::open(value_); }
    explicit operator bool() const noexcept { return valid(); }
    Value get() const noexcept { return value_; }

    // Gives the handle up without closing it: its new owner closes it.
    Value release() noexcept { return std::exchange(value_, Traits::none()); }

    // Closes the handle held (if any) and holds `value` instead.
    void reset(Value value = Traits::none()) noexcept {
        const Value old = std::exchange(value_, value);
        if (Traits::open(old)) Traits::close(old);
    }

    // Closes now and tells whether the system took the close: a late write error of a file
    // shows only here. Nothing held is nothing that failed.
    bool close() noexcept {
        const Value old = release();
        return !Traits::open(old) || Traits::close(old);
    }

    // For a call that hands its new handle back through a pointer; what was held is closed.
    Value* out() noexcept {
        reset();
        return &value_;
    }

  private:
    Value value_ = Traits::none();
};

}  // namespace wegnetz
