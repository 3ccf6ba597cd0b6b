#pragma once
/// A multicast list of callbacks, raised in the order they were added.
///
/// Raising an empty list does nothing. A handler may add or remove handlers (itself included)
/// while the list is being raised: handlers added during a raise first run on the next raise,
/// handlers removed during a raise are not called if they have not run yet.
///
/// A component subscribes with `Add(*this, handler)` or `Bind(*this, &Type::Method)`; either
/// subscription is removed when the component is destroyed, so lists that outlive a scene never
/// keep handlers of a finished one. A binding made with Bind is also copied with the list: a
/// relay on a template bound to a component of the same template is bound, in every clone, to
/// that component's clone (see FieldVisitor).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace rk {

/// Token that names one handler of a list, for removal.
using CallbackId = std::uint64_t;

class Component;
class FieldVisitor;

/// What a subscriber needs of a list to leave it: every CallbackList's state derives from it.
class CallbackListCore {
 public:
  virtual ~CallbackListCore() = default;
  virtual void Remove(CallbackId id) = 0;
};

namespace detail {
/// Records on `subscriber` that entry `id` of `list` ends with it (engine/core/Component.cpp).
void EndWithSubscriber(Component& subscriber, std::weak_ptr<CallbackListCore> list, CallbackId id);
}  // namespace detail

template <typename... Args>
class CallbackList {
 public:
  using Handler = std::function<void(Args...)>;

  CallbackList() = default;
  /// A copy keeps the bindings made with Bind (still aimed at the same subscribers until a clone
  /// remaps them); plain handlers capture their owner and stay with the original.
  CallbackList(const CallbackList& other) {
    if (!other.core_) return;
    for (const Entry& e : other.core_->entries) {
      if (!e.method) continue;
      Core& c = core();
      c.entries.push_back(Entry{e.id, nullptr, e.subscriber, e.method});
      c.nextId = std::max(c.nextId, e.id);
    }
    if (detail::copiedReferences && core_) [[unlikely]]
      for (Entry& e : core_->entries) detail::copiedReferences->ids.push_back(&e.subscriber);
  }
  ~CallbackList() {
    if (detail::copiedReferences && core_ && core_.use_count() == 1) [[unlikely]]
      for (Entry& e : core_->entries) detail::copiedReferences->Forget(&e.subscriber);
  }
  CallbackList& operator=(const CallbackList&) { return *this; }

  /// A handler nobody owns: it stays until removed.
  CallbackId Add(Handler handler) { return Push(Entry{0, std::make_shared<Handler>(std::move(handler)), {}, nullptr}); }

  /// A handler that ends with `subscriber`: removed when the component is destroyed.
  CallbackId Add(Component& subscriber, Handler handler) {
    const CallbackId id = Add(std::move(handler));
    detail::EndWithSubscriber(subscriber, core_, id);
    return id;
  }

  /// Calls subscriber.method on every raise; ends with the subscriber and is cloned with the list.
  template <typename T, typename Class>
    requires std::is_base_of_v<Class, T>
  CallbackId Bind(T& subscriber, void (Class::*method)(Args...)) {
    static_assert(std::is_base_of_v<Component, T>, "only components bind to callback lists");
    auto call = std::make_shared<const Method>([method](Object& o, Args... args) { (static_cast<T&>(o).*method)(args...); });
    const CallbackId id = Push(Entry{0, nullptr, static_cast<const Object&>(subscriber).id(), std::move(call)});
    detail::EndWithSubscriber(subscriber, core_, id);
    return id;
  }

  /// Removes the handler; unknown ids are ignored.
  void Remove(CallbackId id) {
    if (core_) core_->Remove(id);
  }

  void Clear() {
    if (!core_) return;
    for (auto& e : core_->entries) e.Drop();
    core_->Compact();
  }

  [[nodiscard]] bool Empty() const { return Count() == 0; }

  [[nodiscard]] std::size_t Count() const {
    std::size_t n = 0;
    if (core_)
      for (const auto& e : core_->entries)
        if (e.Live()) ++n;
    return n;
  }

  void Raise(Args... args) {
    if (!core_) return;
    std::shared_ptr<Core> hold = core_;  // a handler may destroy the list's owner
    Core& c = *hold;
    const std::size_t count = c.entries.size();
    ++c.raising;
    for (std::size_t i = 0; i < count && i < c.entries.size(); ++i) {
      // Hold the handler alive while it runs: it may remove itself.
      if (std::shared_ptr<Handler> h = c.entries[i].handler) {
        (*h)(args...);
      } else if (std::shared_ptr<const Method> m = c.entries[i].method) {
        if (Object* target = ObjectRegistry::Lookup(c.entries[i].subscriber)) (*m)(*target, args...);
      }
    }
    --c.raising;
    c.Compact();
  }

  void operator()(Args... args) { Raise(std::forward<Args>(args)...); }

 private:
  friend class FieldVisitor;
  using Method = std::function<void(Object&, Args...)>;

  struct Entry {
    CallbackId id;
    std::shared_ptr<Handler> handler;  ///< a plain handler; empty once removed
    ObjectId subscriber;               ///< the bound component, for Bind
    std::shared_ptr<const Method> method;
    [[nodiscard]] bool Live() const { return handler || (method && ObjectRegistry::Lookup(subscriber)); }
    void Drop() {
      handler.reset();
      method.reset();
    }
  };

  struct Core final : CallbackListCore {
    std::vector<Entry> entries;
    CallbackId nextId = 0;
    int raising = 0;
    void Remove(CallbackId id) override {
      for (auto& e : entries)
        if (e.id == id) e.Drop();
      Compact();
    }
    /// Drops removed entries (and bindings whose subscriber is gone) unless a raise is running.
    void Compact() {
      if (raising > 0) return;
      std::erase_if(entries, [](const Entry& e) { return !e.Live(); });
    }
  };

  Core& core() {
    if (!core_) core_ = std::make_shared<Core>();
    return *core_;
  }

  CallbackId Push(Entry e) {
    Core& c = core();
    e.id = ++c.nextId;
    const CallbackId id = e.id;
    c.entries.push_back(std::move(e));
    return id;
  }

  /// Each binding's subscriber, for remapping in clones.
  template <typename Fn>
  void ForEachBinding(Fn&& fn) {
    if (!core_) return;
    for (Entry& e : core_->entries)
      if (e.method) fn(e.subscriber, std::weak_ptr<CallbackListCore>(core_), e.id);
  }

  std::shared_ptr<Core> core_;
};

}  // namespace rk
