/*
 * Keeps track-object records in a vector searched linearly, so iteration follows insertion order;
 * GetObjectDatas fills a fresh map by value, and edits to its records leave the source array
 * alone.
 */
#include "game/track/ObjectUtilityDatas.h"

namespace game {

bool ObjectDataMap::Add(GameConstant::UtilityObject::ObjectEnum kind, ObjectData data) {
  if (Find(kind)) return false;
  entries_.emplace_back(kind, std::move(data));
  return true;
}

const ObjectData* ObjectDataMap::Find(GameConstant::UtilityObject::ObjectEnum kind) const {
  for (const Entry& e : entries_)
    if (e.first == kind) return &e.second;
  return nullptr;
}

ObjectDataMap ObjectUtilityDatas::GetObjectDatas() const {
  ObjectDataMap map;
  for (const ObjectData& d : objectDatas) (void)map.Add(d.objectLinked, d);
  return map;
}

}  // namespace game
