#pragma once
/// Reads a record's described fields (see FieldVisitor) from a data node, with one policy for
/// every file: each authored field must be present, of its type and inside its range; a key
/// that names no field is refused. Errors are rk::DataError naming the file and the field path.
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
  bool EnterRecord(const char* name) override;
  void LeaveRecord(const char* name) override;
  void OnRule(bool holds, const char* field, const char* expected) override;

 private:
  struct Level {
    DataNode node;
    std::vector<std::string> known;
  };
  static void RefuseUnknown(const Level& level);
  std::vector<Level> levels_;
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
