#pragma once
/// Position, rotation and scale of a game object within the object hierarchy.
///
/// The world pose is cached: it is worked out again only after this transform or one of its
/// ancestors changed. `version()` changes whenever the world pose may have changed, so systems
/// that mirror transforms (physics, rendering) can skip the ones that did not move. A system that
/// mirrors only a few transforms watches them instead (`TransformWatcher`) and is told of changes,
/// so the transforms that stay put cost it nothing.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace rk {

class GameObject;

enum class Space { Self, World };

/// Told when a watched transform's world pose may have changed (its own pose, an ancestor's, or
/// its parent) or its object's layer changed. After telling, a transform tells again only once
/// its pose has been read (position(), rotation(), ...): a watcher reads the pose when it takes
/// the news, or keeps the news until it does.
class TransformWatcher {
 public:
  virtual void TransformChanged() = 0;

 protected:
  TransformWatcher() = default;
  TransformWatcher(const TransformWatcher&) = default;
  TransformWatcher& operator=(const TransformWatcher&) = default;
  ~TransformWatcher() = default;
};

class Transform {
 public:
  explicit Transform(GameObject& owner);
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  [[nodiscard]] GameObject& gameObject() const { return *owner_; }

  // Local pose, relative to the parent.
  [[nodiscard]] const Vec3& localPosition() const { return localPosition_; }
  [[nodiscard]] const Quat& localRotation() const { return localRotation_; }
  [[nodiscard]] const Vec3& localScale() const { return localScale_; }
  void SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    Changed();
  }
  void SetLocalRotation(const Quat& r) {
    localRotation_ = glm::normalize(r);
    Changed();
  }
  void SetLocalScale(const Vec3& s) {
    localScale_ = s;
    Changed();
  }
  [[nodiscard]] Vec3 localEulerAngles() const { return EulerAngles(localRotation_); }
  void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(Euler(e)); }

  // World pose.
  [[nodiscard]] Vec3 position() const;
  [[nodiscard]] Quat rotation() const;
  [[nodiscard]] Vec3 eulerAngles() const { return EulerAngles(rotation()); }
  /// Scale of the whole chain, ignoring any skew.
  [[nodiscard]] Vec3 lossyScale() const;
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& r);
  void SetEulerAngles(const Vec3& e) { SetRotation(Euler(e)); }
  void SetPositionAndRotation(const Vec3& p, const Quat& r);

  [[nodiscard]] Vec3 forward() const { return rotation() * Vec::Forward; }
  [[nodiscard]] Vec3 right() const { return rotation() * Vec::Right; }
  [[nodiscard]] Vec3 up() const { return rotation() * Vec::Up; }
  /// Turns the object so that its forward points along f (up kept as world up).
  void SetForward(const Vec3& f) { SetRotation(LookRotation(f, Vec::Up)); }
  void SetUp(const Vec3& u) { SetRotation(FromToRotation(Vec::Up, u)); }

  [[nodiscard]] Mat4 localToWorldMatrix() const;
  [[nodiscard]] Mat4 worldToLocalMatrix() const;
  [[nodiscard]] Vec3 TransformPoint(const Vec3& p) const;
  [[nodiscard]] Vec3 InverseTransformPoint(const Vec3& p) const;
  /// Rotation only.
  [[nodiscard]] Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
  [[nodiscard]] Vec3 InverseTransformDirection(const Vec3& d) const { return Inverse(rotation()) * d; }
  /// Rotation and scale, no translation.
  [[nodiscard]] Vec3 TransformVector(const Vec3& v) const;
  [[nodiscard]] Vec3 InverseTransformVector(const Vec3& v) const;

  void Translate(const Vec3& delta, Space space = Space::Self);
  void Rotate(const Vec3& eulerDegrees, Space space = Space::Self);
  void Rotate(const Vec3& axis, float degrees, Space space = Space::Self);
  void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
  void LookAt(const Vec3& worldTarget, const Vec3& worldUp = Vec::Up);
  void LookAt(const Transform& target, const Vec3& worldUp = Vec::Up) { LookAt(target.position(), worldUp); }

  /// Changes (never to an earlier value) whenever the world pose may have changed: this
  /// transform's local pose, an ancestor's, or its parent. Unique across all transforms.
  [[nodiscard]] std::uint64_t version() const { return version_; }
  /// Changes when this transform or one of its ancestors is re-parented.
  [[nodiscard]] std::uint64_t hierarchyVersion() const { return hierarchyVersion_; }

  /// Starts or stops telling a watcher of changes. A watcher must stop watching before it goes.
  void AddWatcher(TransformWatcher& watcher);
  void RemoveWatcher(TransformWatcher& watcher);

  // Hierarchy.
  [[nodiscard]] Transform* parent() const { return parent_; }
  /// Re-parents; with worldPositionStays the world pose is kept, otherwise the local pose is.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  [[nodiscard]] int childCount() const { return static_cast<int>(children_.size()); }
  [[nodiscard]] Transform& GetChild(int index) const { return *children_.at(static_cast<std::size_t>(index)); }
  [[nodiscard]] const std::vector<Transform*>& children() const { return children_; }
  [[nodiscard]] int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  [[nodiscard]] Transform& root();
  [[nodiscard]] bool IsChildOf(const Transform& other) const;  ///< true for itself too
  /// Direct child by name, or a path "a/b/c" of names.
  [[nodiscard]] Transform* Find(std::string_view path) const;

 private:
  friend class GameObject;
  friend class Engine;
  void DetachFromParent();
  /// The world pose may have changed: new version, cache dropped here and below.
  void Changed();
  void HierarchyChanged();
  void TellWatchers() const {
    for (TransformWatcher* w : watchers_) w->TransformChanged();
  }
  /// Brings the cached world pose up to date.
  void Refresh() const;

  GameObject* owner_;
  Vec3 localPosition_{0.0f};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1.0f};
  Transform* parent_ = nullptr;       ///< not owning: objects live in the engine's object store
  std::vector<Transform*> children_;  ///< sibling order
  std::vector<TransformWatcher*> watchers_;  ///< not owning
  std::uint64_t version_;
  std::uint64_t hierarchyVersion_;
  // The world pose, valid while !dirty_. A dirty transform's descendants are dirty too.
  mutable bool dirty_ = true;
  mutable Vec3 worldPosition_{0.0f};
  mutable Quat worldRotation_{1, 0, 0, 0};
  mutable Vec3 worldScale_{1.0f};
  mutable Mat4 worldMatrix_{1.0f};
};

}  // namespace rk
