#pragma once
/// The engine instance: the object store, the frame loop, routines, scenes and the services.
///
/// One Engine is current at a time (Engine::Get()); tests make their own and it becomes
/// current for its lifetime.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/NonCopyable.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace rk {

class PreferenceStore;
class PublisherSdk;
class Haptics;

/// A service that takes part in the frame (physics world, tweens, renderer, audio, ...).
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void PhysicsStep(float /*stepSeconds*/) {}  ///< after the fixed-step hooks
  virtual void FrameUpdate() {}                       ///< after the per-frame hooks
  virtual void Tweens() {}                            ///< the tween phase
  virtual void Render() {}                            ///< not called headless
  virtual void SceneUnloaded() {}                     ///< the scene's objects are gone
};

/// Scene builder: creates the scene's objects in the game's required creation order. Components
/// added while a builder runs wake (Awake, OnEnable) after it returns, in creation order, so
/// every object of the scene exists before the first one wakes.
using SceneBuilder = std::function<void(Engine&)>;

class Engine : NonCopyable {
 public:
  Engine();
  ~Engine();

  /// The current engine. There must be one.
  [[nodiscard]] static Engine& Get();
  [[nodiscard]] static bool Exists();

  // Services.
  [[nodiscard]] Time& time() { return time_; }
  [[nodiscard]] Screen& screen() { return screen_; }
  [[nodiscard]] Input& input() { return input_; }
  [[nodiscard]] Random& random() { return random_; }
  [[nodiscard]] LayerTable& layers() { return layers_; }
  /// The preference store; set by the app before the first scene loads.
  [[nodiscard]] PreferenceStore& prefs();
  void SetPrefs(std::unique_ptr<PreferenceStore> prefs);
  [[nodiscard]] PublisherSdk& sdk();
  void SetSdk(std::unique_ptr<PublisherSdk> sdk);
  [[nodiscard]] Haptics& haptics();
  /// The game this engine runs: the service that holds its per-game state (set by the game;
  /// the engine only hands it back), or null.
  [[nodiscard]] EngineSystem* game() const { return game_; }
  void SetGame(EngineSystem* game) { game_ = game; }

  /// Adds a service; one of each type per engine (GetSystem finds it by its exact type).
  template <typename T, typename... Args>
  T& AddSystem(Args&&... args) {
    auto s = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *s;
    systemKeys_.push_back({&kTypeTag<T>, s.get()});
    systems_.push_back(std::move(s));
    return ref;
  }
  /// This engine's service of type T, or null.
  template <typename T>
  [[nodiscard]] T* GetSystem() const {
    for (const SystemKey& k : systemKeys_)
      if (k.type == &kTypeTag<T>) return static_cast<T*>(k.system);
    return nullptr;
  }
  /// This engine's service of type T, made (from the engine, or by default) on first use.
  template <typename T>
  [[nodiscard]] T& System() {
    if (T* s = GetSystem<T>()) return *s;
    if constexpr (std::is_constructible_v<T, Engine&>) return AddSystem<T>(*this);
    else return AddSystem<T>();
  }

