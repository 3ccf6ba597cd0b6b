/*
 * Gives each object an id when it is constructed and retires the id when it is destroyed. Freed
 * slots are reused, but with a new generation: once the object with id {3, 1} dies, slot 3 is
 * handed out as {3, 2} and the old id no longer resolves.
 */
#include "engine/core/Object.h"

namespace rk {

std::vector<std::uint32_t>& ObjectRegistry::FreeList() {
  static std::vector<std::uint32_t> free;
  return free;
}

ObjectId ObjectRegistry::Register(Object* object) {
  auto& slots = Slots();
  auto& free = FreeList();
  std::uint32_t index;
  if (!free.empty()) {
    index = free.back();
    free.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots.size());
    slots.emplace_back();
  }
  slots[index].object = object;
  return ObjectId{index, slots[index].generation};
}

void ObjectRegistry::Unregister(ObjectId id) {
  auto& slots = Slots();
  if (id.index == 0 || id.index >= slots.size()) return;
  Slot& s = slots[id.index];
  if (s.generation != id.generation) return;
  s.object = nullptr;
  // On wrap-around zero is skipped, because generation 0 must never name a live object.
  if (++s.generation == 0) s.generation = 1;
  FreeList().push_back(id.index);
}

// The reserved slot 0 is not counted.
std::size_t ObjectRegistry::LiveCount() { return Slots().size() - 1 - FreeList().size(); }

Object::Object() : id_(ObjectRegistry::Register(this)) {}
Object::~Object() { ObjectRegistry::Unregister(id_); }
Object::Object(const Object&) : id_(ObjectRegistry::Register(this)) {}
Object& Object::operator=(const Object&) { return *this; }

}  // namespace rk
