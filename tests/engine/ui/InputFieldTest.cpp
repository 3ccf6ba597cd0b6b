/*
 * Drives a text field with scripted input events and checks what it keeps, shows and reports. Type
 * and Press queue events for coming frames and then run those frames, so the result can be checked
 * straight after the call. A tap on the centre of the screen gives the focus that typing needs.
 * Two lists collect what the change and end-edit listeners receive.
 */
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace rk::test {
namespace {

struct InputFieldTest : UiFixture {
  InputField* field = nullptr;
  Text* label = nullptr;
  Text* placeholder = nullptr;
  std::vector<std::string> changes, ends;

  // The label and hint stretch over the 600 by 120 box, so 600 is also the width text may fill.
  // The field is wired before the frame runs, so that frame already has its label, hint and limit.
  InputFieldTest() {
    UiImage& box = MakeImage("name", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 120}});
    label = &MakeRect("text", &box.gameObject(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}).AddComponent<Text>();
    placeholder = &MakeRect("hint", &box.gameObject(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}).AddComponent<Text>();
    placeholder->text = "Your name";
    field = &box.gameObject().AddComponent<InputField>();
    field->textComponent = label;
    field->placeholder = placeholder;
    field->characterLimit = 8;
    field->onValueChanged.Add([this](const std::string& s) { changes.push_back(s); });
    field->onEndEdit.Add([this](const std::string& s) { ends.push_back(s); });
    Frames(1);
  }

  // Events are booked by frame number, so the text is set for the next frame and one frame is run
  // to deliver it. The whole string is one event.
  void Type(const std::string& text) {
    engine.input().Script(engine.time().frameCount + 1, InputEvent{InputEvent::Kind::Text, {}, Key::Unknown, text});
    Frames(1);
  }
  // Key down and key up fall on successive frames, hence the two frames; the release keeps the key
  // from staying held.
  void Press(Key k) {
    const auto next = engine.time().frameCount + 1;
    engine.input().Script(next, InputEvent{InputEvent::Kind::KeyDown, {}, k, {}});
    engine.input().Script(next + 1, InputEvent{InputEvent::Kind::KeyUp, {}, k, {}});
    Frames(2);
  }
};

TEST_F(InputFieldTest, TypingNeedsFocusAndKeepsOnlyPrintableCharactersUpToTheLimit) {
  Type("ignored");
  EXPECT_EQ(field->text(), "");
  EXPECT_TRUE(placeholder->enabled());

  Tap({360.0f, 640.0f});
  ASSERT_TRUE(field->isFocused());
  EXPECT_EQ(events.selected(), &field->gameObject());
  Type("Jo\x01\t\n\x7f\xC2\x85");  // controls (C0, DEL, C1) dropped
  EXPECT_EQ(field->text(), "Jo");
  EXPECT_EQ(label->text, "Jo");
  EXPECT_FALSE(placeholder->enabled());
  // "Jo" plus "sé Mar" makes 8 code points but 9 bytes, as é takes two. The whole event gives one
  // change report.
  Type("s\xC3\xA9 Maria Silva");  // cut at 8 characters, counted in code points
  EXPECT_EQ(field->text(), "Jos\xC3\xA9 Mar");
  EXPECT_EQ(changes, (std::vector<std::string>{"Jo", "Jos\xC3\xA9 Mar"}));

  // Four presses remove r, a, M and the space.
  Press(Key::Backspace);
  Press(Key::Backspace);
  Press(Key::Backspace);
  Press(Key::Backspace);
  EXPECT_EQ(field->text(), "Jos\xC3\xA9") << "backspace removes whole characters";
  Press(Key::Backspace);
  EXPECT_EQ(field->text(), "Jos");
  EXPECT_TRUE(ends.empty());

  Press(Key::Enter);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ends, std::vector<std::string>{"Jos"});
  Type("x");
  EXPECT_EQ(field->text(), "Jos");
}

