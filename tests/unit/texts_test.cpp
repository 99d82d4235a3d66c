// The program's texts are code page 936 bytes that read as the Chinese texts
// the user is meant to see, as tests/support/expected_texts.txt states them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "resources/texts.h"
#include "tests/support/expected_texts.h"
#include "tests/support/program_texts.h"
#include "tests/support/gbk.h"

namespace {

TEST(Texts, ReadAsTheirChineseWordsInCodePage936) {
  const ExpectedTexts expected = ExpectedTexts::load();
  ASSERT_EQ(expected.problem(), "");
  for (const ProgramText& text : kProgramTexts) {
    SCOPED_TRACE(text.name);
    EXPECT_EQ(gbkToUtf8(*text.gbk), expected.utf8(text.name));
    // Both ways, so that no byte differs that decodes the same.
    EXPECT_EQ(hexBytes(*text.gbk), hexBytes(utf8ToGbk(expected.utf8(text.name))));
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

// The help text's last line names the version of project(); the file says
// {version} there rather than state the version a second time.
TEST(ExpectedTextsFile, ReadsVersionMarksAsTheVersionGiven) {
  const ExpectedTexts texts = ExpectedTexts::parse("one|Veltrane {version}\nother|{version}{version}\n", "1.2.3");
  EXPECT_EQ(texts.utf8("one"), "Veltrane 1.2.3");
  EXPECT_EQ(texts.utf8("other"), "1.2.31.2.3");
}

TEST(ExpectedTextsFile, AnUnknownNameOrAMalformedLineMatchesNoText) {
  const ExpectedTexts texts = ExpectedTexts::parse("known|text\nno bar here\n");
  EXPECT_NE(texts.problem(), "");
  EXPECT_NE(texts.utf8("unknown"), "");
  EXPECT_NE(texts.utf8("unknown"), texts.utf8("known"));
}

}  // namespace
