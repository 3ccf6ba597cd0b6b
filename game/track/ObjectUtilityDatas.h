#pragma once
// The records of every kind of track object, one per kind, in the order the population visits them.
#include <utility>
#include <vector>

#include "game/track/ObjectData.h"

namespace game {

/// Kind to record, enumerated in the order the records were added.
class ObjectDataMap {
 public:
  using Entry = std::pair<GameConstant::UtilityObject::ObjectEnum, ObjectData>;

  /// Adds a record under its kind; false (and nothing added) when the kind is already there.
  bool Add(GameConstant::UtilityObject::ObjectEnum kind, ObjectData data);
  [[nodiscard]] const ObjectData* Find(GameConstant::UtilityObject::ObjectEnum kind) const;
  [[nodiscard]] std::size_t size() const { return entries_.size(); }
  [[nodiscard]] auto begin() const { return entries_.begin(); }
  [[nodiscard]] auto end() const { return entries_.end(); }
  void Visit(rk::FieldVisitor& v) {
    for (Entry& e : entries_) e.second.Visit(v);
  }

 private:
  std::vector<Entry> entries_;
};

struct ObjectUtilityDatas {
  std::vector<ObjectData> objectDatas;

  /// A new map from kind to a copy of each record, in array order. The data is checked at load
  /// to hold each kind once; a repeated kind would keep its first record.
  [[nodiscard]] ObjectDataMap GetObjectDatas() const;
};

}  // namespace game
