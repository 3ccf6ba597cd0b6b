/*
 * Checks how text becomes a list of lines and which text is refused. FromText takes the content
 * and a name used just for messages; bad content throws a DataError giving that name, the line and
 * the reason.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/TextAsset.h"

namespace rk::test {
namespace {

TEST(TextAsset, SplitsAtEveryLineFeedAndKeepsWholeCharacters) {
  const TextAssetPtr t = TextAsset::FromText("Zoë\nÓlafur\n", "names.txt");
  // Two line feeds make three lines: the last one is empty because the text ends in a line feed.
  EXPECT_EQ(t->Lines(), (std::vector<std::string>{"Zoë", "Ólafur", ""}));
  EXPECT_EQ(TextAsset::FromText("", "names.txt")->Lines(), std::vector<std::string>{""});
}

TEST(TextAsset, BadTextNamesTheFileAndLine) {
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"Ana\nB\xffo\n", "names.txt: line 2: expected UTF-8 text (found a malformed byte)"},
      {"Ana\r\nBo\n", "names.txt: line 1: expected line feeds alone as line breaks (found a carriage return)"},
      {"Ana\nBo\tKa", "names.txt: line 2: expected text without control characters"},
      {std::string("A\0B", 3), "names.txt: line 1: expected text without control characters"},
      {"\xe2\x80\xa8", "names.txt: line 1: expected text without control characters"},  // line separator
  };
  for (const auto& c : cases) {
    try {
      (void)TextAsset::FromText(c.text, "names.txt");
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "accepted " << c.message;
    } catch (const DataError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
  EXPECT_THROW((void)TextAsset::Load("/nonexistent/names.txt"), DataError);
}

}  // namespace
}  // namespace rk::test
