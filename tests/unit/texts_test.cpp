// The program's texts are code page 936 bytes that read as the Chinese texts
// the user is meant to see.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "resources/texts.h"
#include "tests/unit/gbk.h"

namespace {

struct TextCase {
  const char* name;
  std::string_view gbk;
  std::string utf8;
};

std::string helpText() {
  const std::vector<std::string> lines = {
      "内存修改器使用说明：",
      "1、载入生涯，进入一场比赛",
      "2、如果氮气是1个请按ALT+1",
      "       氮气是2个请按ALT+2",
      "       氮气是3个请个按ALT+3",
      "   当氮气是0个的时候不要按，这时按ESC点重赛",
      "3、一般3-5次可以找到氮的地址",
      "4、当氮气地址只有唯一一个时，会自动锁定",
      "5、测试时通常一个竞赛日的氮气地址是相同的",
      "6、首次热键处理较慢，请耐心等下，每次结束后会响一声",
      "7、一个氮气处理完后会发出“叮咚”的声音",
      "   当锁定氮气后会发出“当当”的声音",
      "",
      "      Veltrane 测试版1",
  };
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i == 0 ? "" : "\r\n") + lines[i];
  return text;
}

TEST(Texts, ReadAsTheirChineseWordsInCodePage936) {
  const std::vector<TextCase> cases = {
      {"window caption", texts::kWindowCaption, "Veltrane"},
      {"help text", texts::kHelpText, helpText()},
      {"initial status", texts::kGameNotRunning, "NFS11未运行，请先运行NFS11"},
      {"hotkey before detection", texts::kGameNotRunningOnHotkey,
       "NFS11未运行，请先运行NFS11。并务必进入一个游戏"},
      {"game running", texts::kGameRunning, "NFS11已运行，请进入游戏按相应热键"},
      {"results found", texts::kResultsFound, "找到结果："},
      {"nitro locked", texts::kNitroLocked, "氮气已锁定"},
      {"Alt+1 failed", texts::kHotkeyFailed[0], "热键ALT+1注册失败"},
      {"Alt+2 failed", texts::kHotkeyFailed[1], "热键ALT+2注册失败"},
      {"Alt+3 failed", texts::kHotkeyFailed[2], "热键ALT+3注册失败"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(gbkToUtf8(c.gbk), c.utf8);
    // Both ways, so that no byte differs that decodes the same.
    EXPECT_EQ(hexBytes(c.gbk), hexBytes(utf8ToGbk(c.utf8)));
  }
}

TEST(Texts, ResultsFoundIsTheseBytes) {
  EXPECT_EQ(hexBytes(texts::kResultsFound), "D5 D2 B5 BD BD E1 B9 FB A3 BA");
}

}  // namespace
