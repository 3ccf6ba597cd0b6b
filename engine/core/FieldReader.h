#pragma once
/// Reads a record's described fields (see FieldVisitor) from a data node, with one policy for
/// every file: each authored field must be present (unless described as optional), of its type
/// and inside its range; a key that names no field is refused, in lists' items too. Errors are rk::DataError naming the file and the field path.
///
///   CameraTuning tuning;
///   rk::ReadFields(rk::DataFile::Load(dir / "camera.json").root(), tuning);
#include <string>
#include <vector>

#include "engine/core/Data.h"
#include "engine/core/FieldVisitor.h"

namespace rk {

class FieldReader final : public FieldVisitor {
 public:
  explicit FieldReader(const DataNode& node);
  /// Refuses any key of the top node that no visited field named.
  void Finish();

 protected:
  void OnValue(const FieldInfo& info, FieldValue value) override;
  void OnChoice(const FieldInfo& info, int& index, std::span<const char* const> names) override;
  void OnCustom(const FieldInfo& info, const std::function<void(const DataNode&)>& read) override;
  bool EnterRecord(const FieldInfo& info, bool present) override;
  void LeaveRecord(const char* name) override;
  long EnterList(const FieldInfo& info, std::size_t size) override;
  void EnterItem(std::size_t index) override;
  void LeaveItem() override;
  void LeaveList(const char* name) override;
  void OnRule(bool holds, const char* field, const char* expected) override;

 private:
  struct Level {
    DataNode node;
    std::vector<std::string> known;
  };
  /// Notes `info`'s key as known; false when it is optional and the data leaves it out.
  bool Present(const FieldInfo& info);
  static void RefuseUnknown(const Level& level);
  std::vector<Level> levels_;
  std::vector<std::vector<DataNode>> lists_;  ///< the items of each list being read
};

/// Fills `record` (anything with a Visit(FieldVisitor&)) from `node`; see FieldReader.
template <typename T>
void ReadFields(const DataNode& node, T& record) {
  FieldReader reader(node);
  record.Visit(reader);
  reader.Finish();
}

/// A fresh record read from `node`: its defaults are never seen once this returns.
template <typename T>
[[nodiscard]] T ReadRecord(const DataNode& node) {
  T record;
  ReadFields(node, record);
  return record;
}

}  // namespace rk
