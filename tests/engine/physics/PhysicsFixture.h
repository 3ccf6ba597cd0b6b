#pragma once
// A tiny physics scene: an engine with a physics world, helpers to make floors, boxes, spheres
// and triangle-strip roads, stepped frame by frame at 1/60 s, and a component that records every
// contact callback in order.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/MeshData.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace rk::test {

/// Logs "<event> <other object's name>" for every contact callback of its object.
class ContactRecorder : public Component {
  RK_COMPONENT(ContactRecorder)

 public:
  std::vector<std::string> log;
  std::vector<Collision> collisions;  ///< copies of every collision record, in order
  std::function<void(const std::string& event, GameObject& other)> onEvent;

  void OnCollisionEnter(const Collision& c) override { Record("CollisionEnter", c); }
  void OnCollisionStay(const Collision& c) override { Record("CollisionStay", c); }
  void OnCollisionExit(const Collision& c) override { Record("CollisionExit", c); }
  void OnTriggerEnter(Collider& c) override { Record("TriggerEnter", c.gameObject()); }
  void OnTriggerStay(Collider& c) override { Record("TriggerStay", c.gameObject()); }
  void OnTriggerExit(Collider& c) override { Record("TriggerExit", c.gameObject()); }

  /// Entries that are `what` ("TriggerEnter Coin") or start with it ("TriggerEnter").
  [[nodiscard]] int Count(const std::string& what) const {
    int n = 0;
    for (const auto& e : log)
      if (e == what || e.rfind(what + " ", 0) == 0) ++n;
    return n;
  }
  /// The log with consecutive repeats folded, e.g. {"TriggerEnter a", "TriggerStay a", "TriggerExit a"}.
  [[nodiscard]] std::vector<std::string> Folded() const {
    std::vector<std::string> out;
    for (const auto& e : log)
      if (out.empty() || out.back() != e) out.push_back(e);
    return out;
  }

 private:
  void Record(const std::string& event, const Collision& c) {
    collisions.push_back(c);
    Record(event, *c.gameObject);
  }
  void Record(const std::string& event, GameObject& other) {
    log.push_back(event + " " + other.name);
    if (onEvent) onEvent(event, other);
  }
};

class PhysicsFixture : public ::testing::Test {
 protected:
  static constexpr float kStep = 1.0f / 60.0f;

  Engine engine;
  PhysicsWorld& world = engine.AddSystem<PhysicsWorld>();

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Frame(kStep);
  }

  /// A static box whose top face is at height `top`.
  GameObject& CreateFloor(float top = 0.0f, const Vec3& size = {100.0f, 1.0f, 100.0f}, const std::string& name = "Floor") {
    GameObject& go = engine.CreateObject(name);
    go.transform().SetPosition({0.0f, top - size.y * 0.5f, 0.0f});
    go.AddComponent<BoxCollider>(size);
    return go;
  }

  GameObject& CreateBox(const Vec3& position, const Vec3& size = Vec3(1.0f), bool dynamic = true,
                        const std::string& name = "Box") {
    return CreateShaped<BoxCollider>(name, position, dynamic, size);
  }

  GameObject& CreateSphere(const Vec3& position, float radius = 0.5f, bool dynamic = true,
                           const std::string& name = "Sphere") {
    return CreateShaped<SphereCollider>(name, position, dynamic, radius);
  }

  /// An object at `position` with a `Shape` collider made from `shapeArgs`, and a rigidbody
  /// when it is `dynamic`.
  template <class Shape, class... Args>
  GameObject& CreateShaped(const std::string& name, const Vec3& position, bool dynamic, const Args&... shapeArgs) {
    GameObject& go = engine.CreateObject(name);
    go.transform().SetPosition(position);
    go.AddComponent<Shape>(shapeArgs...);
    if (dynamic) go.AddComponent<Rigidbody>();
    return go;
  }

  /// A flat road at height 0 along +x from x = 0 to `length`, `width` wide, made of many small
  /// triangles whose diagonals alternate, so a body crosses a seam every few centimetres.
  static MeshPtr StripMesh(float length, float width, float cell, bool flipWinding) {
    auto mesh = std::make_shared<MeshData>();
    const int columns = static_cast<int>(length / cell);
    for (int i = 0; i <= columns; ++i) {
      const float x = static_cast<float>(i) * cell;
      mesh->positions.push_back({x, 0.0f, -width * 0.5f});
      mesh->positions.push_back({x, 0.0f, width * 0.5f});
    }
    auto tri = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
      if (flipWinding) std::swap(b, c);
      mesh->indices.insert(mesh->indices.end(), {a, b, c});
    };
    for (int i = 0; i < columns; ++i) {
      const auto a = static_cast<std::uint32_t>(2 * i);
      const std::uint32_t b = a + 1, c = a + 2, d = a + 3;
      if (i % 2 == 0) {
        tri(a, b, c);
        tri(b, d, c);
      } else {
        tri(a, b, d);
        tri(a, d, c);
      }
    }
    return mesh;
  }

  GameObject& CreateMeshFloor(const MeshPtr& mesh, const std::string& name = "Road") {
    GameObject& go = engine.CreateObject(name);
    go.AddComponent<MeshCollider>().SetMesh(mesh);
    return go;
  }
};

}  // namespace rk::test
