/*
 * Draws the live inspector with Dear ImGui, which is given its windows again each frame. Draw
 * stores the frame's time, polls the tuning files, settles which object is selected and then
 * builds four windows. The scene tree writes the selection and the component window reads it.
 * Field editors get pointers into the running components, so an edit takes effect at once, while
 * the tuning files reach the game through the watcher and its apply functions.
 */
#include "game/dev/DevPanel.h"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>
#include <type_traits>

#include "engine/core/Engine.h"
#include "engine/core/FieldList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/race/CartManager.h"
#include "game/dev/LiveTuning.h"
#include "game/racers/control/PlayerCartController.h"
#include "game/core/GameContext.h"

namespace game::dev {

namespace {
/// A pixel of drag changes a value by this share of it (of 1 for values below 1).
constexpr float kDragShare = 0.01f;
// No position or size is saved between runs, so each run starts with the layout given in this
// code.
constexpr ImGuiWindowFlags kPanel = ImGuiWindowFlags_NoSavedSettings;

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/// Opens a panel window, placed and sized where it first shows; End follows either way.
bool BeginPanel(const char* title, ImVec2 position, ImVec2 size) {
  ImGui::SetNextWindowPos(position, ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(size, ImGuiCond_FirstUseEver);
  return ImGui::Begin(title, nullptr, kPanel);
}

/// What a reference points at: a game object's name, or a component's type on its object's.
std::string TargetOf(rk::ObjectId id) {
  const rk::Object* target = rk::ObjectRegistry::Lookup(id);
  return target ? target->DisplayName() : "none";
}

/// One described field as an editor of its live value (a reference by what it points at).
void ShowField(const rk::DescribedField& f) {
  // Equal limits of 0 and 0 tell ImGui's drag widgets that the value has no bounds.
  const float lo = f.range.bounded() ? f.range.min : 0.0f;
  const float hi = f.range.bounded() ? f.range.max : 0.0f;
  const ImGuiSliderFlags clamp = f.range.bounded() ? ImGuiSliderFlags_AlwaysClamp : ImGuiSliderFlags_None;
  // The variant holds a pointer to the live member, so the widgets write straight into the
  // component.
  std::visit(
      [&](auto* value) {
        using T = std::remove_pointer_t<decltype(value)>;
        if constexpr (std::is_same_v<T, float>) {
          // The step grows with the value: 250 moves 2.5 a pixel, while 0.2 counts as 1 and moves
          // 0.01.
          const float speed = std::max(std::abs(*value), 1.0f) * kDragShare;
          ImGui::DragFloat(f.name.c_str(), value, speed, lo, hi, "%.3f", clamp);
        } else if constexpr (std::is_same_v<T, int>) {
          const float speed = std::max(static_cast<float>(std::abs(*value)), 1.0f) * kDragShare;
          // At least 0.05 a pixel, or small numbers would hardly move: 3 gives 0.03 and is raised
          // to 0.05, a whole step every 20 pixels.
          ImGui::DragInt(f.name.c_str(), value, std::max(speed, 0.05f), static_cast<int>(lo), static_cast<int>(hi), "%d",
                         clamp);
        } else if constexpr (std::is_same_v<T, bool>) {
          ImGui::Checkbox(f.name.c_str(), value);
        } else if constexpr (std::is_same_v<T, rk::Vec2>) {
          ImGui::DragFloat2(f.name.c_str(), &value->x, kDragShare, lo, hi);
        } else if constexpr (std::is_same_v<T, rk::Vec3>) {
          ImGui::DragFloat3(f.name.c_str(), &value->x, kDragShare, lo, hi);
        } else if constexpr (std::is_same_v<T, rk::Vec4>) {
          ImGui::ColorEdit4(f.name.c_str(), &value->x);
        } else if constexpr (std::is_same_v<T, rk::Curve>) {
          ImGui::TextDisabled("%s: curve of %zu keys", f.name.c_str(), value->keys().size());
        } else if constexpr (std::is_same_v<T, std::string>) {
          ImGui::Text("%s: %s", f.name.c_str(), value->c_str());
        } else if constexpr (std::is_same_v<T, rk::ObjectId>) {
          ImGui::Text("%s -> %s", f.name.c_str(), TargetOf(*value).c_str());
        } else {
          ImGui::TextDisabled("%s: list of %zu", f.name.c_str(), value->size());
        }
      },
      f.value);
}
}  // namespace

// The apply functions keep a reference to the game context, so it must outlive this panel.
DevPanel::DevPanel(rk::Engine& engine, const std::filesystem::path& assetDir) : engine_(engine) {
  tuning_.Watch(assetDir / "camera.json", ApplyCameraTuning(GameContext::Of(engine_)));
  tuning_.Watch(assetDir / "racers.json", ApplyRacerTuning(GameContext::Of(engine_)));
}

void DevPanel::Draw() {
  frameMs_[frameNext_] = engine_.time().unscaledDeltaTime * 1000.0f;
  // A ring: after slot 239 the next sample overwrites slot 0, so frameNext_ marks the oldest slot.
  frameNext_ = (frameNext_ + 1) % frameMs_.size();
  // Before the windows, so a file read now shows its new status this frame.
  tuning_.Poll(Seconds());

  // Until someone picks another, the player's kart is the one shown: it is what gets tuned.
  if (!pickedPlayer_ || !selected_) {
    // Also taken when the selected object is gone, so a new race's kart replaces the old one.
    // Without a roster or a player yet, the next frame tries again.
    if (CartManager* roster = GameContext::Of(engine_).cartManager.Get())
      if (PlayerCartController* player = roster->playerCart.Get()) {
        selected_ = &player->gameObject();
        pickedPlayer_ = true;
      }
  }

  ImGui::SetNextWindowBgAlpha(0.85f);
  SceneTree();
  ImGui::SetNextWindowBgAlpha(0.85f);
  Components();
  ImGui::SetNextWindowBgAlpha(0.85f);
  FrameTimes();
  ImGui::SetNextWindowBgAlpha(0.85f);
  TuningFiles();
}

void DevPanel::SceneTree() {
  if (BeginPanel("Scene", ImVec2(0, 0), ImVec2(330, 380))) {
    ImGui::Text("%s: %zu objects", engine_.activeScene().c_str(), engine_.objectCount());
    // Only roots start here; ObjectNode reaches the children. Templates and objects being
    // destroyed are left out at this level.
    for (const auto& object : engine_.objects())
      if (!object->isTemplate() && !object->isDestroying() && !object->transform().parent()) ObjectNode(*object);
  }
  ImGui::End();
}

void DevPanel::ObjectNode(rk::GameObject& object) {
  // Every row uses the same two labels, so the object's address keeps their ids apart.
  ImGui::PushID(&object);
  bool active = object.activeSelf();
  if (ImGui::Checkbox("##active", &active)) object.SetActive(active);
  ImGui::SameLine();
  const auto& children = object.transform().children();
  ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
  if (children.empty()) flags |= ImGuiTreeNodeFlags_Leaf;
  if (selected_.Get() == &object) flags |= ImGuiTreeNodeFlags_Selected;
  // Must match the pop below: the checkbox has already changed the state, so both tests see the
  // same value.
  if (!object.activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  const bool open = ImGui::TreeNodeEx("##node", flags, "%s", object.name.c_str());
  if (!object.activeInHierarchy()) ImGui::PopStyleColor();
  // A click on the arrow only opens or closes the node. Setting pickedPlayer_ keeps Draw from
  // replacing this choice with the player's kart while the object lives.
  if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) {
    selected_ = &object;
    pickedPlayer_ = true;
  }
  if (open) {
    for (rk::Transform* child : children) ObjectNode(child->gameObject());
    ImGui::TreePop();
  }
  ImGui::PopID();
}

void DevPanel::Components() {
  if (BeginPanel("Components", ImVec2(330, 0), ImVec2(390, 620))) {
    rk::GameObject* object = selected_.Get();
    if (!object) {
      ImGui::TextDisabled("select an object in the scene tree");
    } else {
      ImGui::Text("%s  (tag %s, layer %d)", object->name.c_str(), object->tag.c_str(), object->layer());
      ImGui::PushItemWidth(ImGui::GetFontSize() * 9.0f);
      for (const auto& component : object->components()) {
        ImGui::PushID(component.get());
        bool enabled = component->enabled();
        if (ImGui::Checkbox("##enabled", &enabled)) component->SetEnabled(enabled);
        ImGui::SameLine();
        if (ImGui::CollapsingHeader(component->TypeName(), ImGuiTreeNodeFlags_DefaultOpen)) {
          // Gathered anew each frame, so no field pointer is kept after a component is gone.
          const std::vector<rk::DescribedField> fields = rk::FieldList::Of(*component);
          if (fields.empty()) ImGui::TextDisabled("  no described values");
          for (const rk::DescribedField& f : fields) ShowField(f);
        }
        ImGui::PopID();
      }
      ImGui::PopItemWidth();
    }
  }
  ImGui::End();
}

void DevPanel::FrameTimes() {
  if (BeginPanel("Frame time", ImVec2(0, 380), ImVec2(330, 130))) {
    const float average = std::accumulate(frameMs_.begin(), frameMs_.end(), 0.0f) / static_cast<float>(frameMs_.size());
    // frameNext_ is one past the newest sample. Adding the size first keeps the unsigned index
    // from wrapping below zero: at 0 it gives 239.
    ImGui::Text("last %.2f ms, average %.2f ms", static_cast<double>(frameMs_[(frameNext_ + frameMs_.size() - 1) % frameMs_.size()]),
                static_cast<double>(average));
    char overlay[48];
    std::snprintf(overlay, sizeof overlay, "avg %.2f ms", static_cast<double>(average));
    ImGui::PlotLines("ms", frameMs_.data(), static_cast<int>(frameMs_.size()), static_cast<int>(frameNext_),
                     overlay, 0.0f, 50.0f, ImVec2(ImGui::GetContentRegionAvail().x - 30.0f, 60.0f));
  }
  ImGui::End();
}

void DevPanel::TuningFiles() {
  if (BeginPanel("Tuning files", ImVec2(0, 510), ImVec2(330, 150))) {
    ImGui::TextDisabled("read again when saved");
    for (TuningWatcher::File& f : tuning_.files()) {
      ImGui::PushID(&f);
      ImGui::TextUnformatted(f.path.filename().string().c_str());
      ImGui::SameLine();
      // Reads the file even when its time hasn't changed, for example to put its values back over
      // ones edited by hand.
      if (ImGui::SmallButton("reload")) tuning_.Reload(f);
      ImGui::PushStyleColor(ImGuiCol_Text, f.ok ? ImVec4(0.6f, 0.9f, 0.6f, 1.0f) : ImVec4(1.0f, 0.45f, 0.4f, 1.0f));
      ImGui::TextWrapped("%s", f.status.c_str());
      ImGui::PopStyleColor();
      ImGui::PopID();
    }
  }
  ImGui::End();
}

}  // namespace game::dev
