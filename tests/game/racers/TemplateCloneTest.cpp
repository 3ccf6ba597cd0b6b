#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../GameFixture.h"

namespace game::test {
namespace {

/// Every reference target and binding subscriber a component lists.
class Targets final : public rk::FieldVisitor {
 public:
  std::vector<rk::ObjectId> ids;

 protected:
  void OnReference(rk::ObjectId& target) override { ids.push_back(target); }
  void OnRoutine(rk::RoutineHandle&) override {}
  void OnBinding(rk::ObjectId& subscriber, const std::weak_ptr<rk::CallbackListCore>&, rk::CallbackId) override {
    ids.push_back(subscriber);
  }
};

struct IdLess {
  bool operator()(const rk::ObjectId& a, const rk::ObjectId& b) const {
    return a.index != b.index ? a.index < b.index : a.generation < b.generation;
  }
};

void CollectTree(rk::GameObject& root, std::vector<rk::GameObject*>& out) {
  out.push_back(&root);
  for (rk::Transform* child : root.transform().children()) CollectTree(child->gameObject(), out);
}

// Every template the game builds (karts, track objects, level pieces, presentation, effects)
// and every object of the race scene (managers, camera, interface) is cloned with the engine's
// audit on: a reference a component copies is found whether or not its description names it.
TEST(TemplateClones, NoReferenceInAnyCloneOfTheGamesTemplatesPointsIntoItsTemplate) {
  GameFixture game;
  game.StartRace();
  rk::Engine& engine = game.engine;
  std::vector<rk::GameObject*> roots;
  int templates = 0;
  for (const auto& o : engine.objects()) {
    if (o->transform().parent()) continue;
    roots.push_back(o.get());
    templates += o->isTemplate() ? 1 : 0;
  }
  ASSERT_GT(templates, 0) << "the race scene builds its level pieces as templates";
  std::set<std::string> names;
  for (rk::GameObject* r : roots) names.insert(r->name);
  for (const char* expected : {"PlayerKart", "OpponentKart", "UserInterfaceController", "RacingUtilityController"})
    EXPECT_TRUE(names.contains(expected)) << expected << " is among the cloned roots";
  engine.AuditClones(true);

  // Clones land under a template holder, so they are remapped but never wake.
  rk::GameObject& holder = engine.CreateTemplate("holder");
  int checked = 0;
  for (rk::GameObject* tmpl : roots) {
    std::vector<rk::GameObject*> source;
    CollectTree(*tmpl, source);
    std::set<rk::ObjectId, IdLess> inTemplate;
    for (rk::GameObject* g : source) {
      inTemplate.insert(g->id());
      for (const auto& c : g->components()) inTemplate.insert(c->id());
    }
    std::vector<rk::GameObject*> clone;
    CollectTree(engine.Instantiate(*tmpl, &holder.transform()), clone);
    for (rk::GameObject* g : clone) {
      for (const auto& c : g->components()) {
        Targets targets;
        c->Visit(targets);
        for (const rk::ObjectId& id : targets.ids) {
          ++checked;
          EXPECT_FALSE(inTemplate.contains(id))
              << tmpl->name << ": " << g->name << "'s " << c->TypeName() << " points into its template";
        }
      }
    }
  }
  EXPECT_GT(checked, 0) << "the templates hold references to check";
  // A copied reference the description leaves out is a fault wherever it points: inside the
  // tree it keeps pointing at the original, and the inspector never sees it.
  for (const std::string& finding : engine.cloneAuditFindings()) ADD_FAILURE() << finding;
}

}  // namespace
}  // namespace game::test
