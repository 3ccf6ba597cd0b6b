#pragma once
/// The enabled cameras, lights and renderers of one engine, kept by the components themselves
/// (added on enable, removed on disable) so the renderer never searches the scene. Reached as
/// `engine.System<RenderRegistry>()`.
#include <algorithm>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace rk {

class Camera;
class Light;
class MeshRenderer;
class ParticleSystem;
class TrailRenderer;
class BlobShadow;

class RenderRegistry : public EngineSystem {
 public:
  void Add(Camera* c) { Insert(cameras, c); }
  void Remove(Camera* c) { std::erase(cameras, c); }
  void Add(Light* l) { Insert(lights, l); }
  void Remove(Light* l) { std::erase(lights, l); }
  void Add(MeshRenderer* m) { Insert(meshRenderers, m); }
  void Remove(MeshRenderer* m) { std::erase(meshRenderers, m); }
  void Add(ParticleSystem* p) { Insert(particleSystems, p); }
  void Remove(ParticleSystem* p) { std::erase(particleSystems, p); }
  void Add(TrailRenderer* t) { Insert(trails, t); }
  void Remove(TrailRenderer* t) { std::erase(trails, t); }
  void Add(BlobShadow* b) { Insert(shadows, b); }
  void Remove(BlobShadow* b) { std::erase(shadows, b); }

  // In enable order.
  std::vector<Camera*> cameras;
  std::vector<Light*> lights;
  std::vector<MeshRenderer*> meshRenderers;
  std::vector<ParticleSystem*> particleSystems;
  std::vector<TrailRenderer*> trails;
  std::vector<BlobShadow*> shadows;
  /// Objects whose meshes only a preview draws into its own rectangle (a model turning on a
  /// popup): the cameras leave them out. Entries whose object is gone are skipped.
  std::vector<Ref<GameObject>> previewRoots;

 private:
  template <typename T>
  static void Insert(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
  }
};

}  // namespace rk