TEST_F(InputFieldTest, TextIsAlsoCutWhereItWouldLeaveTheLabel) {
  // Raised so that wide letters meet the label's width before the count.
  field->characterLimit = 24;
  label->fontSize = 60.0f;
  label->minFontSize = 40.0f;  // measured at the smallest size the label may shrink to
  Tap({360.0f, 640.0f});
  Type(std::string(24, 'W'));
  const std::size_t kept = field->text().size();
  EXPECT_GT(kept, 4u);
  EXPECT_LT(kept, 24u);
  EXPECT_LE(label->face().Width(field->text(), 40.0f), 600.0f);
  // One more W would not fit, give or take 2.4 units, so the cut is not made too early.
  EXPECT_GT(label->face().Width(field->text() + "W", 40.0f), 600.0f - 2.4f);
  Type("W");
  EXPECT_EQ(field->text().size(), kept);  // nothing more fits
  field->SetText(std::string(30, 'i'));
  EXPECT_EQ(field->text(), std::string(24, 'i'));  // narrow letters: the count limit holds
}

TEST_F(InputFieldTest, HoldingBackspaceKeepsDeletingWithTheKeyRepeat) {
  Tap({360.0f, 640.0f});
  Type("Maria");
  const std::uint64_t f = engine.time().frameCount;
  // The press and the two repeats leave Mari, Mar and Ma in turn.
  engine.input().Script(f + 1, InputEvent{InputEvent::Kind::KeyDown, {}, Key::Backspace, {}});
  engine.input().Script(f + 2, InputEvent{InputEvent::Kind::KeyRepeat, {}, Key::Backspace, {}});
  engine.input().Script(f + 3, InputEvent{InputEvent::Kind::KeyRepeat, {}, Key::Backspace, {}});
  engine.input().Script(f + 4, InputEvent{InputEvent::Kind::KeyUp, {}, Key::Backspace, {}});
  engine.input().Script(f + 5, InputEvent{InputEvent::Kind::KeyRepeat, {}, Key::Backspace, {}});  // not held: ignored
  for (int i = 0; i < 6; ++i) engine.Frame(1.0f / 60.0f);
  EXPECT_EQ(field->text(), "Ma");
}

TEST_F(InputFieldTest, EscapeUndoesTheEditAndTappingElsewhereEndsIt) {
  Tap({360.0f, 640.0f});
  Type("Ann");
  Press(Key::Enter);
  Tap({360.0f, 640.0f});
  Type("ie");
  Press(Key::Escape);
  // "Annie" goes back to "Ann", the text this edit began with, and Escape reports that restored
  // text just as Enter reported the first.
  EXPECT_EQ(field->text(), "Ann");
  EXPECT_EQ(ends, (std::vector<std::string>{"Ann", "Ann"}));

  Tap({360.0f, 640.0f});
  Type("!");
  Tap({50.0f, 50.0f});  // nothing there: focus goes
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ends.back(), "Ann!");
}

TEST_F(InputFieldTest, SetTextIsCleanedAndCaretBlinksWhileFocused) {
  // The line break is dropped before the limit cuts: "Verylong name" becomes "Verylong". Cutting
  // first would leave "Verylon".
  field->SetText("Very\nlong name");
  EXPECT_EQ(field->text(), "Verylong");
  field->SetTextWithoutNotify("Bo");
  EXPECT_EQ(changes, std::vector<std::string>{"Verylong"});
  EXPECT_FALSE(label->caretVisible);
  Tap({360.0f, 640.0f});
  int shown = 0, hidden = 0;
  // 120 frames are 2 s, and each state must take more than a quarter of them.
  for (int i = 0; i < 120; ++i) {
    Frames(1);
    (label->caretVisible ? shown : hidden)++;
  }
  EXPECT_GT(shown, 30);
  EXPECT_GT(hidden, 30);
}

TEST_F(InputFieldTest, HidingTheFieldEndsTheEditButDestroyingItTellsNobody) {
  Tap({360.0f, 640.0f});
  Type("Kim");
  // Hiding ends the edit at once, with no frame in between.
  field->gameObject().SetActive(false);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ends, std::vector<std::string>{"Kim"});
  field->gameObject().SetActive(true);
  Tap({360.0f, 640.0f});
  ASSERT_TRUE(field->isFocused());
  engine.Destroy(field->gameObject());
  Frames(1);
  EXPECT_EQ(ends.size(), 1u) << "its listeners may be going down with it";
}

TEST_F(InputFieldTest, ANonInteractableFieldTakesNoFocus) {
  field->gameObject().AddComponent<CanvasGroup>().interactable = false;
  Tap({360.0f, 640.0f});
  EXPECT_FALSE(field->isFocused());
}

}  // namespace
}  // namespace rk::test
