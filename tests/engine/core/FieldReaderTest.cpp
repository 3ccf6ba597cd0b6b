/*
 * Checks that one description of a record, its Visit method, serves both for reading it from JSON
 * and for listing its fields. ReadFields runs Visit to fill the record and refuses unknown,
 * missing or out-of-range entries; FieldList runs the same Visit to collect names and pointers.
 * Visit works on the record while it is being filled, so a value must be read before a rule or
 * condition that uses it. The refusal tests start from a good document, swap one piece of its text
 * and look for the file, field path and reason in the message.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Data.h"
#include "engine/core/FieldList.h"
#include "engine/core/FieldReader.h"

namespace rk {
namespace {

struct Lens {
  float near = 0.3f;
  float far = 100.0f;
  void Visit(FieldVisitor& v) {
    v.Field("near", near, {0.01f, 10.0f});
    v.Field("far", far, {1.0f, 10000.0f});
    // Has to follow both fields, or it would compare the defaults. The two ranges overlap, so near
    // 5 with far 2 passes each range check and is refused only here, under the name "near".
    v.Rule(near < far, "near", "a near plane closer than the far one");
  }
};

struct Sample {
  float speed = 1.0f;
  int count = 2;
  bool on = false;
  Vec2 span{0.0f, 1.0f};
  Vec3 offset{0.0f};
  Vec4 colour{1.0f};
  Curve curve;
  std::string label;
  std::vector<Vec4> colours;
  Lens lens;
  float live = 5.0f;  ///< run-time state
  float spare = 7.0f;  ///< may be left out
  // What the bounds limit depends on the type: the value of a number, the parts of a vector, the
  // values of a curve or the length of a list.
  void Visit(FieldVisitor& v) {
    v.Field("speed", speed, {0.0f, 10.0f});
    v.Field("count", count, {1.0f, 5.0f});
    v.Field("on", on);
    v.Span("span", span, {0.0f, 2.0f});
    v.Field("offset", offset, {-5.0f, 5.0f});
    // Colours may be written as "#ff0000" or as [0, 0, 1]; the hex form without alpha gives an
    // alpha of 1.
    v.Field("colour", colour);
    v.Field("curve", curve, {0.0f, 3.0f});
    v.Field("label", label);
    v.Field("colours", colours, {1.0f, 3.0f});
    v.Record("lens", lens);
    // Puts the field in the listing without reading it: data that holds a "live" entry is refused.
    v.State("live", live);
    // May be missing, in which case the default stays. A value that is given must still lie in the
    // range, so 11 is refused.
    v.Optional("spare", spare, {0.0f, 10.0f});
  }
};

// The cases below look for exact pieces of this text, spacing included, so a change here must be
// carried over to them.
const char* kGood = R"({"speed": 2.5, "count": 3, "on": true, "span": [0.5, 1.5], "offset": [1, 2, 3],
  "colour": "#ff0000", "curve": {"keys": [[0, 1], [1, 2]]}, "label": "hi", "colours": [[0, 0, 1]],
  "lens": {"near": 0.5, "far": 50}})";

/// The error reading `text` into a fresh T gives, or "" when it reads.
template <typename T = Sample>
std::string ErrorOf(const std::string& text, const char* file = "sample.json") {
  try {
    // A fresh record for each call, so values read before a refusal cannot leak into the next
    // case.
    T record;
    ReadFields(DataFile::Parse(text, file).root(), record);
  } catch (const DataError& e) {
    return e.what();
  }
  return "";
}

/// `text` (kGood unless given) with one field's text swapped.
std::string With(const std::string& from, const std::string& to, std::string text = kGood) {
  // Only the first match is swapped. If the piece is not there, the check fails and replace then
  // throws std::out_of_range, so a case that no longer fits its base text cannot pass by reading
  // it unchanged.
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

TEST(FieldReader, ReadsEveryDescribedKindAndLeavesStateAlone) {
  Sample s;
  ReadFields(DataFile::Parse(kGood, "sample.json").root(), s);
  EXPECT_FLOAT_EQ(s.speed, 2.5f);
  EXPECT_EQ(s.count, 3);
  EXPECT_TRUE(s.on);
  EXPECT_EQ(s.span, Vec2(0.5f, 1.5f));
  EXPECT_EQ(s.offset, Vec3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(s.colour, Vec4(1.0f, 0.0f, 0.0f, 1.0f));
  // The keys are (0, 1) and (1, 2), so the curve is 2 at time 1.
  EXPECT_FLOAT_EQ(s.curve.Evaluate(1.0f), 2.0f);
  EXPECT_EQ(s.label, "hi");
  ASSERT_EQ(s.colours.size(), 1u);
  EXPECT_FLOAT_EQ(s.lens.near, 0.5f);
  EXPECT_FLOAT_EQ(s.lens.far, 50.0f);
  EXPECT_FLOAT_EQ(s.live, 5.0f);
  EXPECT_FLOAT_EQ(s.spare, 7.0f);  // left out: the default stands
  // Reads into the same record again: `spare` still holds its default 7 and now takes the 3 from
  // the data.
  ReadFields(DataFile::Parse(With("\"on\": true", "\"on\": true, \"spare\": 3"), "sample.json").root(), s);
  EXPECT_FLOAT_EQ(s.spare, 3.0f);
}

TEST(FieldReader, RefusesBadDataNamingFileAndField) {
  struct Case {
    std::string text;
    std::string field;  ///< the path the message must name
  };
  // Each case keeps the rest of the document valid, so the error can only come from the swap. The
  // first adds "sped" but keeps "speed", so that an unknown name is reported and not a missing
  // one.
  const Case cases[] = {
      {With("\"speed\": 2.5", "\"sped\": 2.5, \"speed\": 2.5"), "sample.json: sped: expected one of the known fields"},
      {With("\"far\": 50", "\"far\": 50, \"farr\": 1"), "sample.json: lens.farr: expected one of the known"},
      {With("\"speed\": 2.5, ", ""), "sample.json: speed: expected"},  // missing
      {With("\"speed\": 2.5", "\"speed\": 11"), "sample.json: speed: expected"},
      {With("\"count\": 3", "\"count\": 9"), "sample.json: count:"},
      {With("[0.5, 1.5]", "[1.5, 0.5]"), "sample.json: span: expected [low, high]"},
      {With("[1, 2, 3]", "[1, 2, 30]"), "sample.json: offset:"},
      {With("[[0, 1], [1, 2]]", "[[0, 1], [1, 4]]"), "sample.json: curve: expected curve values"},
      {With("[[0, 0, 1]]", "[]"), "sample.json: colours: expected a list of 1 to 3 colours"},
      {With("\"near\": 0.5", "\"near\": 5, \"unused\": 0") , "sample.json: lens.unused:"},
      {With("\"near\": 0.5, \"far\": 50", "\"near\": 5, \"far\": 2"), "sample.json: lens.near: expected a near plane"},
      {With("\"lens\": {\"near\": 0.5, \"far\": 50}", "\"lens\": 3"), "sample.json: lens: expected an object"},
      {With("\"on\": true", "\"on\": true, \"spare\": 11"), "sample.json: spare:"},
  };
  for (const Case& c : cases) {
    const std::string error = ErrorOf(c.text);
    EXPECT_NE(error.find(c.field), std::string::npos) << c.text << "\n -> " << error;
  }
  EXPECT_NE(ErrorOf(With("\"on\": true", "\"on\": true, \"live\": 1")).find("live"), std::string::npos)
      << "run-time state is not read from data";
}

TEST(FieldList, NamesNestedFieldsByTheirPathAndMarksState) {
  Sample s;
  const auto fields = FieldList::OfRecord(s);
  // Nine fields up to `colours`, two inside the lens, then `live` and `spare`. The lens itself and
  // its rule add no entries.
  ASSERT_EQ(fields.size(), 13u);
  EXPECT_EQ(fields[9].name, "lens.near");
  EXPECT_EQ(fields[10].name, "lens.far");
  EXPECT_EQ(fields[11].name, "live");
  EXPECT_EQ(fields[11].kind, FieldKind::State);
  // The listing holds pointers to the record's own members, so it must not outlive the record.
  EXPECT_EQ(std::get<float*>(fields[0].value), &s.speed);
}

// Lists of records, optional records and groups, choices and texts with a length: what the
// level and track-object files are described with.
enum class Shape { Box, Ball };
// The order of this table is the order in which a refusal lists the names: "expected one of box,
// ball".
constexpr std::pair<Shape, const char*> kShapes[] = {{Shape::Box, "box"}, {Shape::Ball, "ball"}};

struct Pad {
  Shape shape = Shape::Box;
  float radius = 1.0f;
  std::string name;
  void Visit(FieldVisitor& v) {
    // Must come before the radius, because the next line asks for the shape just read.
    v.Choice("shape", shape, kShapes);
    if (shape == Shape::Ball) v.Field("radius", radius, {0.1f, 10.0f});
    // For a text the bounds limit its length: a missing name is fine, but an empty one is refused.
    v.Optional("name", name, {1.0f, 8.0f});
  }
};

struct Layout {
  std::vector<Pad> pads;
  std::optional<Pad> spare;
  float rampLength = 0.0f;
  bool hasRing = false;
  std::vector<std::string> tags;
  void Visit(FieldVisitor& v) {
    v.List("pads", pads, {1.0f, 3.0f});
    // The optional gets a value only if the data has a "spare" entry, and that entry is then
    // checked like any other Pad.
    v.Record("spare", spare);
    // Reads a nested object without a struct of its own: "ramp": {"length": 1} goes into
    // rampLength, and errors name it ramp.length.
    v.Group("ramp", [&] { v.Field("length", rampLength, {0.0f, 5.0f}); });
    // The group has no fields, so its presence is the whole message: "ring": {} sets hasRing, and
    // leaving it out keeps it false.
    v.OptionalGroup("ring", hasRing, [&] { hasRing = true; });
    v.Optional("tags", tags, {0.0f, 2.0f});
  }
};

const char* kLayout = R"({"pads": [{"shape": "box"}, {"shape": "ball", "radius": 2, "name": "b"}],
  "ramp": {"length": 1}})";


TEST(FieldReader, ReadsListsOptionalRecordsGroupsAndChoices) {
  Layout l;
  ReadFields(DataFile::Parse(kLayout, "layout.json").root(), l);
  ASSERT_EQ(l.pads.size(), 2u);
  EXPECT_EQ(l.pads[1].shape, Shape::Ball);
  EXPECT_FLOAT_EQ(l.pads[1].radius, 2.0f);
  EXPECT_EQ(l.pads[1].name, "b");
  EXPECT_FALSE(l.spare.has_value());
  EXPECT_FALSE(l.hasRing);
  EXPECT_FLOAT_EQ(l.rampLength, 1.0f);

  Layout more;
  ReadFields(DataFile::Parse(R"({"pads": [{"shape": "box"}], "spare": {"shape": "box"}, "ramp": {"length": 0},
    "ring": {}, "tags": ["a"]})", "layout.json").root(), more);
  EXPECT_TRUE(more.spare.has_value());
  EXPECT_TRUE(more.hasRing);
  EXPECT_EQ(more.tags, std::vector<std::string>{"a"});

  struct Case {
    std::string from, to;
    std::string message;  ///< what the refusal must say
  };
  // Each `from` is looked up in kLayout, and its first match is swapped. In the case of too many
  // pads, one box becomes three, which with the ball makes four where three are allowed.
  const Case cases[] = {
      {R"("shape": "box"})", R"("shape": "cone"})", "layout.json: pads[0].shape: expected one of box, ball"},
      {R"("radius": 2)", R"("radius": 20)", "layout.json: pads[1].radius:"},
      {R"("name": "b")", R"("name": "")", "layout.json: pads[1].name: expected a text of 1 to 8"},
      {R"("name": "b")", R"("name": "b", "colour": 1)", "layout.json: pads[1].colour: expected one of the known"},
      {R"({"shape": "box"}, )", "", ""},  // one pad is enough
      {R"([{"shape": "box"}, {"shape": "ball", "radius": 2, "name": "b"}])", "[]", "layout.json: pads: expected an array of at least 1"},
      {R"({"shape": "box"}, )", R"({"shape": "box"}, {"shape": "box"}, {"shape": "box"}, )", "layout.json: pads: expected at most 3"},
      {R"("ramp": {"length": 1})", R"("ramp": {"length": 1, "width": 2})", "layout.json: ramp.width:"},
      {R"("ramp": {"length": 1})", R"("ramp": 1)", "layout.json: ramp: expected an object"},
      {R"("ramp": {"length": 1})", R"("ramp": {"length": 1}, "ring": 3)", "layout.json: ring: expected an object"},
      {R"("ramp": {"length": 1})", R"("ramp": {"length": 1}, "spare": {"shape": 1})", "layout.json: spare.shape:"},
      {R"("ramp": {"length": 1})", R"("ramp": {"length": 1}, "tags": ["a", "b", "c"])", "layout.json: tags: expected a list of 0 to 2 names"},
  };
  for (const Case& c : cases) {
    const std::string error = ErrorOf<Layout>(With(c.from, c.to, kLayout), "layout.json");
    // An empty message means the data must be read. It needs a branch of its own, because find("")
    // succeeds on any text.
    if (c.message.empty()) {
      EXPECT_EQ(error, "") << c.to;
    } else {
      EXPECT_NE(error.find(c.message), std::string::npos) << c.to << "\n -> " << error;
    }
  }
}

TEST(FieldList, NamesListItemsByTheirPlace) {
  Layout l;
  // The listing follows the values the record holds at that moment, so it has to be filled first;
  // a default Layout has no pads to list.
  ReadFields(DataFile::Parse(kLayout, "layout.json").root(), l);
  const auto fields = FieldList::OfRecord(l);
  std::vector<std::string> names;
  for (const DescribedField& f : fields) names.push_back(f.name);
  // The box has no radius entry, since its Visit skips that field. Optional fields such as
  // pads[0].name and tags are listed although the data left them out, while choices and the absent
  // spare and ring add nothing.
  EXPECT_EQ(names, (std::vector<std::string>{"pads[0].name", "pads[1].radius", "pads[1].name", "ramp.length", "tags"}));
}

}  // namespace
}  // namespace rk
