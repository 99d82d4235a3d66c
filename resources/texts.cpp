// Written in UTF-8 and compiled with -fexec-charset=GBK, so every narrow
// literal below is stored as code page 936 bytes.
#include "resources/texts.h"

#include "veltrane_version.h"

namespace texts {

const std::string_view kWindowCaption = "Veltrane";

const std::string_view kHelpText =
    "内存修改器使用说明：\r\n"
    "1、载入生涯，进入一场比赛\r\n"
    "2、如果氮气是1个请按ALT+1\r\n"
    "       氮气是2个请按ALT+2\r\n"
    "       氮气是3个请按ALT+3\r\n"
    "   当氮气是0个的时候不要按，这时按ESC点重赛\r\n"
    "3、一般3-5次可以找到氮的地址\r\n"
    "4、当氮气地址只有唯一一个时，会自动锁定\r\n"
    "5、测试时通常一个竞赛日的氮气地址是相同的\r\n"
    "6、首次热键处理只需几十毫秒，每次结束后都有提示音\r\n"
    "7、一个氮气处理完后会发出“叮咚”的声音\r\n"
    "   当锁定氮气后会发出“当当”的声音\r\n"
    "   没有成功或地址丢失时会发出“嘟嘟嘟”的声音\r\n"
    "8、按CTRL+ALT+N清除找到的地址，重新查找\r\n"
    "\r\n"
    "      Veltrane " VELTRANE_VERSION;

const std::string_view kGameNotRunning = "NFS11未运行，请先运行NFS11";
const std::string_view kGameNotRunningOnHotkey =
    "NFS11未运行，请先运行NFS11。并务必进入一个游戏";
const std::string_view kGameRunning = "NFS11已运行，请进入游戏按相应热键";
const std::string_view kResultsFound = "找到结果：";
const std::string_view kPassNumberBefore = "第";
const std::string_view kPassNumberAfter = "次：";
const std::string_view kNoResultsLeft = "找到结果：0，按热键将重新查找";
const std::string_view kNitroLocked = "氮气已锁定";
const std::string_view kNitroLockedCopies = "氮气已锁定（";
const std::string_view kNitroLockedCopiesEnd = "个地址）";
const std::string_view kNoGameAccess = "无法读写NFS11的内存，请以管理员身份运行本工具";
const std::string_view kNitroAddressLost = "氮气地址已丢失，按热键将重新查找";
const std::string_view kSearchCleared = "已清除找到的地址，按热键将重新查找";
const std::string_view kLockedAddressesLost = "锁定的地址丢失";
const std::string_view kLockedAddressesLeft = "个，仍锁定";
const std::string_view kLockedNitroLeftEnd = "个氮气地址";
const std::string_view kLockedMaybeNotNitroEnd = "个，可能已不是氮气";

const std::string_view kHotkeyAlt1Failed = "热键ALT+1注册失败";
const std::string_view kHotkeyAlt2Failed = "热键ALT+2注册失败";
const std::string_view kHotkeyAlt3Failed = "热键ALT+3注册失败";
const std::string_view kHotkeyNewSearchFailed = "热键CTRL+ALT+N注册失败";
const std::string_view kHotkeyTakenCause = "另一个程序已经占用了上面的热键。";
const std::string_view kHotkeyTakenRemedy = "请关闭那个程序（例如别的修改器、截图或录像软件）。";
const std::string_view kHotkeyTakenRetry = "不用重新打开本工具：它每秒重试一次，一秒内热键就能用。";
const std::string_view kHotkeyTakenBoxCloses = "热键全部能用后，这个提示会自己关闭。";

const std::string_view kHotkeyAlt1Name = "ALT+1";
const std::string_view kHotkeyAlt2Name = "ALT+2";
const std::string_view kHotkeyAlt3Name = "ALT+3";
const std::string_view kHotkeyNewSearchName = "CTRL+ALT+N";
const std::string_view kHotkeysWorking = "可用热键：";
const std::string_view kHotkeysTaken = "被占用：";
const std::string_view kHotkeysNone = "无";

}  // namespace texts