  // Objects.
  GameObject& CreateObject(std::string name, Transform* parent = nullptr);
  /// A prototype object: never updated or found; cloned with Instantiate.
  GameObject& CreateTemplate(std::string name, Transform* parent = nullptr);
  /// Deep copy of original (a template or a live object) under parent, keeping its local pose.
  /// References inside the copied tree are remapped to the copies.
  GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
  GameObject& Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                          Transform* parent = nullptr);
  /// While on, every clone checks that no reference its components copied (whether or not
  /// their descriptions list it) still points into the original tree once the clone is
  /// remapped; each one that does is written to cloneAuditFindings(). For tests.
  void AuditClones(bool on) { auditClones_ = on; }
  [[nodiscard]] const std::vector<std::string>& cloneAuditFindings() const { return cloneAuditFindings_; }
  /// Destroys the object and its children at the end of the frame (or after delay seconds).
  void Destroy(GameObject& object, float delaySeconds = 0.0f);
  void Destroy(Component& component);
  /// Keeps the object's root across scene loads.
  void KeepAcrossLoads(GameObject& object);

  template <typename T>
  [[nodiscard]] T* FindObjectOfType() const {
    for (Component* c : components_)
      if (auto* t = ComponentCast<T>(c); t && Findable(*c)) return t;
    return nullptr;
  }
  template <typename T>
  [[nodiscard]] std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> out;
    for (Component* c : components_)
      if (auto* t = ComponentCast<T>(c); t && Findable(*c)) out.push_back(t);
    return out;
  }
  [[nodiscard]] GameObject* FindWithTag(std::string_view tag) const;
  [[nodiscard]] GameObject* Find(std::string_view name) const;
  [[nodiscard]] std::size_t objectCount() const { return objects_.size(); }
  /// Every object, templates included, in creation order.
  [[nodiscard]] const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

  // Scenes.
  void RegisterScene(std::string name, SceneBuilder builder);
  [[nodiscard]] bool HasScene(const std::string& name) const { return scenes_.contains(name); }
  /// Replaces the current scene at the end of this frame.
  void LoadScene(const std::string& name);
  /// Replaces the current scene now (start-up and tests).
  void LoadSceneNow(const std::string& name);
  [[nodiscard]] const std::string& activeScene() const { return activeScene_; }

  // The frame.
  /// Runs one whole frame with the given real frame time in seconds.
  void Frame(float realSeconds);
  /// Runs only the end-of-frame work (destroys, scene load); for set-up in tests.
  void FlushEndOfFrame();
  /// Called by the app loop after the update phases; the headless loop never calls it.
  void SetRenderEnabled(bool on) { renderEnabled_ = on; }
  /// Whether anything this run makes may ever be seen (true unless told otherwise). A headless
  /// run sets it false: work that only feeds the picture (trail ribbons, markers and tags placed
  /// over the karts) is then left out, while everything the game itself reads goes on as ever.
  void SetPresenting(bool on) { presenting_ = on; }
  [[nodiscard]] bool presenting() const { return presenting_; }
  /// Whether this run never draws at all, from its first frame to its last (a headless run;
  /// false unless told). Unlike presenting(), which a screenshot run turns on at its moment,
  /// this is for work whose only use is a picture and that is done once, at load: a run that
  /// never draws leaves it out (the drawn road's mesh, the fitting of the tags' names).
  void SetNeverDrawn(bool on) { neverDrawn_ = on; }
  [[nodiscard]] bool neverDrawn() const { return neverDrawn_; }

  // Routines (use Component::StartRoutine). A handle only names a routine to its owner.
  RoutineHandle StartRoutine(Component& owner, Routine routine);
  void StopRoutine(const Component& owner, RoutineHandle handle);
  void StopRoutinesOf(const Component& owner);
  [[nodiscard]] bool RoutineRunning(const Component& owner, RoutineHandle handle) const;
  [[nodiscard]] std::size_t routineCount() const;

  /// Asks the app loop to stop after this frame.
  void RequestQuit() { quitRequested_ = true; }
  [[nodiscard]] bool quitRequested() const { return quitRequested_; }

  /// Hook called by the engine after each raw phase; tests use it to record the frame order.
  std::function<void(const char* phase)> phaseObserver;

 private:
  friend class GameObject;
  friend class Component;

  struct RoutineEntry {
    std::uint64_t id = 0;
    Ref<Component> owner;
    Routine routine;
    bool running = false;
    bool dead = false;
  };

  GameObject& InstantiateImpl(const GameObject& original, Transform* parent, const Vec3* position,
                              const Quat* rotation);
  void RegisterComponent(Component& c);
  void Unlist(Component& c);
  /// Runs a per-frame hook on the started, active and enabled components of one phase list.
  template <typename Fn>
  void RunPhase(std::size_t phase, Fn&& hook);
  /// Something that decides which components a phase runs may have changed: a component was
  /// listed, unlisted, started, enabled, disabled or marked for destruction, or an object's
  /// active state may have changed.
  void NoteActivity() { ++activityEpoch_; }
  [[nodiscard]] bool RoutineRunning(RoutineHandle handle) const;
  void CompactComponents();
  void WakeComponent(Component& c);  ///< Awake (once) and OnEnable for an active component
  void NoteStartable() { ++startEpoch_; }
  [[nodiscard]] bool Findable(const Component& c) const;
  void RunStartPhase();
  void RunPhysicsPhase();
  void RunRoutines(bool physicsStep);
  void RunEndOfFrame();
  void DestroyNow(GameObject& object);
  void CollectSubtree(GameObject& root, std::vector<GameObject*>& out);
  void UnloadScene();
  void SyncWaitClock();
  void ResumeEntry(RoutineEntry& e);
  void SweepRoutines();
  [[nodiscard]] bool WaitOver(const RoutineEntry& e) const;
  void Observe(const char* phase) {
    if (phaseObserver) phaseObserver(phase);
  }

  Time time_;
  Screen screen_;
  Input input_;
  Random random_;
  LayerTable layers_;
  std::unique_ptr<PreferenceStore> prefs_;
  std::unique_ptr<PublisherSdk> sdk_;
  std::unique_ptr<Haptics> haptics_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
  EngineSystem* game_ = nullptr;  ///< one of systems_
  struct SystemKey {
    const void* type;
    EngineSystem* system;
  };
  std::vector<SystemKey> systemKeys_;

  std::vector<std::unique_ptr<GameObject>> objects_;  ///< every object, in creation order
  std::vector<Component*> components_;                ///< live components in creation order; null once freed
  /// The components whose class overrides FixedUpdate, Update, LateUpdate: creation order, null once freed.
  std::vector<Component*> phaseLists_[3];
  bool listsHaveHoles_ = false;
  /// Bumped by NoteActivity. While it stands, a phase runs the same components as when it last
  /// looked through its whole list, so it runs those without looking again at the idle rest.
  std::uint64_t activityEpoch_ = 1;
  struct PhaseRun {
    std::vector<std::size_t> runs;  ///< indices into the phase list, in order
    std::uint64_t epoch = 0;        ///< activityEpoch_ when `runs` was taken; 0: not taken
  };
  PhaseRun phaseRuns_[3];
  std::vector<Ref<Component>> pendingStart_;
  /// Bumped whenever a component may have become startable (created, woken, enabled): the start
  /// phase looks through the waiting ones only when it moved since the last look.
  std::uint64_t startEpoch_ = 1;
  std::uint64_t startScanned_ = 0;
  std::vector<Ref<GameObject>> pendingDestroy_;
  std::vector<Ref<Component>> pendingComponentDestroy_;
  struct DelayedDestroy {
    double at;
    Ref<GameObject> object;
  };
  std::vector<DelayedDestroy> delayedDestroy_;
  std::uint64_t nextCreationIndex_ = 1;

  std::map<std::string, SceneBuilder> scenes_;
  std::string activeScene_;
  std::string pendingScene_;
  bool hasPendingScene_ = false;
  int buildingScene_ = 0;                    ///< inside a scene builder: waking waits until it returns
  std::vector<Ref<Component>> deferredWake_;

  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  std::uint64_t nextRoutineId_ = 1;
  int routineIterationDepth_ = 0;

  double physicsAccumulator_ = 0.0;
  bool renderEnabled_ = false;
  bool neverDrawn_ = false;
  bool presenting_ = true;
  bool quitRequested_ = false;
  bool auditClones_ = false;
  std::vector<std::string> cloneAuditFindings_;
  Engine* previous_ = nullptr;
};

}  // namespace rk
