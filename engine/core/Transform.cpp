/*
 * Keeps each transform's local position, rotation and scale as the source of truth, and works out
 * the world pose from them only when it is read. Setters convert world values into the parent's
 * space, store them and call Changed(), which marks the subtree dirty. The getters go through
 * Refresh(), which brings the ancestors up to date before combining. Reparenting relies on both
 * halves: it reads the old world pose, relinks, then writes that pose back through the setters.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Serial.h"

namespace rk {

Transform::Transform(GameObject& owner)
    : owner_(&owner), version_(NextSerial<Transform>()), hierarchyVersion_(version_) {}

// The new version and the watcher call come before the dirty check, so a second edit with no read
// in between is still reported for this transform, though not again for its descendants.
void Transform::Changed() {
  version_ = NextSerial<Transform>();
  TellWatchers();
  // Already dirty: every descendant is dirty too and nobody has read their pose since, so their
  // watchers still hold the news.
  if (dirty_) return;
  dirty_ = true;
  for (Transform* c : children_) c->Changed();
}

void Transform::AddWatcher(TransformWatcher& watcher) {
  if (std::find(watchers_.begin(), watchers_.end(), &watcher) == watchers_.end()) watchers_.push_back(&watcher);
}

void Transform::RemoveWatcher(TransformWatcher& watcher) { std::erase(watchers_, &watcher); }

void Transform::HierarchyChanged() {
  hierarchyVersion_ = NextSerial<Transform>();
  for (Transform* c : children_) c->HierarchyChanged();
}

// Refreshing the parent first keeps the rule that a clean transform has only clean ancestors,
// which lets Changed() stop early at a dirty one.
void Transform::Refresh() const {
  if (!dirty_) return;
  if (parent_) {
    parent_->Refresh();
    worldMatrix_ = parent_->worldMatrix_ * TRS(localPosition_, localRotation_, localScale_);
    worldPosition_ = Vec3(worldMatrix_[3]);
    worldRotation_ = parent_->worldRotation_ * localRotation_;
    // A per-axis product that ignores rotation: under a parent scaled (2, 1, 1), a child turned 90
    // degrees about z still reports (2, 1, 1), although its own x axis is not the stretched one.
    worldScale_ = parent_->worldScale_ * localScale_;
  } else {
    worldMatrix_ = TRS(localPosition_, localRotation_, localScale_);
    worldPosition_ = localPosition_;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  dirty_ = false;
}

Vec3 Transform::position() const {
  Refresh();
  return worldPosition_;
}

Quat Transform::rotation() const {
  Refresh();
  return worldRotation_;
}

Vec3 Transform::lossyScale() const {
  Refresh();
  return worldScale_;
}

void Transform::SetPosition(const Vec3& p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  Changed();
}

void Transform::SetRotation(const Quat& r) {
  // Normalizing keeps repeated small turns from drifting away from unit length.
  localRotation_ = glm::normalize(parent_ ? Inverse(parent_->rotation()) * r : r);
  Changed();
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& r) {
  SetPosition(p);
  SetRotation(r);
}

Mat4 Transform::localToWorldMatrix() const {
  Refresh();
  return worldMatrix_;
}

Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vec3 Transform::TransformPoint(const Vec3& p) const {
  Refresh();
  return Vec3(worldMatrix_ * Vec4(p, 1.0f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
  const Vec3 inParent = parent_ ? parent_->InverseTransformPoint(p) : p;
  const Vec3 unrotated = Inverse(localRotation_) * (inParent - localPosition_);
  // An axis scaled to zero has no inverse, so its coordinate becomes 0 instead of infinity or NaN.
  auto safeDiv = [](float a, float s) { return s == 0.0f ? 0.0f : a / s; };
  return {safeDiv(unrotated.x, localScale_.x), safeDiv(unrotated.y, localScale_.y),
          safeDiv(unrotated.z, localScale_.z)};
}

Vec3 Transform::TransformVector(const Vec3& v) const {
  Refresh();
  // With w = 0 the matrix's translation drops out, while rotation and scale still apply.
  return Vec3(worldMatrix_ * Vec4(v, 0.0f));
}

Vec3 Transform::InverseTransformVector(const Vec3& v) const {
  const Vec3 inParent = parent_ ? parent_->InverseTransformVector(v) : v;
  const Vec3 unrotated = Inverse(localRotation_) * inParent;
  auto safeDiv = [](float a, float s) { return s == 0.0f ? 0.0f : a / s; };
  return {safeDiv(unrotated.x, localScale_.x), safeDiv(unrotated.y, localScale_.y),
          safeDiv(unrotated.z, localScale_.z)};
}

void Transform::Translate(const Vec3& delta, Space space) {
  SetPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vec3& eulerDegrees, Space space) {
  const Quat q = Euler(eulerDegrees);
  if (space == Space::Self) {
    // Multiplying on the right turns about the object's own axes; the other branch multiplies on
    // the left, for world axes.
    SetLocalRotation(localRotation_ * q);
  } else {
    SetRotation(q * rotation());
  }
}

void Transform::Rotate(const Vec3& axis, float degrees, Space space) {
  if (space == Space::Self) {
    SetLocalRotation(localRotation_ * AngleAxis(degrees, axis));
  } else {
    SetRotation(AngleAxis(degrees, axis) * rotation());
  }
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
  const Quat q = AngleAxis(degrees, axis);
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}

void Transform::LookAt(const Vec3& worldTarget, const Vec3& worldUp) {
  const Vec3 dir = worldTarget - position();
  // The limit is on the squared length, so a target within about 1e-6 units leaves the rotation
  // alone.
  if (SqrMagnitude(dir) < 1e-12f) return;
  SetRotation(LookRotation(dir, worldUp));
}

// Only unlinks. The caller must follow with Changed() and HierarchyChanged(), as SetParent does.
void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  parent_ = nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // Refuse cycles: a transform cannot become a child of its own descendant.
  if (newParent && newParent->IsChildOf(*this)) return;
  // Activity and pose depend on the old parent, so they are read before unlinking. Reading the
  // pose also leaves this transform clean, so the later Changed() reaches its children.
  const bool wasActive = owner_->activeInHierarchy();
  const Vec3 worldPos = position();
  const Quat worldRot = rotation();
  const Vec3 worldScale = lossyScale();
  DetachFromParent();
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  Changed();
  HierarchyChanged();
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.0f);
    auto safeDiv = [](float a, float s) { return s == 0.0f ? 0.0f : a / s; };
    // World scale 2 under a parent of scale 4 gives local scale 0.5.
    localScale_ = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
    Changed();
  }
  owner_->OnHierarchyActivationMayHaveChanged(wasActive);
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return owner_->RootSiblingIndex();
  const auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  // Clamped after the removal: with three children, index 3 becomes 2, the end of the remaining
  // two. SetAsLastSibling counts on this.
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

// A transform counts as its own child here, which also stops SetParent from making it its own
// parent.
bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

Transform* Transform::Find(std::string_view path) const {
  const auto slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (Transform* c : children_) {
    if (c->owner_->name == head) {
      if (slash == std::string_view::npos) return c;
      // Siblings may share a name, so for "A/B" a first "A" without a "B" does not end the search;
      // the next "A" is tried.
      if (Transform* deeper = c->Find(path.substr(slash + 1))) return deeper;
    }
  }
  return nullptr;
}

}  // namespace rk
