#pragma once
/// Screens as data: a tree of named UI elements read from a JSON file, checked at start-up, and
/// built onto a canvas when a scene is made.
///
///   // start-up: read and check (throws rk::DataError naming the file and field)
///   rk::UiScreen hud = rk::UiScreen::FromData(file.root(), widgetTypes);
///   hud.Require("countdownText", rk::UiPart::Text);
///   // scene: build, then look elements up by name
///   rk::UiLayout layout = rk::BuildScreen(engine, hud);
///   rk::Text& countdown = layout.Get<rk::Text>("countdownText");
///
/// A screen file:
///   { "sortingOrder": 0, "reference": [1080, 1920], "match": 0.5, "children": [ node, ... ] }
/// A node (every key but "name" may be left out):
///   { "name": "coins",                        unique within the file
///     "anchor": [0.5, 1], or "anchorMin"/"anchorMax", or "stretch": true (all four edges)
///     "pivot": [0.5, 1], "pos": [0, -40], "size": [300, 120],
///     "scale": 1 or [x, y, z], "rotation": degrees, "active": true,
///     "template": true                        built as a prototype (cloned at run time, never drawn)
///     "image": { "sprite": "@disc" or "sprites/ui/x.png", "color": [r, g, b, a], "fill": 1,
///                "fillMethod": "horizontal" | "vertical", "fillOrigin": "start" | "end",
///                "preserveAspect": false, "raycast": true },
///     "text": { "text": "...", "fontSize": 60, "minSize": 30 (shrinks to fit, needs wrap false),
///               "color": [...], "align": "MiddleCenter",
///               "wrap": true, "rich": true, "font": "bold" | "regular", "raycast": false },
///     "group": { "alpha": 1, "interactable": true, "blocksRaycasts": true },
///     "button": { } (tints the element's own graphic),
///     "input": { "text": "<child name>", "placeholder": "<child name>", "limit": 24 },
///     "layout": { "type": "vertical" | "horizontal", "spacing": 0, "padding": [l, r, t, b],
///                 "align": "UpperCenter", "controlWidth": false, "controlHeight": false,
///                 "expandWidth": true, "expandHeight": true },
///     "widgets": [ { "type": "<a registered widget>", ... } ],
///     "children": [ node, ... ] }
/// Built-in sprites, drawn by the engine: "@disc", "@ring", "@rounded", "@pill", "@triangle",
/// "@diamond", "@star".
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/Data.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextAnchor.h"

namespace rk {

class UiLayout;

/// What an element carries, for checks at load.
enum class UiPart : std::uint8_t {
  Rect = 0,
  Image = 1 << 0,
  Text = 1 << 1,
  Group = 1 << 2,
  Button = 1 << 3,
  Input = 1 << 4,
  Layout = 1 << 5,
};
[[nodiscard]] constexpr UiPart operator|(UiPart a, UiPart b) {
  return static_cast<UiPart>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
[[nodiscard]] constexpr bool Contains(UiPart set, UiPart part) {
  return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(part)) == static_cast<std::uint8_t>(part);
}

/// Adds one widget component to a built element. Runs after every element of the screen
/// exists, so it may look other elements up in the layout.
using UiWidgetBuild = std::function<void(GameObject& element, const UiLayout& layout)>;

/// An element that a widget field names, checked once the whole file is read: it must exist in
/// the same file and carry the parts and the widget asked for.
struct UiWidgetLink {
  std::string path;     ///< the field, for messages ("children[0].widgets[1].group")
  std::string element;  ///< the element named; empty: the widget's own element
  UiPart parts = UiPart::Rect;
  std::string widget;   ///< a widget type the element must carry, or empty
};

/// The widget kinds a screen file may name, with how each reads its fields at load.
class UiWidgetTypes {
 public:
  /// Reads one widget entry (the node holds "type" and the widget's fields) and returns how to
  /// build it; throws rk::DataError for bad fields.
  using Parse = std::function<UiWidgetBuild(const DataNode& widget)>;
  /// The same, also listing the elements its fields name, so that the file is refused at load
  /// when one is missing or lacks what the widget needs of it.
  using LinkedParse = std::function<UiWidgetBuild(const DataNode& widget, std::vector<UiWidgetLink>& links)>;
  void Register(std::string type, Parse parse);
  void RegisterLinked(std::string type, LinkedParse parse) { parsers_[std::move(type)] = std::move(parse); }
  [[nodiscard]] const LinkedParse* Find(const std::string& type) const;
  [[nodiscard]] std::string Names() const;  ///< "A, B, C" for error messages

