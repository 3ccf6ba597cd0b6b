/*
 * Runs the game loop: it owns the objects, systems and routines, and moves them through one frame
 * at a time. Frame advances the clock, then starts waiting components, steps physics, updates,
 * resumes routines and renders; RunEndOfFrame closes the frame. Creating or cloning an object puts
 * its components in index-linked lists that the phases walk. Destroying one only queues it, and
 * its slots are nulled until CompactComponents closes the gaps, so hooks may add or destroy while
 * a list is walked. A requested scene change likewise waits until the end of the frame.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Abort.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/sdk/Haptics.h"
#include "engine/sdk/PublisherSdk.h"

namespace rk {

namespace {
// Returned by reference so the constructor, destructor, LoadSceneNow and Frame can all assign it
// through the same slot.
Engine*& CurrentEngine() {
  static Engine* current = nullptr;
  return current;
}

// Entry p must match the phase constants below, since RegisterComponent fills phaseLists_[p] from
// kPhaseHooks[p] and RunPhase is called with those constants.
constexpr Hook kPhaseHooks[3] = {Hook::FixedUpdate, Hook::Update, Hook::LateUpdate};
constexpr std::size_t kFixedPhase = 0, kUpdatePhase = 1, kLatePhase = 2;
// The largest size_t, so the "index < size" tests in Unlist fail for a component that is already
// off the lists.
constexpr std::size_t kUnlisted = static_cast<std::size_t>(-1);

/// Points a clone's references into the cloned tree, starts it with no routines and binds its
/// lists' bindings to the cloned subscribers.
class CloneRemapper final : public FieldVisitor {
 public:
  explicit CloneRemapper(const CloneMap& map) : map_(map) {}

 protected:
  // Only targets inside the copied tree are redirected: a reference to the original's own child
  // becomes the clone's child, while one to an object elsewhere, or to an object that is gone,
  // stays as it was.
  void OnReference(ObjectId& target) override {
    if (Object* o = ObjectRegistry::Lookup(target))
      if (Object* clone = map_.Find(o)) target = clone->id();
  }
  // The copied handle would still name the original's routine, so the clone gets an empty one.
  void OnRoutine(RoutineHandle& handle) override { handle = {}; }
  // The subscriber is remapped before it is looked up, so the binding is tied to the cloned
  // component if that was copied too, and to the same outside component if not.
  void OnBinding(ObjectId& subscriber, const std::weak_ptr<CallbackListCore>& list, CallbackId id) override {
    OnReference(subscriber);
    // Bind only takes components, so a binding's subscriber is one.
    if (Object* o = ObjectRegistry::Lookup(subscriber)) detail::EndWithSubscriber(*static_cast<Component*>(o), list, id);
  }

 private:
  const CloneMap& map_;
};

/// Where the references and bindings a component's description names live.
class DescribedReferences final : public FieldVisitor {
 public:
  // Addresses of the id fields, not their values: the clone audit asks whether one particular
  // field was visited, and two fields may hold the same id.
  std::vector<const ObjectId*> ids;

 protected:
  void OnReference(ObjectId& target) override { ids.push_back(&target); }
  void OnBinding(ObjectId& subscriber, const std::weak_ptr<CallbackListCore>&, CallbackId) override {
    ids.push_back(&subscriber);
  }
};
}  // namespace

// Engines nest like a stack: each remembers the one that was current and its destructor puts that
// back, so they must be destroyed newest first.
Engine::Engine() : haptics_(std::make_unique<Haptics>()) {
  previous_ = CurrentEngine();
  CurrentEngine() = this;
  SyncWaitClock();
}

// Clearing keepAcrossLoads_ makes UnloadScene take the kept roots as well. Systems go last and
// newest first, so one can still use those added before it.
Engine::~Engine() {
  // Tear the scene down with the usual hooks while the services still exist.
  for (auto& o : objects_) o->keepAcrossLoads_ = false;
  UnloadScene();
  routines_.clear();
  while (!systems_.empty()) {  // newest first; the key goes with its system
    systems_.pop_back();
    systemKeys_.pop_back();
  }
  CurrentEngine() = previous_;
}

Engine& Engine::Get() { return DerefOrAbort(CurrentEngine(), "no engine exists"); }

bool Engine::Exists() { return CurrentEngine() != nullptr; }

PreferenceStore& Engine::prefs() {
  if (!prefs_) prefs_ = std::make_unique<PreferenceStore>();  // in memory until the app sets a file
  return *prefs_;
}
void Engine::SetPrefs(std::unique_ptr<PreferenceStore> prefs) { prefs_ = std::move(prefs); }

// Created on first use if SetSdk has not supplied one. Frame ticks sdk_ only when it exists, so a
// game that never asks for it never creates it.
PublisherSdk& Engine::sdk() {
  if (!sdk_) sdk_ = std::make_unique<LocalPublisherSdk>(*this, LocalPublisherSdk::Options{});
  return *sdk_;
}
void Engine::SetSdk(std::unique_ptr<PublisherSdk> sdk) { sdk_ = std::move(sdk); }

Haptics& Engine::haptics() { return *haptics_; }

// ---------------------------------------------------------------------------------------------
// Objects

GameObject& Engine::CreateObject(std::string name, Transform* parent) {
  auto obj = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& ref = *obj;
  ref.creationIndex_ = nextCreationIndex_++;
  objects_.push_back(std::move(obj));
  // A child takes its parent's template flag, so anything built under a template stays out of Find
  // and FindWithTag like the template itself.
  if (parent) {
    ref.isTemplate_ = parent->gameObject().isTemplate_;
    ref.transform_.parent_ = parent;
    parent->children_.push_back(&ref.transform_);
  }
  return ref;
}

GameObject& Engine::CreateTemplate(std::string name, Transform* parent) {
  GameObject& go = CreateObject(std::move(name), parent);
  go.isTemplate_ = true;
  return go;
}

GameObject& Engine::Instantiate(const GameObject& original, Transform* parent) {
  return InstantiateImpl(original, parent, nullptr, nullptr);
}

GameObject& Engine::Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                                Transform* parent) {
  return InstantiateImpl(original, parent, &position, &rotation);
}

// Works in passes over the whole tree: copy objects, copy components, remap references, restore
// active flags, register, then wake. Each pass relies on the one before being complete for every
// object; remapping, for example, may meet a reference to a component copied later than the one
// holding it.
GameObject& Engine::InstantiateImpl(const GameObject& original, Transform* parent, const Vec3* position,
                                    const Quat* rotation) {
  const bool intoTemplate = parent && parent->gameObject().isTemplate_;
  CloneMap map;
  std::vector<const GameObject*> sources;
  std::vector<GameObject*> made;
  // Copy the tree depth first, every copy inactive, so no hook sees a half-made clone.
  std::function<void(const GameObject&, Transform*)> copy = [&](const GameObject& src, Transform* into) {
    GameObject& dst = CreateObject(src.name, nullptr);
    dst.tag = src.tag;
    dst.SetLayer(src.layer());
    dst.activeSelf_ = false;
    // The flag comes from the destination, not the source: cloning a template into the live scene
    // gives a live object, and cloning anything under a template gives a template.
    dst.isTemplate_ = intoTemplate;
    if (into) {
      dst.transform_.parent_ = into;
      into->children_.push_back(&dst.transform_);
    }
    dst.transform_.localPosition_ = src.transform_.localPosition_;
    dst.transform_.localRotation_ = src.transform_.localRotation_;
    dst.transform_.localScale_ = src.transform_.localScale_;
    map.Add(&src, &dst);
    // sources[i] and made[i] stay a pair, with parents before their children; the later passes
    // depend on both.
    sources.push_back(&src);
    made.push_back(&dst);
    for (const Transform* child : src.transform_.children_) copy(child->gameObject(), &dst.transform_);
  };
  copy(original, parent);
  GameObject& root = *made.front();
  if (position) root.transform_.SetPosition(*position);
  if (rotation) root.transform_.SetRotation(*rotation);

  // With the audit on, where each copied component keeps the references it copied.
  std::vector<std::pair<Component*, detail::CopiedReferences>> copied;
  for (std::size_t i = 0; i < made.size(); ++i) {
    for (const auto& c : sources[i]->components_) {
      // This pointer goes into a vector that may move its elements on the next emplace_back, so it
      // is used for this one CloneComponent call and cleared straight after.
      if (auditClones_) detail::copiedReferences = &copied.emplace_back().second;
      auto clone = c->CloneComponent();
      detail::copiedReferences = nullptr;
      if (auditClones_) copied.back().first = clone.get();
      map.Add(c.get(), clone.get());
      clone->owner_ = made[i];
      // These flags came over with the copy. Left set, they would make WakeComponent and
      // RunStartPhase treat the clone as already awake and started, and skip its hooks.
      clone->awoken_ = clone->started_ = clone->enabledCalled_ = clone->pendingDestroy_ = false;
      made[i]->components_.push_back(std::move(clone));
    }
  }
  CloneRemapper remap(map);
  for (GameObject* g : made)
    for (auto& c : g->components_) c->Visit(remap);
  // A reference field that was copied but that Visit does not report was not remapped either, so
  // it still holds the original's target. Each such field adds one finding, worded by whether the
  // target is inside the copied tree, outside it or gone.
  for (const auto& [component, refs] : copied) {
    DescribedReferences described;
    component->Visit(described);
    for (const ObjectId* id : refs.ids) {
      if (std::find(described.ids.begin(), described.ids.end(), id) != described.ids.end()) continue;
      Object* target = ObjectRegistry::Lookup(*id);
      std::string what = target ? target->DisplayName() : "an object that is gone";
      if (target && !map.Find(target)) what += " (outside the copied tree)";
      cloneAuditFindings_.push_back(std::string(component->TypeName()) + " on '" + component->gameObject().name +
                                    "' (a clone of '" + original.name + "') copied a reference to " + what +
                                    (target && map.Find(target) ? " in the original" : "") +
                                    " that its description leaves out");
    }
  }
  for (std::size_t i = 0; i < made.size(); ++i) {
    made[i]->activeSelf_ = sources[i]->activeSelf_;
    made[i]->InvalidateActiveCache();
  }
  // Components of a template are neither registered nor woken, so no phase ever reaches them.
  if (intoTemplate) return root;
  for (GameObject* g : made)
    for (auto& c : g->components_) RegisterComponent(*c);
  // Wake parent first, object by object, as live objects do.
  for (GameObject* g : made) {
    if (!g->activeInHierarchy()) continue;
    // Counted by index because Awake or OnEnable may add a component to this object, which would
    // invalidate a range loop.
    for (std::size_t k = 0; k < g->components_.size(); ++k) WakeComponent(*g->components_[k]);
  }
  return root;
}

// Marks and queues; hooks and freeing wait for RunEndOfFrame. A delay counts game time, so at time
// 10 a delay of 2 falls due in the first frame whose time is at least 12, and a time scale of 0
// holds it off. Until the frame ends, the components of a marked object still run their phase
// hooks, although Find no longer returns it.
void Engine::Destroy(GameObject& object, float delaySeconds) {
  if (delaySeconds > 0.0f) {
    delayedDestroy_.push_back({time_.time + delaySeconds, Ref<GameObject>(object)});
    return;
  }
  // A second call must not queue the object twice.
  if (object.destroying_) return;
  object.destroying_ = true;
  pendingDestroy_.emplace_back(object);
}

// Unlike a component of a destroyed object, this one gets no further phase hooks, because RunPhase
// tests pendingDestroy_. NoteActivity is needed as RunPhase may hold a remembered list that still
// includes it.
void Engine::Destroy(Component& component) {
  if (component.pendingDestroy_) return;
  component.pendingDestroy_ = true;
  NoteActivity();
  pendingComponentDestroy_.emplace_back(component);
}

// The flag goes on the root because UnloadScene looks only at roots; a kept child therefore keeps
// its whole tree.
void Engine::KeepAcrossLoads(GameObject& object) { object.transform().root().gameObject().keepAcrossLoads_ = true; }

// A linear scan in creation order, so the oldest match wins. Templates, inactive objects and those
// marked for destruction are passed over.
GameObject* Engine::FindWithTag(std::string_view tag) const {
  for (const auto& o : objects_)
    if (!o->isTemplate_ && !o->destroying_ && o->tag == tag && o->activeInHierarchy()) return o.get();
  return nullptr;
}

GameObject* Engine::Find(std::string_view name) const {
  for (const auto& o : objects_)
    if (!o->isTemplate_ && !o->destroying_ && o->name == name && o->activeInHierarchy()) return o.get();
  return nullptr;
}

bool Engine::Findable(const Component& c) const {
  return !c.pendingDestroy_ && c.owner_ && !c.owner_->isTemplate_ && !c.owner_->destroying_ &&
         c.isActiveAndEnabled();
}

// The component stores its own position in each list so Unlist can clear it without a search. It
// joins only the phase lists its Hooks() names: one with just Update is never visited in the fixed
// or late phase.
void Engine::RegisterComponent(Component& c) {
  c.listIndex_ = components_.size();
  components_.push_back(&c);
  const Hook hooks = c.Hooks();
  for (std::size_t p = 0; p < 3; ++p) {
    if (!Has(hooks, kPhaseHooks[p])) continue;
    c.phaseIndex_[p] = phaseLists_[p].size();
    phaseLists_[p].push_back(&c);
  }
  pendingStart_.emplace_back(c);
  NoteStartable();
  NoteActivity();
}

// Slots are nulled, not erased, because RunPhase may be walking the list by index. Each slot is
// checked to hold this component first, so unlisting one that was never registered, such as a
// template's, clears nobody else's slot.
void Engine::Unlist(Component& c) {
  if (c.listIndex_ < components_.size() && components_[c.listIndex_] == &c) components_[c.listIndex_] = nullptr;
  c.listIndex_ = kUnlisted;
  for (std::size_t p = 0; p < 3; ++p) {
    auto& list = phaseLists_[p];
    if (c.phaseIndex_[p] < list.size() && list[c.phaseIndex_[p]] == &c) list[c.phaseIndex_[p]] = nullptr;
    c.phaseIndex_[p] = kUnlisted;
  }
  listsHaveHoles_ = true;
  NoteActivity();
}

// Closes the gaps and renumbers: [A, null, B] becomes [A, B] and B's index goes from 2 to 1. Order
// is kept, so components go on running in the order they were registered. Must not run while a
// phase loop is under way, as the indices shift.
void Engine::CompactComponents() {
  if (!listsHaveHoles_) return;
  listsHaveHoles_ = false;
  NoteActivity();
  std::erase(components_, nullptr);
  for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->listIndex_ = i;
  for (std::size_t p = 0; p < 3; ++p) {
    auto& list = phaseLists_[p];
    std::erase(list, nullptr);
    for (std::size_t i = 0; i < list.size(); ++i) list[i]->phaseIndex_[p] = i;
  }
}

// Remembers which indices ran, so a frame in which nothing changed skips the tests on every
// component. With runs {0, 2, 5}, a hook at 2 that changes something makes the loop go on from
// index 3 with the full tests, and index 5 is judged afresh. Setting the epoch to 0 then forces a
// whole look next time.
template <typename Fn>
void Engine::RunPhase(std::size_t phase, Fn&& hook) {
  // An index loop: a hook may add components (appended, they start next frame) or destroy some
  // (nulled in place until the end of the frame).
  std::vector<Component*>& list = phaseLists_[phase];
  PhaseRun& known = phaseRuns_[phase];
  std::size_t from = 0;
  if (known.epoch == activityEpoch_) {
    // Nothing changed since the last whole look: the same components run, until a hook changes
    // something; then the rest of the list is looked through as usual.
    for (const std::size_t i : known.runs) {
      hook(*list[i]);
      if (known.epoch != activityEpoch_) {
        from = i + 1;
        break;
      }
    }
    if (known.epoch == activityEpoch_) return;
    known.epoch = 0;
  }
  const std::uint64_t before = activityEpoch_;
  // A pass that began part way has not seen the earlier entries, so it must not replace the
  // remembered runs.
  const bool whole = from == 0;
  if (whole) known.runs.clear();
  for (std::size_t i = from; i < list.size(); ++i) {
    Component* c = list[i];
    if (!c || !c->started_ || c->pendingDestroy_ || !c->enabled_ || !c->owner_ || !c->owner_->activeInHierarchy()) continue;
    if (whole && before == activityEpoch_) known.runs.push_back(i);
    hook(*c);
  }
  // Kept only if no hook changed anything during the look; otherwise components tested early on
  // might give another answer now.
  if (whole && before == activityEpoch_) known.epoch = before;
}

// May be called repeatedly: each flag is set before its hook, so a nested call cannot run the hook
// twice. Awake runs even on a disabled component, while OnEnable also needs it enabled on an
// active object. Since enabled_ is read after Awake, a component can disable itself there and get
// no OnEnable.
void Engine::WakeComponent(Component& c) {
  if (c.pendingDestroy_) return;
  NoteStartable();
  if (buildingScene_ > 0 && !c.awoken_) {
    deferredWake_.emplace_back(c);
    return;
  }
  if (!c.awoken_) {
    c.awoken_ = true;
    c.Awake();
  }
  if (c.enabled_ && !c.enabledCalled_ && c.owner_->activeInHierarchy()) {
    c.enabledCalled_ = true;
    c.OnEnable();
  }
}

// ---------------------------------------------------------------------------------------------
// Scenes

void Engine::RegisterScene(std::string name, SceneBuilder builder) { scenes_[std::move(name)] = std::move(builder); }

// Only records the request, which RunEndOfFrame carries out; if several are made in one frame, the
// last one wins.
void Engine::LoadScene(const std::string& name) {
  pendingScene_ = name;
  hasPendingScene_ = true;
}

// An unknown name is reported and the current scene stays loaded. The lookup comes before
// UnloadScene for that reason.
void Engine::LoadSceneNow(const std::string& name) {
  auto it = scenes_.find(name);
  if (it == scenes_.end()) {
    std::fprintf(stderr, "ramkart: no scene named \"%s\"\n", name.c_str());
    return;
  }
  CurrentEngine() = this;  // the scene's objects are this engine's, whichever ran a frame last
  UnloadScene();
  activeScene_ = name;
  SceneBuilder builder = it->second;  // the builder may register scenes
  // Every object of the scene exists before the first of them wakes, and they wake in creation order.
  ++buildingScene_;
  builder(*this);
  --buildingScene_;
  // Builds can nest, so only the outermost one wakes the deferred components. The list is moved
  // out first, leaving an empty one for any scene that a wake hook builds.
  if (buildingScene_ == 0) {
    auto deferred = std::move(deferredWake_);
    deferredWake_.clear();
    for (auto& ref : deferred)
      if (Component* c = ref.Get(); c && c->owner_->activeInHierarchy()) WakeComponent(*c);
  }
}

void Engine::UnloadScene() {
  // Roots are gathered first because DestroyNow erases from objects_, which would break a loop
  // over it.
  std::vector<GameObject*> roots;
  for (auto& o : objects_)
    if (!o->transform_.parent_ && !o->keepAcrossLoads_) roots.push_back(o.get());
  for (GameObject* r : roots) DestroyNow(*r);
  pendingDestroy_.clear();
  pendingComponentDestroy_.clear();
  delayedDestroy_.clear();
  CompactComponents();
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->SceneUnloaded();  // a hook may add a service
}

// ---------------------------------------------------------------------------------------------
// Destruction

void Engine::CollectSubtree(GameObject& root, std::vector<GameObject*>& out) {
  // Parent before children, the order in which DestroyNow runs its hooks.
  out.push_back(&root);
  for (Transform* c : root.transform_.children_) CollectSubtree(c->gameObject(), out);
}

// Takes down a whole tree at once. Every OnDisable in it runs before the first OnDestroy, and no
// component is freed until all hooks are done, so a hook can still reach the rest of the tree. All
// objects are marked destroying_ first, which makes StartRoutine refuse new routines on them.
void Engine::DestroyNow(GameObject& object) {
  std::vector<GameObject*> doomed;
  CollectSubtree(object, doomed);
  for (GameObject* g : doomed) g->destroying_ = true;
  // Disable and destroy hooks, children after their parent, as the tree is taken down.
  for (GameObject* g : doomed) {
    for (std::size_t i = 0; i < g->components_.size(); ++i) {
      Component& c = *g->components_[i];
      if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.OnDisable();
      }
    }
  }
  for (GameObject* g : doomed) {
    for (std::size_t i = 0; i < g->components_.size(); ++i) {
      Component& c = *g->components_[i];
      StopRoutinesOf(c);
      if (c.awoken_) c.OnDestroy();
    }
  }
  // Left until after the hooks, so they still see the object under its parent.
  object.transform_.DetachFromParent();
  object.InvalidateActiveCache();
  for (GameObject* g : doomed) {
    for (auto& c : g->components_) {
      StopRoutinesOf(*c);
      Unlist(*c);
    }
    g->components_.clear();
    g->transform_.children_.clear();
    g->transform_.parent_ = nullptr;
    // Marking first lets one pass over objects_ remove the whole tree.
    g->freed_ = true;
  }
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->freed_; });
}

void Engine::RunEndOfFrame() {
  // Destroy hooks may destroy more: repeat until nothing is pending.
  const bool destroying = !pendingDestroy_.empty() || !pendingComponentDestroy_.empty();
  while (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()) {
    // The queue is moved out, so whatever the hooks destroy lands in a fresh one and is handled in
    // the next round.
    auto comps = std::move(pendingComponentDestroy_);
    pendingComponentDestroy_.clear();
    for (auto& ref : comps) {
      Component* c = ref.Get();
      // Already gone, for example with its object in an earlier round.
      if (!c) continue;
      GameObject& owner = *c->owner_;
      if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
      }
      StopRoutinesOf(*c);
      if (c->awoken_) c->OnDestroy();
      // Must come before the erase below, which frees the component; otherwise the lists would
      // keep a dangling pointer.
      Unlist(*c);
      std::erase_if(owner.components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    }
    auto objs = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (auto& ref : objs)
      if (GameObject* g = ref.Get()) DestroyNow(*g);
  }
  CompactComponents();
  // The components waiting to start (those of inactive objects: thousands) are only looked
  // through when some were destroyed; the start phase steps over any destroyed otherwise.
  if (destroying) std::erase_if(pendingStart_, [](const Ref<Component>& r) { return !r; });
  SweepRoutines();
  // The flag is cleared and the name copied before loading, so a LoadScene call made while the new
  // scene is built is kept for the next end of frame and cannot overwrite the name in use.
  if (hasPendingScene_) {
    hasPendingScene_ = false;
    const std::string name = pendingScene_;
    LoadSceneNow(name);
  }
}

void Engine::FlushEndOfFrame() { RunEndOfFrame(); }

// ---------------------------------------------------------------------------------------------
// The frame

void Engine::SyncWaitClock() {
  // Waits take their starting point from this shared clock, so it is refreshed before routines are
  // resumed.
  auto& c = detail::CurrentWaitClock();
  c.gameTime = time_.time;
  c.realTime = time_.unscaledTime;
  c.frame = time_.frameCount;
  c.physicsSteps = time_.physicsStepCount;
}

void Engine::Frame(float realSeconds) {
  CurrentEngine() = this;
  // Negative time counts as 0 and a long frame is cut. With a cap of 0.1 and a time scale of 0.5,
  // a 0.4 s frame advances unscaledTime by 0.1 and time by 0.05.
  time_.unscaledDeltaTime = std::clamp(realSeconds, 0.0f, time_.maximumDeltaTime);
  time_.deltaTime = time_.unscaledDeltaTime * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.unscaledTime += time_.unscaledDeltaTime;
  ++time_.frameCount;
  SyncWaitClock();

  input_.BeginFrame(time_.frameCount, time_.unscaledDeltaTime,
                    Vec2(static_cast<float>(screen_.width), static_cast<float>(screen_.height)));
  Observe("input");

  RunStartPhase();
  Observe("start");

  RunPhysicsPhase();
  Observe("physics");

  RunPhase(kUpdatePhase, [](Component& c) { c.Update(); });
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->FrameUpdate();  // a hook may add a service
  if (sdk_) sdk_->Tick();
  Observe("update");

  // Delayed destroys fall due with the routines.
  for (auto& d : delayedDestroy_)
    if (time_.time >= d.at)
      if (GameObject* g = d.object.Get()) Destroy(*g);
  // Uses the same test as the loop above, so each due entry is dropped once queued; entries whose
  // object has gone are dropped early. The queued objects are taken down by RunEndOfFrame in this
  // same frame.
  std::erase_if(delayedDestroy_, [this](const DelayedDestroy& d) { return time_.time >= d.at || !d.object; });
  RunRoutines(false);
  Observe("routines");

  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->Tweens();  // a hook may add a service
  Observe("tweens");

  RunPhase(kLatePhase, [](Component& c) { c.LateUpdate(); });
  Observe("after-frame");

  if (renderEnabled_) {
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->Render();  // a hook may add a service
    Observe("render");
  }

  RunEndOfFrame();
  Observe("end");
}

void Engine::RunStartPhase() {
  // The waiting components (those of inactive objects, mostly) can only have become startable
  // through a creation, a wake or an enable since the last look.
  if (startScanned_ == startEpoch_) return;
  // Components created by a start step start in the same phase.
  bool progressed = true;
  while (progressed && !pendingStart_.empty()) {
    progressed = false;
    // Start may create components, which add to pendingStart_, so the batch is moved out before it
    // is walked.
    auto batch = std::move(pendingStart_);
    pendingStart_.clear();
    std::vector<Ref<Component>> waiting;
    for (auto& ref : batch) {
      Component* c = ref.Get();
      if (!c || c->started_ || c->pendingDestroy_) continue;
      // Not dropped: the component stays queued until it is awake, enabled and on an active
      // object, however many frames that takes.
      if (!c->isActiveAndEnabled() || !c->awoken_) {
        waiting.push_back(ref);
        continue;
      }
      c->started_ = true;
      NoteActivity();
      c->Start();
      progressed = true;
    }
    // Older waiting components go ahead of those just created, which keeps the starting order.
    waiting.insert(waiting.end(), pendingStart_.begin(), pendingStart_.end());
    pendingStart_ = std::move(waiting);
    // Only loop again if something new (not merely still waiting) arrived.
    if (progressed) {
      progressed = std::any_of(pendingStart_.begin(), pendingStart_.end(), [](const Ref<Component>& r) {
        const Component* c = r.Get();
        return c && !c->started_ && c->awoken_ && c->isActiveAndEnabled();
      });
    }
  }
  startScanned_ = startEpoch_;
}

// Spends accumulated game time in fixed steps and carries the rest over: with a step of 0.02, a
// 0.05 frame runs two steps and leaves 0.01. The limit follows from the frame cap: 0.1 at time
// scale 1 with a step of 0.03 gives ceil(3.33) + 1 = 5 steps.
void Engine::RunPhysicsPhase() {
  physicsAccumulator_ += time_.deltaTime;
  const float frameDelta = time_.deltaTime;
  const float step = time_.fixedDeltaTime;
  if (step <= 0.0f) return;
  // Never run more steps than the capped frame time allows, so a slow frame cannot spiral.
  const int maxSteps = std::max(1, static_cast<int>(std::ceil(time_.maximumDeltaTime * std::max(time_.timeScale, 0.0f) / step)) + 1);
  int steps = 0;
  // The small tolerance keeps rounding from putting off a step that is due by a whole frame.
  while (physicsAccumulator_ + 1e-9 >= step && steps < maxSteps) {
    physicsAccumulator_ -= step;
    ++steps;
    time_.inPhysicsStep = true;
    // Hooks and routines in a step see the step length as deltaTime; the frame's own value is put
    // back afterwards for Update.
    time_.deltaTime = step;
    RunPhase(kFixedPhase, [](Component& c) { c.FixedUpdate(); });
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->PhysicsStep(step);  // a hook may add a service
    // Counted before the routines run, because a PhysicsStep wait ends only once the count has
    // passed the one it began at.
    ++time_.physicsStepCount;
    SyncWaitClock();
    RunRoutines(true);
    time_.inPhysicsStep = false;
    time_.deltaTime = frameDelta;
  }
  // Still behind after the most steps allowed: the backlog is dropped rather than carried into
  // later frames.
  if (steps == maxSteps && physicsAccumulator_ > step) physicsAccumulator_ = 0.0;
}

// ---------------------------------------------------------------------------------------------
// Routines

RoutineHandle Engine::StartRoutine(Component& owner, Routine routine) {
  // An empty handle means nothing was started; StopRoutine ignores such a handle.
  if (!routine.Valid() || !owner.owner_ || !owner.owner_->activeInHierarchy() || owner.pendingDestroy_ ||
      owner.owner_->destroying_)
    return {};
  auto entry = std::make_unique<RoutineEntry>();
  entry->id = nextRoutineId_++;
  entry->owner = Ref<Component>(owner);
  entry->routine = std::move(routine);
  RoutineEntry& e = *entry;
  routines_.push_back(std::move(entry));
  // Taken before the routine runs, since one that finishes at once may be swept and freed inside
  // ResumeEntry. The code up to the first wait runs within this call.
  const RoutineHandle handle{e.id};
  SyncWaitClock();
  ResumeEntry(e);
  return handle;
}

// The running flag protects a routine that stops itself or destroys its owner: those calls only
// mark it dead, and it is reset here once Resume has returned.
void Engine::ResumeEntry(RoutineEntry& e) {
  e.running = true;
  e.routine.Resume();
  e.running = false;
  if (e.routine.Done()) e.dead = true;
  if (e.dead) {
    e.routine.Reset();
    SweepRoutines();
  }
}

// A handle stops a routine only through the component that owns it; any other owner is ignored.
void Engine::StopRoutine(const Component& owner, RoutineHandle handle) {
  if (!handle) return;
  for (auto& e : routines_) {
    if (e->id == handle.id && !e->dead && e->owner.Get() == &owner) {
      e->dead = true;
      if (!e->running) e->routine.Reset();
    }
  }
  SweepRoutines();
}

void Engine::StopRoutinesOf(const Component& owner) {
  for (auto& e : routines_) {
    if (!e->dead && e->owner.Get() == &owner) {
      e->dead = true;
      if (!e->running) e->routine.Reset();
    }
  }
  SweepRoutines();
}

// Ids come from a counter, so one not found belongs to a routine that has been swept, or was never
// started, and counts as not running.
bool Engine::RoutineRunning(RoutineHandle handle) const {
  for (const auto& e : routines_)
    if (e->id == handle.id) return !e->dead;
  return false;
}

bool Engine::RoutineRunning(const Component& owner, RoutineHandle handle) const {
  for (const auto& e : routines_)
    if (e->id == handle.id) return !e->dead && e->owner.Get() == &owner;
  return false;
}

std::size_t Engine::routineCount() const {
  return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(), [](const auto& e) { return !e->dead; }));
}

// While RunRoutines walks the list by index, erasing would shift entries under it, so dead ones
// wait for the sweep at its end.
void Engine::SweepRoutines() {
  if (routineIterationDepth_ > 0) return;
  std::erase_if(routines_, [](const std::unique_ptr<RoutineEntry>& e) { return e->dead && !e->running; });
}

// Time, frame and predicate waits last at least until the next frame, even if their condition
// already holds; a missing predicate counts as true.
bool Engine::WaitOver(const RoutineEntry& e) const {
  const WaitState& w = const_cast<RoutineEntry&>(e).routine.wait();
  const bool laterFrame = time_.frameCount > w.sinceFrame;
  switch (w.kind) {
    case WaitKind::None: return laterFrame;
    case WaitKind::NextFrame: return laterFrame;
    case WaitKind::GameSeconds: return laterFrame && time_.time + 1e-9 >= w.until;
    case WaitKind::RealSeconds: return laterFrame && time_.unscaledTime + 1e-9 >= w.until;
    case WaitKind::Until: return laterFrame && (!w.predicate || w.predicate());
    // Has no later-frame test, so a waiter placed after the other routine in the list resumes in
    // the same pass in which that one ends.
    case WaitKind::Routine: return !RoutineRunning(w.other);
    case WaitKind::PhysicsStep: return false;  // handled in the physics phase
  }
  return false;
}

void Engine::RunRoutines(bool physicsStep) {
  ++routineIterationDepth_;
  // Routines started during the pass are left out, as StartRoutine has already run them up to
  // their first wait.
  const std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count && i < routines_.size(); ++i) {
    RoutineEntry* e = routines_[i].get();
    if (e->dead || e->running) continue;
    Component* owner = e->owner.Get();
    // Deactivating the object ends its routines for good rather than pausing them. Whether the
    // component itself is enabled is not tested here.
    if (!owner || owner->pendingDestroy_ || !owner->owner_ || !owner->owner_->activeInHierarchy()) {
      e->dead = true;
      e->routine.Reset();
      continue;
    }
    const WaitState& w = e->routine.wait();
    bool ready;
    if (physicsStep) {
      ready = w.kind == WaitKind::PhysicsStep && time_.physicsStepCount > w.sincePhysicsStep;
    } else {
      ready = w.kind != WaitKind::PhysicsStep && WaitOver(*e);
    }
    if (!ready) continue;
    SyncWaitClock();
    e->running = true;
    e->routine.Resume();
    e->running = false;
    if (e->routine.Done()) e->dead = true;
    // Also covers a routine that was stopped while it ran, which StopRoutine could only mark.
    if (e->dead) e->routine.Reset();
  }
  --routineIterationDepth_;
  SweepRoutines();
}

}  // namespace rk
