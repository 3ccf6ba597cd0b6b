#pragma once
// The elements a screen controller drives, bound by one table per screen file: each row names an
// element of the file, what it must carry, and the member it fills (or the handler its button
// calls). The same rows check the file at start-up (a missing or malformed element stops the
// game naming the file and the element), bind the members when the scene is built, and list the
// members for the field walk that cloning remaps.
//
//   static const auto table = ScreenTable<PreRaceController>()
//       .Bind("preGame", &PreRaceController::preGame)                  // a member
//       .BindAt("upgradeButtonFace", &PreRaceController::upgradeButton, 0)  // one of a list
//       .OnClick("settingsButton", &PreRaceController::ToggleSettings);  // a button's handler
//   // and .Numbered("coinCount", &HudController::coinCount) for "coinCount0", "coinCount1", ...
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Data.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiLayout.h"

namespace game {

/// What an element must carry to be bound to a Ref<T>.
template <typename T>
constexpr rk::UiPart kPartsOf = std::is_same_v<T, rk::Text>          ? rk::UiPart::Text
                                : std::is_same_v<T, rk::UiImage>     ? rk::UiPart::Image
                                : std::is_same_v<T, rk::Button>      ? rk::UiPart::Button
                                : std::is_same_v<T, rk::CanvasGroup> ? rk::UiPart::Group
                                : std::is_same_v<T, rk::InputField>  ? rk::UiPart::Input
                                                                     : rk::UiPart::Rect;

template <typename C>
class ScreenTable {
 public:
  using Check = std::function<void(const rk::UiScreen&, const rk::UiElement&)>;

  /// The element `name` (which must carry `parts` and, when given, `widget`) fills `member`.
  /// An optional row is bound when the element exists and left empty otherwise.
  template <typename T>
  ScreenTable& Bind(std::string name, rk::Ref<T> C::*member, rk::UiPart parts = kPartsOf<T>, std::string widget = {},
                    bool optional = false) {
    Row row{name, parts | kPartsOf<T>, std::move(widget), false, optional, {}, {}, {}};
    row.bind = [name, member, optional](C& c, const rk::UiLayout& l) {
      if (optional && !l.Has(name)) return;
      c.*member = Fetch<T>(l, name);
    };
    row.visit = [member](C& c, rk::FieldVisitor& v) { v(c.*member); };
    rows_.push_back(std::move(row));
    return *this;
  }
  template <typename T>
  ScreenTable& Optional(std::string name, rk::Ref<T> C::*member) {
    return Bind(std::move(name), member, kPartsOf<T>, {}, true);
  }
  /// Element `index` of a member list (the list is sized to hold it).
  template <typename T>
  ScreenTable& BindAt(std::string name, std::vector<rk::Ref<T>> C::*member, std::size_t index,
                      bool optional = false) {
    Row row{name, kPartsOf<T>, {}, false, optional, {}, {}, {}};
    row.bind = [name, member, index, optional](C& c, const rk::UiLayout& l) {
      if (optional && !l.Has(name)) return;
      auto& list = c.*member;
      if (list.size() <= index) list.resize(index + 1);
      list[index] = Fetch<T>(l, name);
    };
    row.visit = [member, index](C& c, rk::FieldVisitor& v) {
      if (index < (c.*member).size()) v((c.*member)[index]);
    };
    rows_.push_back(std::move(row));
    return *this;
  }
  /// Every element "<prefix>0", "<prefix>1", ... in number order (at least the first unless
  /// optional; no gaps).
  template <typename T>
  ScreenTable& Numbered(std::string prefix, std::vector<rk::Ref<T>> C::*member, bool optional = false) {
    Row row{prefix, kPartsOf<T>, {}, true, optional, {}, {}, {}};
    row.bind = [prefix, member](C& c, const rk::UiLayout& l) {
      auto& list = c.*member;
      list.clear();
      for (int i = 0; l.Has(prefix + std::to_string(i)); ++i) list.emplace_back(Fetch<T>(l, prefix + std::to_string(i)));
    };
    row.visit = [member](C& c, rk::FieldVisitor& v) { v(c.*member); };
    rows_.push_back(std::move(row));
    return *this;
  }
  /// The element's button calls `handler` on the controller.
  ScreenTable& OnClick(std::string name, void (C::*handler)()) {
    Row row{name, rk::UiPart::Button, {}, false, false, {}, {}, {}};
    row.bind = [name, handler](C& c, const rk::UiLayout& l) {
      l.template Get<rk::Button>(name).onClick.Add(c, [&c, handler] { (c.*handler)(); });
    };
    rows_.push_back(std::move(row));
    return *this;
  }
  /// An element the screen needs that no member holds (a widget that works on its own).
  ScreenTable& Require(std::string name, rk::UiPart parts, std::string widget = {}) {
    rows_.push_back(Row{std::move(name), parts, std::move(widget), false, false, {}, {}, {}});
    return *this;
  }
  /// A further check of the last row's element at start-up.
  ScreenTable& Also(Check check) {
    rows_.back().check = std::move(check);
    return *this;
  }
  /// The last row's element must be a template (cloned at run time, never drawn).
  ScreenTable& IsTemplate() {
    return Also([](const rk::UiScreen& s, const rk::UiElement& e) {
      if (!e.isTemplate)
        throw rk::DataError(s.file + ": " + e.name + ": expected a template (\"template\": true at the top of the file)");
    });
  }

  /// Throws rk::DataError naming the file and the element for the first row the screen lacks.
  void Require(const rk::UiScreen& screen) const {
    for (const Row& row : rows_) {
      if (row.numbered) {
        if (!row.optional || !screen.Numbered(row.name).empty()) (void)screen.RequireNumbered(row.name, row.parts);
        continue;
      }
      if (row.optional && !screen.Find(row.name)) continue;
      screen.Require(row.name, row.parts, row.widget);
      if (row.check) row.check(screen, *screen.Find(row.name));
    }
  }
  void BindAll(C& c, const rk::UiLayout& layout) const {
    for (const Row& row : rows_)
      if (row.bind) row.bind(c, layout);
  }
  /// Walks the members the rows fill (for the controller's Visit).
  void Visit(C& c, rk::FieldVisitor& v) const {
    for (const Row& row : rows_)
      if (row.visit) row.visit(c, v);
  }

 private:
  template <typename T>
  static T& Fetch(const rk::UiLayout& l, const std::string& name) {
    if constexpr (std::is_same_v<T, rk::RectTransform>) return l.Rect(name);
    else return l.template Get<T>(name);
  }
  struct Row {
    std::string name;  ///< the element, or the prefix of a numbered run
    rk::UiPart parts = rk::UiPart::Rect;
    std::string widget;
    bool numbered = false;
    bool optional = false;
    std::function<void(C&, const rk::UiLayout&)> bind;
    std::function<void(C&, rk::FieldVisitor&)> visit;
    Check check;
  };
  std::vector<Row> rows_;
};

/// Shows or hides an element; a missing one is left alone.
inline void Show(const rk::Ref<rk::RectTransform>& rect, bool on) {
  if (rect) rect->gameObject().SetActive(on);
}

/// Every label of a counter reads the same text.
inline void SetTexts(const std::vector<rk::Ref<rk::Text>>& labels, const std::string& text) {
  for (const auto& label : labels)
    if (label) label->text = text;
}

/// Where an element sits on the screen, in pixels (a screen-space canvas: its world position).
inline rk::Vec2 ScreenPointOf(const rk::Transform& t) {
  const rk::Vec3 p = t.position();
  return {p.x, p.y};
}

}  // namespace game
