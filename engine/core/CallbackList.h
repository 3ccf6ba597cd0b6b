#pragma once
/// A multicast list of callbacks, raised in the order they were added.
///
/// Raising an empty list does nothing. A handler may add or remove handlers (itself included)
/// while the list is being raised: handlers added during a raise first run on the next raise,
/// handlers removed during a raise are not called if they have not run yet.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace rk {

/// Token that names one handler of a list, for removal.
using CallbackId = std::uint64_t;

template <typename... Args>
class CallbackList {
 public:
  using Handler = std::function<void(Args...)>;

  CallbackList() = default;
  // Copying a list would duplicate subscriptions that point at the original's owners.
  CallbackList(const CallbackList&) {}
  CallbackList& operator=(const CallbackList&) { return *this; }

  CallbackId Add(Handler handler) {
    const CallbackId id = ++nextId_;
    entries_.push_back(Entry{id, std::make_shared<Handler>(std::move(handler))});
    return id;
  }

  /// Removes the handler; unknown ids are ignored.
  void Remove(CallbackId id) {
    for (auto& e : entries_) {
      if (e.id == id) e.handler.reset();
    }
    Compact();
  }

  void Clear() {
    for (auto& e : entries_) e.handler.reset();
    Compact();
  }

  [[nodiscard]] bool Empty() const {
    for (const auto& e : entries_)
      if (e.handler) return false;
    return true;
  }

  [[nodiscard]] std::size_t Count() const {
    std::size_t n = 0;
    for (const auto& e : entries_)
      if (e.handler) ++n;
    return n;
  }

  void Raise(Args... args) {
    const std::size_t count = entries_.size();
    ++raising_;
    for (std::size_t i = 0; i < count && i < entries_.size(); ++i) {
      // Hold the handler alive while it runs: it may remove itself.
      std::shared_ptr<Handler> h = entries_[i].handler;
      if (h) (*h)(args...);
    }
    --raising_;
    Compact();
  }

  void operator()(Args... args) { Raise(std::forward<Args>(args)...); }

 private:
  struct Entry {
    CallbackId id;
    std::shared_ptr<Handler> handler;  ///< empty once removed; compacted when no raise is running
  };

  void Compact() {
    if (raising_ > 0) return;
    std::erase_if(entries_, [](const Entry& e) { return !e.handler; });
  }

  std::vector<Entry> entries_;
  CallbackId nextId_ = 0;
  int raising_ = 0;
};

}  // namespace rk
