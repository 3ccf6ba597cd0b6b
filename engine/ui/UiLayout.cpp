/*
 * Reads a screen description from data, checks it, and builds it as a tree of game objects.
 * ReadNode turns the nodes recursively into UiElement records, and FromData then checks the
 * references between elements, which can point forward in the file. BuildScreen creates the
 * objects through BuildNode and, once they exist, adds input fields, runs the widget builders and
 * switches inactive elements off. Names tie the two halves together: they are unique within a
 * file, and UiLayout finds the built objects by them. The rest draws the built-in sprites from
 * distance functions.
 */
#include "engine/ui/UiLayout.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>

#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Font.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

namespace rk {

namespace {

constexpr float kMaxCoordinate = 100000.0f;  // canvas units; the reference screen is 1080 x 1920

const std::pair<const char*, TextAnchor> kAnchors[] = {
    {"UpperLeft", TextAnchor::UpperLeft},     {"UpperCenter", TextAnchor::UpperCenter},
    {"UpperRight", TextAnchor::UpperRight},   {"MiddleLeft", TextAnchor::MiddleLeft},
    {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
    {"LowerLeft", TextAnchor::LowerLeft},     {"LowerCenter", TextAnchor::LowerCenter},
    {"LowerRight", TextAnchor::LowerRight},
};

// A missing key gives the fallback, while a name outside the table, compared with its exact case,
// is reported as an error. The function has no return after Fail, so it relies on Fail not coming
// back.
TextAnchor ReadAnchor(const DataNode& node, const std::string& key, TextAnchor fallback) {
  if (!node.Has(key)) return fallback;
  const std::string name = node.String(key);
  for (const auto& [n, a] : kAnchors)
    if (name == n) return a;
  node.Fail("one of UpperLeft .. LowerRight (nine anchors)", key);
}

/// Only the keys listed may appear: a misspelt key would otherwise be silently ignored.
void OnlyKeys(const DataNode& node, std::initializer_list<const char*> allowed) {
  for (const std::string& key : node.Keys()) {
    bool ok = false;
    for (const char* a : allowed) ok = ok || key == a;
    if (!ok) {
      std::string list;
      for (const char* a : allowed) list += list.empty() ? std::string(a) : ", " + std::string(a);
      node.Reject("one of the known keys (" + list + ")", key);
    }
  }
}

// A value starting with '@' is looked up among the built-in sprites and is not tried as a file.
// Other values are a path resolved against `root`, and the sprite is named after the file without
// its extension.
SpritePtr ReadSprite(const DataNode& node, const std::string& key, const std::filesystem::path& root) {
  const std::string value = node.String(key);
  if (!value.empty() && value[0] == '@') {
    if (SpritePtr s = BuiltinSprite(value)) return s;
    node.Reject("a built-in sprite (@disc, @ring, @rounded, @pill, @triangle, @diamond, @star)", key);
  }
  const std::filesystem::path file = node.AssetPath(key, root);
  TexturePtr texture = Texture::LoadPng(file);
  texture->wrap = Texture::Wrap::Clamp;
  return Sprite::FromTexture(file.stem().string(), std::move(texture));
}

/// "an image and a text", for messages about what an element must carry.
std::string PartNames(UiPart parts) {
  struct Named {
    UiPart part;
    const char* text;
  };
  std::string out;
  for (const Named& p : {Named{UiPart::Image, "an image"}, Named{UiPart::Text, "a text"},
                         Named{UiPart::Group, "a group"}, Named{UiPart::Button, "a button"},
                         Named{UiPart::Input, "an input"}, Named{UiPart::Layout, "a layout"}}) {
    if (!Contains(parts, p.part)) continue;
    out += out.empty() ? p.text : std::string(" and ") + p.text;
  }
  return out.empty() ? std::string("a rectangle") : out;
}

// Travels by reference through the whole recursion, so `names` sees elements at every depth. It
// holds references itself and must not outlive what they refer to.
struct ReadContext {
  const UiWidgetTypes& widgets;
  const std::filesystem::path& root;
  std::set<std::string> names;
};

// Reads one element with its children below it; depth is 0 at the top of the file. The parts are
// read in an order that later checks depend on: a text looks for an image, and a button for either
// of them.
UiElement ReadNode(const DataNode& node, ReadContext& ctx, int depth) {
  if (depth > 32) node.Reject("at most 32 levels of nested children");
  OnlyKeys(node, {"name", "anchor", "anchorMin", "anchorMax", "stretch", "pivot", "pos", "size", "scale",
                  "rotation", "active", "template", "image", "text", "group", "button", "input", "layout",
                  "widgets", "children", "note"});
  UiElement n;
  n.path = node.path();
  n.name = node.String("name");
  if (n.name.empty()) node.Reject("a name that is not empty", "name");
  // insert reports whether the name was new, which makes names unique over the file and not just
  // among siblings. Lookups by name in FindIn and UiLayout depend on this.
  if (!ctx.names.insert(n.name).second) node.Reject("a name used once in the file (\"" + n.name + "\" is taken)", "name");
  // Later keys win: anchorMin and anchorMax refine anchor, stretch replaces all of them and zeroes
  // the size, and an explicit size is read after that, so it still counts on a stretched element.
  if (node.Has("anchor")) n.anchorMin = n.anchorMax = node.Vec2Field("anchor", -2.0f, 3.0f);
  if (node.Has("anchorMin")) n.anchorMin = node.Vec2Field("anchorMin", -2.0f, 3.0f);
  if (node.Has("anchorMax")) n.anchorMax = node.Vec2Field("anchorMax", -2.0f, 3.0f);
  if (node.BoolOr("stretch", false)) {
    n.anchorMin = Vec2(0.0f);
    n.anchorMax = Vec2(1.0f);
    n.size = Vec2(0.0f);
  }
  if (node.Has("pivot")) n.pivot = node.Vec2Field("pivot", -2.0f, 3.0f);
  if (node.Has("pos")) n.position = node.Vec2Field("pos", -kMaxCoordinate, kMaxCoordinate);
  if (node.Has("size")) n.size = node.Vec2Field("size", -kMaxCoordinate, kMaxCoordinate);
  if (node.Has("scale")) {
    // A single number scales the three axes alike, so 2 becomes (2, 2, 2); otherwise three numbers
    // are expected.
    const DataNode s = node.Child("scale");
    if (s.json().is_number()) n.scale = Vec3(node.Float("scale", 0.0f, 100.0f));
    else n.scale = node.Vec3Field("scale", 0.0f, 100.0f);
  }
  n.rotation = node.FloatOr("rotation", 0.0f);
  // FloatOr is given no range, so the limit is checked here; NaN needs the isfinite test, as the
  // comparison with 3600 would be false for it.
  if (!std::isfinite(n.rotation) || std::fabs(n.rotation) > 3600.0f) node.Fail("degrees within -3600..3600", "rotation");
  n.active = node.BoolOr("active", true);
  n.isTemplate = node.BoolOr("template", false);
  // BuildNode creates a template without passing it a parent, so a nested one would lose its place
  // in the tree.
  if (n.isTemplate && depth != 0) node.Reject("templates only at the top of the file", "template");

  if (auto img = node.Optional("image")) {
    OnlyKeys(*img, {"sprite", "color", "fill", "fillMethod", "fillOrigin", "preserveAspect", "raycast"});
    UiImageData s;
    if (img->Has("sprite")) s.sprite = ReadSprite(*img, "sprite", ctx.root);
    s.color = img->ColorOr("color", Color(1.0f));
    if (img->Has("fill")) s.fill = img->Float("fill", 0.0f, 1.0f);
    const std::string method = img->StringOr("fillMethod", "horizontal");
    if (method != "horizontal" && method != "vertical") img->Fail("horizontal or vertical", "fillMethod");
    s.vertical = method == "vertical";
    const std::string origin = img->StringOr("fillOrigin", "start");
    if (origin != "start" && origin != "end") img->Fail("start or end", "fillOrigin");
    s.fromEnd = origin == "end";
    s.preserveAspect = img->BoolOr("preserveAspect", false);
    s.raycast = img->BoolOr("raycast", true);
    n.image = s;
  }
  if (auto txt = node.Optional("text")) {
    OnlyKeys(*txt, {"text", "fontSize", "minSize", "color", "align", "wrap", "rich", "font", "raycast"});
    // An element thus carries at most one of the two, which leaves no doubt about what BuildNode
    // gives a button as its target.
    if (n.image) node.Reject("an image or a text, not both on one element (give the text a child)", "text");
    UiTextData s;
    s.text = txt->StringOr("text", "");
    if (txt->Has("fontSize")) s.fontSize = txt->Float("fontSize", 1.0f, 1000.0f);
    s.color = txt->ColorOr("color", Color(1.0f));
    s.align = ReadAnchor(*txt, "align", TextAnchor::MiddleCenter);
    s.wrap = txt->BoolOr("wrap", true);
    s.rich = txt->BoolOr("rich", true);
    if (txt->Has("minSize")) {
      // fontSize is read before this because it is the upper bound: with a fontSize of 30, a
      // minSize of 40 is refused. Wrapped labels are refused as well, since Text::fitScale returns
      // 1 for them.
      s.minSize = txt->Float("minSize", 1.0f, s.fontSize);
      if (s.wrap) txt->Reject("\"wrap\": false with a minSize (a label shrinks to fit on one line)", "minSize");
    }
    const std::string font = txt->StringOr("font", "bold");
    if (font != "bold" && font != "regular") txt->Fail("bold or regular", "font");
    s.regular = font == "regular";
    s.raycast = txt->BoolOr("raycast", false);
    n.text = s;
  }
  if (auto grp = node.Optional("group")) {
    OnlyKeys(*grp, {"alpha", "interactable", "blocksRaycasts"});
    CanvasGroupSettings s;
    if (grp->Has("alpha")) s.alpha = grp->Float("alpha", 0.0f, 1.0f);
    s.interactable = grp->BoolOr("interactable", true);
    s.blocksRaycasts = grp->BoolOr("blocksRaycasts", true);
    n.group = s;
  }
  if (auto btn = node.Optional("button")) {
    OnlyKeys(*btn, {});
    if (!n.image && !n.text) node.Reject("an image or a text on a button's element, to show and catch the press", "button");
    n.button = true;
  }
  if (auto in = node.Optional("input")) {
    OnlyKeys(*in, {"text", "placeholder", "limit"});
    UiInputData s;
    // These are names of elements, not the words shown; FromData checks them once the children
    // have been read.
    s.text = in->String("text");
    s.placeholder = in->StringOr("placeholder", "");
    if (in->Has("limit")) s.limit = in->Int("limit", 0, 10000);
    n.input = s;
  }
  if (auto lay = node.Optional("layout")) {
    OnlyKeys(*lay, {"type", "spacing", "padding", "align", "controlWidth", "controlHeight", "expandWidth",
                    "expandHeight"});
    UiLayoutGroupData s;
    const std::string type = lay->String("type");
    if (type != "vertical" && type != "horizontal") lay->Fail("vertical or horizontal", "type");
    s.vertical = type == "vertical";
    if (lay->Has("spacing")) s.spacing = lay->Float("spacing", -kMaxCoordinate, kMaxCoordinate);
    if (lay->Has("padding")) {
      const std::vector<DataNode> p = lay->Array("padding", 4);
      if (p.size() != 4) lay->Fail("[left, right, top, bottom]", "padding");
      // The order left, right, top, bottom is carried in x, y, z, w, and BuildNode unpacks it the
      // same way.
      s.padding = Vec4(p[0].AsFloat(), p[1].AsFloat(), p[2].AsFloat(), p[3].AsFloat());
    }
    s.align = ReadAnchor(*lay, "align", TextAnchor::UpperLeft);
    s.controlWidth = lay->BoolOr("controlWidth", false);
    s.controlHeight = lay->BoolOr("controlHeight", false);
    s.expandWidth = lay->BoolOr("expandWidth", true);
    s.expandHeight = lay->BoolOr("expandHeight", true);
    n.layout = s;
  }
  if (node.Has("widgets")) {
    for (const DataNode& w : node.Array("widgets")) {
      const std::string type = w.String("type");
      const UiWidgetTypes::LinkedParse* parse = ctx.widgets.Find(type);
      if (!parse) w.Reject("a known widget type (" + ctx.widgets.Names() + ")", "type");
      // Parsing yields a function that BuildScreen calls later, so bad widget data can be reported
      // while loading. The parser may also append to widgetLinks the elements its widget needs,
      // which are checked when the whole file has been read.
      n.widgetTypes.push_back(type);
      n.widgets.push_back((*parse)(w, n.widgetLinks));
    }
  }
  if (node.Has("children"))
    for (const DataNode& c : node.Array("children")) n.children.push_back(ReadNode(c, ctx, depth + 1));
  return n;
}

// Depth-first search, parent before children. The pointer goes into the vectors given, so it lasts
// no longer than they do unchanged.
const UiElement* FindIn(const std::vector<UiElement>& nodes, std::string_view name) {
  for (const UiElement& n : nodes) {
    if (n.name == name) return &n;
    if (const UiElement* f = FindIn(n.children, name)) return f;
  }
  return nullptr;
}

void CollectNames(const std::vector<UiElement>& nodes, std::vector<const UiElement*>& out) {
  for (const UiElement& n : nodes) {
    out.push_back(&n);
    CollectNames(n.children, out);
  }
}

struct PendingWidgets {
  GameObject* object;
  const UiElement* element;
};

// Creates one object with its graphic, group, button and layout, then its children. Input fields
// and widgets are not added here but noted in `pending`, because they may refer to elements that
// have not been built yet.
GameObject& BuildNode(Engine& engine, const UiElement& element, Transform* parent, UiLayout& layout,
                      std::vector<PendingWidgets>& pending) {
  GameObject& go = element.isTemplate ? engine.CreateTemplate(element.name) : engine.CreateObject(element.name, parent);
  RectTransform& rect = RectTransform::Ensure(go);
  rect.SetAnchors(element.anchorMin, element.anchorMax);
  rect.SetPivot(element.pivot);
  rect.SetSizeDelta(element.size);
  rect.SetAnchoredPosition(element.position);
  go.transform().SetLocalScale(element.scale);
  if (element.rotation != 0.0f) go.transform().SetLocalEulerAngles(Vec3(0.0f, 0.0f, element.rotation));
  if (element.image) {
    UiImage& img = go.AddComponent<UiImage>();
    img.sprite = element.image->sprite;
    img.color = element.image->color;
    img.fillAmount = element.image->fill;
    img.fillMethod = element.image->vertical ? UiImage::FillMethod::Vertical : UiImage::FillMethod::Horizontal;
    img.fillOrigin = element.image->fromEnd ? UiImage::FillOrigin::End : UiImage::FillOrigin::Start;
    img.preserveAspect = element.image->preserveAspect;
    img.raycastTarget = element.image->raycast;
  }
  if (element.text) {
    Text& t = go.AddComponent<Text>();
    t.text = element.text->text;
    t.fontSize = element.text->fontSize;
    t.color = element.text->color;
    t.alignment = element.text->align;
    t.wrap = element.text->wrap;
    t.richText = element.text->rich;
    t.minFontSize = element.text->minSize;
    if (element.text->regular) t.font = Font::DefaultRegular();
    t.raycastTarget = element.text->raycast;
  }
  // Assigns just the settings base of the new component, leaving the rest of it as AddComponent
  // made it.
  if (element.group) static_cast<CanvasGroupSettings&>(go.AddComponent<CanvasGroup>()) = *element.group;
  if (element.button) {
    Button& b = go.AddComponent<Button>();
    if (Graphic* g = go.GetComponent<Graphic>()) b.targetGraphic = *g;
  }
  if (element.layout) {
    LayoutGroup& l = element.layout->vertical ? static_cast<LayoutGroup&>(go.AddComponent<VerticalLayoutGroup>())
                                           : static_cast<LayoutGroup&>(go.AddComponent<HorizontalLayoutGroup>());
    l.spacing = element.layout->spacing;
    l.padding.left = element.layout->padding.x;
    l.padding.right = element.layout->padding.y;
    l.padding.top = element.layout->padding.z;
    l.padding.bottom = element.layout->padding.w;
    l.childAlignment = element.layout->align;
    l.childControlWidth = element.layout->controlWidth;
    l.childControlHeight = element.layout->controlHeight;
    l.childForceExpandWidth = element.layout->expandWidth;
    l.childForceExpandHeight = element.layout->expandHeight;
  }
  layout.Add(element.name, go);
  for (const UiElement& child : element.children) (void)BuildNode(engine, child, &go.transform(), layout, pending);
  // Pushed after the recursion, so children come before parents: a parent with children B and C
  // yields B, C, parent.
  pending.push_back({&go, &element});
  return go;
}

// --- built-in sprites: drawn once into small textures with soft (anti-aliased) edges ---

/// Coverage of a shape from its signed distance in pixels (negative inside).
float Coverage(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

// Signed distance to a box with rounded corners, negative inside. The box is shrunk by the radius,
// measured against, and grown again. With halves of 63 and radius 24, the point (63, 0) gives qx
// 24 and a distance of 0, the centre gives -63, and the square's corner (63, 63) gives about 9.9,
// so it is cut off.
float RoundedBoxDistance(float px, float py, float halfW, float halfH, float radius) {
  const float qx = std::fabs(px) - (halfW - radius);
  const float qy = std::fabs(py) - (halfH - radius);
  const float ox = std::max(qx, 0.0f);
  const float oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

SpritePtr DrawSprite(const char* name, int w, int h, const std::function<float(float, float)>& distance) {
  // The pixels start opaque white and only alpha is written below. Keeping white under the
  // transparent part stops filtering from darkening the soft edge and lets the image's colour tint
  // the shape.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u, 255u);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Centre of the pixel, relative to the middle of the picture, y up.
      const float px = static_cast<float>(x) + 0.5f - static_cast<float>(w) * 0.5f;
      // Row 0 is the top of the picture: at height 128 it gives py 63.5, and the last row gives
      // -63.5.
      const float py = static_cast<float>(h) * 0.5f - (static_cast<float>(y) + 0.5f);
      // Alpha falls from full to none across one pixel centred on the outline; a distance of 0
      // gives 0.5, stored as 128.
      const float a = Coverage(distance(px, py));
      rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4u + 3u] =
          static_cast<std::uint8_t>(std::lround(a * 255.0f));
    }
  }
  TexturePtr texture = Texture::FromPixels(w, h, std::move(rgba));
  texture->wrap = Texture::Wrap::Clamp;
  texture->filter = Texture::Filter::Linear;
  return Sprite::FromTexture(name, std::move(texture));
}

float StarDistance(float px, float py, float outer, float inner) {
  // Inside test by polygon winding, distance approximated by the nearest edge.
  constexpr int kPoints = 10;
  float best = 1e9f;
  bool inside = false;
  for (int i = 0; i < kPoints; ++i) {
    // Vertices lie 36 degrees apart, starting straight up and going anticlockwise; even ones are
    // the tips and odd ones the notches.
    auto vertex = [&](int k) {
      const float r = (k % 2 == 0) ? outer : inner;
      const float a = static_cast<float>(M_PI) * 0.5f + static_cast<float>(k) * static_cast<float>(M_PI) / 5.0f;
      return Vec2(std::cos(a) * r, std::sin(a) * r);
    };
    const Vec2 a = vertex(i);
    const Vec2 b = vertex((i + 1) % kPoints);
    const Vec2 ab = b - a;
    const Vec2 ap = Vec2(px, py) - a;
    // Projects the point onto the edge; clamping t makes the nearest point an end of the edge when
    // the projection falls beyond it.
    const float t = std::clamp(glm::dot(ap, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    best = std::min(best, glm::length(ap - ab * t));
    // Even-odd rule: counts edges crossed by a ray going right from the point. The first test lets
    // through edges with one end above py and the other not, so b.y - a.y cannot be zero in the
    // division.
    if (((a.y > py) != (b.y > py)) && (px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x)) inside = !inside;
  }
  return inside ? -best : best;
}

}  // namespace

// Wraps a parser that names no other elements so that the table holds one kind of function.
// Registering a type again replaces its earlier parser.
void UiWidgetTypes::Register(std::string type, Parse parse) {
  parsers_[std::move(type)] = [parse = std::move(parse)](const DataNode& w, std::vector<UiWidgetLink>&) {
    return parse(w);
  };
}

const UiWidgetTypes::LinkedParse* UiWidgetTypes::Find(const std::string& type) const {
  auto it = parsers_.find(type);
  return it == parsers_.end() ? nullptr : &it->second;
}

std::string UiWidgetTypes::Names() const {
  std::string s;
  for (const auto& [name, parse] : parsers_) s += s.empty() ? name : ", " + name;
  return s.empty() ? std::string("none registered") : s;
}

// The rectangle is set from the start because BuildNode gives every element one. Widgets are not
// covered by these flags; they are matched by type name against widgetTypes.
UiPart UiElement::parts() const {
  UiPart p = UiPart::Rect;
  if (image) p = p | UiPart::Image;
  if (text) p = p | UiPart::Text;
  if (group) p = p | UiPart::Group;
  if (button) p = p | UiPart::Button;
  if (input) p = p | UiPart::Input;
  if (layout) p = p | UiPart::Layout;
  return p;
}

// Works in two passes. The first reads the elements and fills the name set; the second follows
// names from input fields and widgets, which needs the full tree, since a widget can name an
// element further down the file. The first mismatch throws a DataError that says where it is.
UiScreen UiScreen::FromData(const DataNode& root, const UiWidgetTypes& widgets,
                                    const std::filesystem::path& assetRoot) {
  OnlyKeys(root, {"sortingOrder", "reference", "match", "children", "note"});
  UiScreen s;
  s.file = root.file();
  if (root.Has("sortingOrder")) s.sortingOrder = root.Int("sortingOrder", -1000, 1000);
  if (root.Has("reference")) s.reference = root.Vec2Field("reference", 16.0f, 16384.0f);
  if (root.Has("match")) s.match = root.Float("match", 0.0f, 1.0f);
  ReadContext ctx{widgets, assetRoot, {}};
  for (const DataNode& c : root.Array("children")) s.children.push_back(ReadNode(c, ctx, 0));
  // Input fields name their labels: those must be children of theirs that carry a text.
  std::vector<const UiElement*> all;
  CollectNames(s.children, all);
  for (const UiElement* n : all) {
    if (!n->input) continue;
    for (const std::string* label : {&n->input->text, &n->input->placeholder}) {
      if (label->empty()) continue;
      const UiElement* child = FindIn(n->children, *label);
      if (!child || !child->text)
        throw DataError(s.file + ": " + n->path + ".input: expected \"" + *label +
                        "\" to name a child of the input that carries a text");
    }
  }
  // Widgets that name other elements: each must exist and carry what the widget needs.
  for (const UiElement* n : all) {
    for (const UiWidgetLink& link : n->widgetLinks) {
      // An empty name means the element that carries the widget; otherwise the whole file is
      // searched, templates included.
      const UiElement* target = link.element.empty() ? n : FindIn(s.children, link.element);
      const std::string who = s.file + ": " + link.path + ": expected ";
      if (!target) throw DataError(who + "the name of an element of this file (found \"" + link.element + "\")");
      const std::string which = link.element.empty() ? "its own element (\"" + n->name + "\")" : "\"" + link.element + "\"";
      if (!Contains(target->parts(), link.parts))
        throw DataError(who + which + " to carry " + PartNames(link.parts));
      if (!link.widget.empty() &&
          std::find(target->widgetTypes.begin(), target->widgetTypes.end(), link.widget) == target->widgetTypes.end())
        throw DataError(who + which + " to carry the widget " + link.widget);
    }
  }
  return s;
}

UiScreen UiScreen::Load(const std::filesystem::path& assetRoot, const std::string& relative,
                                const UiWidgetTypes& widgets) {
  const DataFile file = DataFile::Load(assetRoot / relative);
  return FromData(file.root(), widgets, assetRoot);
}

const UiElement* UiScreen::Find(std::string_view name) const { return FindIn(children, name); }

// Checks the loaded data, so a caller can state what it needs from a screen before any object is
// built. Asking for the bare rectangle tests just that the name exists, and an empty widget name
// skips the last check.
void UiScreen::Require(std::string_view name, UiPart parts, std::string_view widget) const {
  const UiElement* n = Find(name);
  const std::string who = file + ": " + std::string(name);
  if (!n) throw DataError(who + ": expected an element of that name (the screen needs it)");
  const UiPart have = n->parts();
  struct Named {
    UiPart part;
    const char* text;
  };
  for (const Named& p : {Named{UiPart::Image, "an image"}, Named{UiPart::Text, "a text"},
                         Named{UiPart::Group, "a group"}, Named{UiPart::Button, "a button"},
                         Named{UiPart::Input, "an input"}, Named{UiPart::Layout, "a layout"}}) {
    if (Contains(parts, p.part) && !Contains(have, p.part))
      throw DataError(who + ": expected the element to carry " + p.text + " (at " + n->path + ")");
  }
  if (!widget.empty() && std::find(n->widgetTypes.begin(), n->widgetTypes.end(), widget) == n->widgetTypes.end())
    throw DataError(who + ": expected the element to carry the widget " + std::string(widget) + " (at " + n->path + ")");
}

std::vector<std::string> UiScreen::Numbered(std::string_view prefix) const {
  std::vector<const UiElement*> all;
  CollectNames(children, all);
  std::map<int, std::string> found;
  for (const UiElement* n : all) {
    if (n->name.size() <= prefix.size() || n->name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string digits = n->name.substr(prefix.size());
    // Names that merely begin with the prefix are passed over, so with "slot" both "slotTitle" and
    // "slot12345" are ignored. Four digits at most also keeps atoi well within range.
    if (digits.size() > 4 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    found[std::atoi(digits.c_str())] = n->name;
  }
  std::vector<std::string> out;
  int expected = 0;
  for (const auto& [index, name] : found) {
    // With slot0 and slot2 present, index 2 meets expected 1, and the message names slot1.
    if (index != expected)
      throw DataError(file + ": " + std::string(prefix) + std::to_string(expected) +
                      ": expected an element of that name (numbered elements start at 0 with no gap)");
    out.push_back(name);
    ++expected;
  }
  return out;
}

std::vector<std::string> UiScreen::RequireNumbered(std::string_view prefix, UiPart parts) const {
  std::vector<std::string> names = Numbered(prefix);
  if (names.empty())
    throw DataError(file + ": " + std::string(prefix) + "0: expected an element of that name (the screen needs it)");
  for (const std::string& n : names) Require(n, parts);
  return names;
}

GameObject& UiLayout::root() const { return *root_; }

// An element whose object is no longer alive counts as absent, as it does in Object.
bool UiLayout::Has(std::string_view name) const {
  auto it = elements_.find(name);
  return it != elements_.end() && it->second.Alive();
}

GameObject& UiLayout::Object(std::string_view name) const {
  auto it = elements_.find(name);
  if (it == elements_.end() || !it->second.Alive())
    throw DataError(file_ + ": " + std::string(name) + ": expected an element of that name");
  return *it->second;
}

RectTransform& UiLayout::Rect(std::string_view name) const { return RectTransform::Ensure(Object(name)); }

void UiLayout::Missing(std::string_view name, std::string_view what) const {
  int status = 0;
  // __cxa_demangle returns memory from malloc, so the unique_ptr frees it with std::free. When it
  // fails, the message falls back to the raw type name.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(std::string(what).c_str(), nullptr, nullptr, &status),
                                                 std::free);
  const std::string type = status == 0 && demangled ? demangled.get() : std::string(what);
  throw DataError(file_ + ": " + std::string(name) + ": expected the element to carry a " + type);
}

// Builds in stages whose order matters: canvas and scaler on the root, then the elements, then
// input fields and widgets, then deactivation. `pending` points into `screen`, which must
// therefore stay unchanged during the call.
UiLayout BuildScreen(Engine& engine, const UiScreen& screen, Transform* parent) {
  GameObject& root = engine.CreateObject("Screen " + screen.file, parent);
  RectTransform::Ensure(root);
  root.AddComponent<Canvas>().sortingOrder = screen.sortingOrder;
  CanvasScaler& scaler = root.AddComponent<CanvasScaler>();
  scaler.referenceResolution = screen.reference;
  scaler.matchWidthOrHeight = screen.match;
  UiLayout layout(screen.file, root);
  std::vector<PendingWidgets> pending;
  for (const UiElement& child : screen.children) (void)BuildNode(engine, child, &root.transform(), layout, pending);
  // Input fields and widgets once every element exists, children before parents.
  for (const PendingWidgets& p : pending) {
    if (p.element->input) {
      InputField& field = p.object->AddComponent<InputField>();
      field.textComponent = layout.Get<Text>(p.element->input->text);
      if (!p.element->input->placeholder.empty()) field.placeholder = layout.Get<Text>(p.element->input->placeholder);
      field.characterLimit = p.element->input->limit;
    }
    // Builders run after this element's own input field is added and, by the order of `pending`,
    // after those of its children.
    for (const UiWidgetBuild& build : p.element->widgets) build(*p.object, layout);
  }
  // Inactive elements are switched off last, so every component saw its creation step.
  for (const PendingWidgets& p : pending)
    if (!p.element->active) p.object->SetActive(false);
  return layout;
}

SpritePtr BuiltinSprite(std::string_view name) {
  // std::less<> lets the map be searched with a string_view without making a string. Sprites stay
  // here for the rest of the program, so repeated requests share one texture.
  static std::map<std::string, SpritePtr, std::less<>> cache;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  SpritePtr s;
  if (name == "@disc") s = DrawSprite("@disc", 128, 128, [](float x, float y) { return std::sqrt(x * x + y * y) - 62.0f; });
  else if (name == "@ring")
    s = DrawSprite("@ring", 128, 128, [](float x, float y) { return std::fabs(std::sqrt(x * x + y * y) - 54.0f) - 8.0f; });
  else if (name == "@rounded")
    s = DrawSprite("@rounded", 128, 128, [](float x, float y) { return RoundedBoxDistance(x, y, 63.0f, 63.0f, 24.0f); });
  else if (name == "@pill")
    s = DrawSprite("@pill", 256, 128, [](float x, float y) { return RoundedBoxDistance(x, y, 127.0f, 63.0f, 62.0f); });
  else if (name == "@triangle")
    s = DrawSprite("@triangle", 128, 128, [](float x, float y) {
      // Pointing up: three edges, distance to the farthest outside.
      const float e1 = -y - 50.0f;
      // (0.866, 0.5) has length 1, so this is a distance in pixels. The two slanted edges meet at
      // (0, 56), and the base lies at y = -50.
      const float e2 = (0.866f * x + 0.5f * y) - 28.0f;
      const float e3 = (-0.866f * x + 0.5f * y) - 28.0f;
      return std::max(e1, std::max(e2, e3));
    });
  else if (name == "@diamond")
    s = DrawSprite("@diamond", 128, 128, [](float x, float y) { return (std::fabs(x) + std::fabs(y) - 62.0f) * 0.7071f; });
  else if (name == "@star")
    s = DrawSprite("@star", 128, 128, [](float x, float y) { return StarDistance(x, y, 62.0f, 26.0f); });
  // An unknown name leaves s null; it is returned without being cached, and ReadSprite turns it
  // into an error.
  if (s) cache.emplace(std::string(name), s);
  return s;
}

}  // namespace rk