 private:
  std::map<std::string, LinkedParse> parsers_;
};

struct UiImageData {
  SpritePtr sprite;
  Color color{1.0f};
  float fill = 1.0f;
  bool vertical = false;
  bool fromEnd = false;
  bool preserveAspect = false;
  bool raycast = true;
};

struct UiTextData {
  std::string text;
  float fontSize = 48.0f;
  float minSize = 0.0f;  ///< above 0: the label shrinks down to this size to fit its rectangle
  Color color{1.0f};
  TextAnchor align = TextAnchor::MiddleCenter;
  bool wrap = true;
  bool rich = true;
  bool regular = false;
  bool raycast = false;
};

struct UiInputData {
  std::string text;         ///< name of the child label that shows the text
  std::string placeholder;  ///< name of the child label shown while empty, or empty
  int limit = 0;
};

struct UiLayoutGroupData {
  bool vertical = true;
  float spacing = 0.0f;
  Vec4 padding{0.0f};  ///< left, right, top, bottom
  TextAnchor align = TextAnchor::UpperLeft;
  bool controlWidth = false, controlHeight = false;
  bool expandWidth = true, expandHeight = true;
};

/// One element of a screen, read and checked.
struct UiElement {
  std::string name;
  std::string path;  ///< where it was read, for messages
  Vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f}, position{0.0f}, size{100.0f};
  Vec3 scale{1.0f};
  float rotation = 0.0f;
  bool active = true;
  bool isTemplate = false;
  std::optional<UiImageData> image;
  std::optional<UiTextData> text;
  std::optional<CanvasGroupSettings> group;
  bool button = false;
  std::optional<UiInputData> input;
  std::optional<UiLayoutGroupData> layout;
  std::vector<std::string> widgetTypes;
  std::vector<UiWidgetBuild> widgets;
  std::vector<UiWidgetLink> widgetLinks;  ///< elements named by the widgets' fields
  std::vector<UiElement> children;

  [[nodiscard]] UiPart parts() const;
};

/// A whole screen file, read and checked.
struct UiScreen {
  std::string file;
  int sortingOrder = 0;
  Vec2 reference{1080.0f, 1920.0f};
  float match = 0.5f;
  std::vector<UiElement> children;

  /// Reads a screen file. Sprite files (paths relative to `assetRoot`) are loaded here, so a
  /// missing picture stops start-up.
  [[nodiscard]] static UiScreen FromData(const DataNode& root, const UiWidgetTypes& widgets,
                                             const std::filesystem::path& assetRoot = AssetDir());
  /// Reads and checks `<assetRoot>/<relative>`.
  [[nodiscard]] static UiScreen Load(const std::filesystem::path& assetRoot, const std::string& relative,
                                         const UiWidgetTypes& widgets);

  /// The element of that name, anywhere in the file; null when there is none.
  [[nodiscard]] const UiElement* Find(std::string_view name) const;
  /// Throws rk::DataError "<file>: <name>: expected ..." unless the element exists and carries
  /// every part asked for (and, when `widget` is given, that widget).
  void Require(std::string_view name, UiPart parts = UiPart::Rect, std::string_view widget = {}) const;
  /// Every element whose name starts with `prefix` followed by a number ("standings0", ...), in
  /// number order; throws when the numbers have a gap.
  [[nodiscard]] std::vector<std::string> Numbered(std::string_view prefix) const;
  /// The same, throwing unless there is at least "<prefix>0" and each carries `parts`.
  std::vector<std::string> RequireNumbered(std::string_view prefix, UiPart parts = UiPart::Rect) const;
};

/// A built screen: its canvas object and its elements by name.
class UiLayout {
 public:
  UiLayout() = default;
  UiLayout(std::string file, GameObject& root) : file_(std::move(file)), root_(root) {}

  [[nodiscard]] GameObject& root() const;
  [[nodiscard]] const std::string& file() const { return file_; }
  [[nodiscard]] bool Has(std::string_view name) const;
  /// The element of that name; throws rk::DataError naming the file and the element.
  [[nodiscard]] GameObject& Object(std::string_view name) const;
  [[nodiscard]] RectTransform& Rect(std::string_view name) const;
  /// A component on the named element; throws rk::DataError when the element lacks it.
  template <typename T>
  [[nodiscard]] T& Get(std::string_view name) const {
    GameObject& go = Object(name);
    if (T* c = go.GetComponent<T>()) return *c;
    Missing(name, typeid(T).name());
  }
  /// The same for several elements, e.g. every label of one counter.
  template <typename T>
  [[nodiscard]] std::vector<Ref<T>> GetAll(const std::vector<std::string>& names) const {
    std::vector<Ref<T>> out;
    out.reserve(names.size());
    for (const std::string& n : names) out.emplace_back(Get<T>(n));
    return out;
  }

  void Add(const std::string& name, GameObject& object) { elements_[name] = object; }
  /// The canvas and its elements, for the owner's description (see FieldVisitor).
  void Visit(FieldVisitor& v) { v("root_", root_, "elements_", elements_); }

 private:
  [[noreturn]] void Missing(std::string_view name, std::string_view what) const;
  std::string file_;
  Ref<GameObject> root_;
  std::map<std::string, Ref<GameObject>, std::less<>> elements_;
};

/// Builds the screen on a new canvas (scaled from the reference resolution) under `parent`.
/// Template elements are built as prototypes outside the canvas.
[[nodiscard]] UiLayout BuildScreen(Engine& engine, const UiScreen& screen, Transform* parent = nullptr);

/// A picture the engine draws itself ("@disc", "@rounded", ...); null for an unknown name.
[[nodiscard]] SpritePtr BuiltinSprite(std::string_view name);

}  // namespace rk
