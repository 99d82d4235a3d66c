// The program's texts are code page 936 bytes that read as the Chinese texts
// the user is meant to see, as tests/support/expected_texts.txt states them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "resources/texts.h"
#include "tests/support/expected_texts.h"
#include "tests/unit/gbk.h"

namespace {

TEST(Texts, ReadAsTheirChineseWordsInCodePage936) {
  const ExpectedTexts expected = ExpectedTexts::load();
  ASSERT_EQ(expected.problem(), "");
  struct Case {
    const char* name;
    std::string_view gbk;
  };
  const Case cases[] = {
      {"caption", texts::kWindowCaption},
      {"help", texts::kHelpText},
      {"not_running", texts::kGameNotRunning},
      {"not_running_on_hotkey", texts::kGameNotRunningOnHotkey},
      {"running", texts::kGameRunning},
      {"results_found", texts::kResultsFound},
      {"locked", texts::kNitroLocked},
      {"no_access", texts::kNoGameAccess},
      {"address_lost", texts::kNitroAddressLost},
      {"search_cleared", texts::kSearchCleared},
      {"hotkey_failed_1", texts::kHotkeyAlt1Failed},
      {"hotkey_failed_2", texts::kHotkeyAlt2Failed},
      {"hotkey_failed_3", texts::kHotkeyAlt3Failed},
      {"hotkey_failed_new", texts::kHotkeyNewSearchFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(gbkToUtf8(c.gbk), expected.utf8(c.name));
    // Both ways, so that no byte differs that decodes the same.
    EXPECT_EQ(hexBytes(c.gbk), hexBytes(utf8ToGbk(expected.utf8(c.name))));
  }
}

TEST(Texts, ResultsFoundIsTheseBytes) {
  EXPECT_EQ(hexBytes(texts::kResultsFound), "D5 D2 B5 BD BD E1 B9 FB A3 BA");
}

// How the tests read the file: the format's two rules that a reader could
// get wrong without any text test noticing.
TEST(ExpectedTextsFile, JoinsANamesLinesWithCrLfKeepingLeadingSpaces) {
  const ExpectedTexts texts = ExpectedTexts::parse(
      "# comment\n"
      "one   |first\n"
      "other |x\n"
      "one   |   second\n"
      "one   |\n"
      "one   |last\n");
  EXPECT_EQ(texts.problem(), "");
  EXPECT_EQ(texts.utf8("one"), "first\r\n   second\r\n\r\nlast");
  EXPECT_EQ(texts.utf8("other"), "x");
}

TEST(ExpectedTextsFile, AnUnknownNameOrAMalformedLineMatchesNoText) {
  const ExpectedTexts texts = ExpectedTexts::parse("known|text\nno bar here\n");
  EXPECT_NE(texts.problem(), "");
  EXPECT_NE(texts.utf8("unknown"), "");
  EXPECT_NE(texts.utf8("unknown"), texts.utf8("known"));
}

}  // namespace
