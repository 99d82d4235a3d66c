// The end-to-end tests' hands and eyes inside the Wine prefix: reads the
// tool's window and message boxes, drives the stand-in game, holds hotkeys
// and hands a departed game's process identifier to a victim process.
//
//   e2e_driver.exe                 answers commands read from stdin, one JSON
//                                  line on stdout for each command line
//   e2e_driver.exe victim ADDRESS MS   the victim process (victim.h)
//
// Commands:
//   tool                  the "Veltrane" window: caption, pid, responsiveness,
//                         whether minimised, children
//   tool-windows          every top-level window of the tool's window class
//   minimize-tool         minimises the "Veltrane" window
//   clear-text HWND       empties a window's text (a label of the tool's), so
//                         that the same text set again shows
//   dialogs               every top-level #32770 window with its message text
//   click-ok HWND         presses the OK button of a dialog box
//   close-tool, close-game   posts WM_CLOSE to the window
//   close-game-timed LABEL BOUND_MS   closes the game; the milliseconds from
//                         WM_CLOSE to the end of its process, and from then
//                         to the first change of the label's text (-1: none
//                         within BOUND_MS)
//   game                  the stand-in game's window, pid, nitro byte, its copy's
//                         byte (-1: none) and the nitro's address
//   use, refill           lower the game's nitro by one / refill it
//   detach-copy           the game's copy stops following its nitro
//   post-timer ID N       posts N WM_TIMER of that identifier to the tool's window
//   put-nitro VALUE       the game puts VALUE where it kept its nitro
//   unmap-nitro           the game gives the page of its nitro back
//   deny-access, grant-access   the game lets other processes only list it /
//                         do everything (error 0 on success)
//   press-timed LABEL VK BOUND_MS   empties the label, presses Alt+VK
//                         (SendInput); the milliseconds until the label
//                         shows a text again and until its window answers
//                         a message after that (-1: not within BOUND_MS),
//                         and the text
//   watch-lock N BOUND_MS lowers the nitro N times; each time, the milliseconds
//                         until it reads 3 again (-1: not within BOUND_MS)
//   watch-steady MS       the distinct nitro values seen over MS milliseconds
//   processes NAME        identifiers of the processes with that image name
//   hold-hotkey VK, release-hotkey VK   Alt+VK registered by this process
//   reuse-pid PID ADDRESS MS   runs the victim under PID (pid_reuse.h)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/process_list_win32.h"
#include "platform/win_handle.h"
#include "tests/e2e/json_line.h"
#include "tests/e2e/pid_reuse.h"
#include "tests/e2e/e2e_stand_in_layout.h"
#include "tests/support/game_window_protocol.h"
#include "tests/e2e/victim.h"
#include "tests/support/window_probe.h"

namespace {

constexpr wchar_t kToolCaption[] = L"Veltrane";
constexpr wchar_t kToolWindowClass[] = L"VeltraneMainWindow";
constexpr UINT kResponseTimeoutMs = 1000;
constexpr LRESULT kNoAnswer = -1;

using Args = std::vector<std::string>;

uint32_t number(const Args& args, size_t index) {
  return index < args.size() ? static_cast<uint32_t>(std::strtoul(args[index].c_str(), nullptr, 0)) : 0;
}

std::string rectJson(const Rect& rect) {
  char json[64];
  std::snprintf(json, sizeof json, "[%d,%d,%d,%d]", rect.left, rect.top, rect.width, rect.height);
  return json;
}

std::string windowJson(const WindowInfo& window) {
  return JsonLine()
      .field("hwnd", static_cast<int64_t>(reinterpret_cast<uintptr_t>(window.hwnd)))
      .field("pid", static_cast<int64_t>(window.pid))
      .field("class", window.className)
      .field("text", window.text)
      .field("visible", window.visible)
      .raw("rect", rectJson(window.rect))
      .str();
}

HWND handleOf(const Args& args, size_t index) {
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(number(args, index)));
}

HWND gameWindow() { return findMainWindow(stand_in::kGameCaption); }

int nitro() { return static_cast<int>(ask(gameWindow(), stand_in::kReadNitro, kNoAnswer)); }

double nowMs() {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

JsonLine tool(const Args&) {
  HWND window = findMainWindow(kToolCaption);
  if (window == nullptr) return JsonLine().field("found", false);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  RECT client{};
  GetClientRect(window, &client);
  JsonArray children;
  for (const WindowInfo& child : directChildren(window)) children.add(windowJson(child));
  return JsonLine()
      .field("found", true)
      .field("pid", static_cast<int64_t>(pid))
      .field("caption", windowText(window))
      .field("visible", IsWindowVisible(window) != FALSE)
      .field("iconic", IsIconic(window) != FALSE)
      .field("responsive", responds(window, kResponseTimeoutMs))
      .raw("client", rectJson({0, 0, client.right, client.bottom}))
      .raw("children", children.str());
}

JsonLine toolWindows(const Args&) {
  JsonArray list;
  for (const WindowInfo& window : topLevelWindows()) {
    if (window.className != kToolWindowClass) continue;
    list.add(JsonLine()
                 .field("hwnd", static_cast<int64_t>(reinterpret_cast<uintptr_t>(window.hwnd)))
                 .field("pid", static_cast<int64_t>(window.pid))
                 .field("visible", window.visible)
                 .field("iconic", IsIconic(window.hwnd) != FALSE)
                 .raw("rect", rectJson(window.rect))
                 .str());
  }
  return JsonLine().raw("windows", list.str());
}

JsonLine minimizeTool(const Args&) {
  const HWND window = findMainWindow(kToolCaption);
  if (window == nullptr) return JsonLine().field("ok", false);
  ShowWindow(window, SW_MINIMIZE);
  return JsonLine().field("ok", true);
}

JsonLine clearText(const Args& args) {
  DWORD_PTR result = 0;
  const bool ok = SendMessageTimeoutW(handleOf(args, 1), WM_SETTEXT, 0,
                                      reinterpret_cast<LPARAM>(L""), SMTO_ABORTIFHUNG,
                                      kResponseTimeoutMs, &result) != 0 &&
                  result == TRUE;
  return JsonLine().field("ok", ok);
}

JsonLine dialogs(const Args&) {
  JsonArray list;
  for (const WindowInfo& window : topLevelWindows()) {
    if (!isMessageBox(window.hwnd)) continue;
    HWND owner = GetWindow(window.hwnd, GW_OWNER);
    const std::optional<std::wstring> text = messageBoxText(window.hwnd);
    list.add(JsonLine()
                 .field("hwnd", static_cast<int64_t>(reinterpret_cast<uintptr_t>(window.hwnd)))
                 .field("pid", static_cast<int64_t>(window.pid))
                 .field("caption", window.text)
                 .field("visible", window.visible)
                 .field("owner", static_cast<int64_t>(reinterpret_cast<uintptr_t>(owner)))
                 .field("text", text.value_or(std::wstring()))
                 .field("hasText", text.has_value())
                 .str());
  }
  return JsonLine().raw("dialogs", list.str());
}

JsonLine clickOk(const Args& args) {
  if (!pressOk(handleOf(args, 1))) return JsonLine().field("ok", false).field("why", "no IDOK button");
  return JsonLine().field("ok", true);
}

JsonLine closeWindow(HWND window) {
  return JsonLine().field("ok", window != nullptr && PostMessageW(window, WM_CLOSE, 0, 0) != FALSE);
}

struct LabelChange {
  double ms;  // from since; -1 when the text did not change within the bound
  std::wstring text;
};

// Watches the label's text from since until it differs from before, for
// boundMs at most, looking again every pollMs (0: at once).
LabelChange firstChange(HWND label, const std::wstring& before, double since, double boundMs,
                        DWORD pollMs) {
  while (nowMs() - since < boundMs) {
    std::wstring now = windowText(label);
    if (now != before) return {nowMs() - since, now};
    if (pollMs != 0) Sleep(pollMs);
  }
  return {-1, windowText(label)};
}

JsonLine closeGameTimed(const Args& args) {
  const HWND label = handleOf(args, 1);
  const double bound = number(args, 2);
  const HWND window = gameWindow();
  DWORD pid = 0;
  if (window == nullptr || GetWindowThreadProcessId(window, &pid) == 0) {
    return JsonLine().field("ended", false).field("why", "no game window");
  }
  const WinHandle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
  if (!process) return JsonLine().field("ended", false).field("why", "the game does not open");
  const std::wstring before = windowText(label);
  const double posted = nowMs();
  PostMessageW(window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(process.get(), 10000) != WAIT_OBJECT_0) {
    return JsonLine().field("ended", false).field("why", "the game still runs 10 s after WM_CLOSE");
  }
  const double ended = nowMs();
  const LabelChange change = firstChange(label, before, ended, bound, 1);
  return JsonLine()
      .field("ended", true)
      .field("exitMs", static_cast<int64_t>(ended - posted))
      .field("statusMs", static_cast<int64_t>(change.ms))
      .field("before", before)
      .field("status", change.text);
}

JsonLine pressTimed(const Args& args) {
  const HWND label = handleOf(args, 1);
  const WORD key = static_cast<WORD>(number(args, 2));
  const double bound = number(args, 3);
  // Emptied, so that a press that shows the text shown before is seen too.
  const std::wstring before;
  SetWindowTextW(label, before.c_str());
  INPUT keys[4] = {};
  const WORD order[4] = {VK_MENU, key, key, VK_MENU};
  for (int i = 0; i < 4; ++i) {
    keys[i].type = INPUT_KEYBOARD;
    keys[i].ki.wVk = order[i];
    keys[i].ki.dwFlags = i < 2 ? 0 : KEYEVENTF_KEYUP;
  }
  const double pressed = nowMs();
  if (SendInput(4, keys, sizeof keys[0]) != 4) {
    return JsonLine().field("ms", int64_t{-1}).field("status", before);
  }
  // Looked at without a pause: the figure is a millisecond or so.
  const LabelChange change = firstChange(label, before, pressed, bound, 0);
  // The text is there once the handler has set it; the window answers again
  // once the handler, and whatever it waits for, is done.
  DWORD_PTR result = 0;
  const bool answered = SendMessageTimeoutW(GetParent(label), WM_NULL, 0, 0, SMTO_NORMAL,
                                            static_cast<UINT>(bound), &result) != 0;
  const double answeredMs = answered ? nowMs() - pressed : -1;
  char ms[32], answeredText[32];
  std::snprintf(ms, sizeof ms, "%.2f", change.ms);
  std::snprintf(answeredText, sizeof answeredText, "%.2f", answeredMs);
  return JsonLine().raw("ms", ms).raw("answeredMs", answeredText).field("status", change.text);
}

JsonLine game(const Args&) {
  HWND window = gameWindow();
  if (window == nullptr) return JsonLine().field("found", false);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return JsonLine()
      .field("found", true)
      .field("pid", static_cast<int64_t>(pid))
      .field("nitro", static_cast<int64_t>(nitro()))
      .field("copy", static_cast<int64_t>(ask(window, stand_in::kReadCopy, kNoAnswer)))
      .field("address", static_cast<int64_t>(static_cast<uint32_t>(
                            ask(window, stand_in::kNitroAddress, 0))));
}

JsonLine tellGame(UINT message, WPARAM wParam = 0) {
  return JsonLine().field("nitro", static_cast<int64_t>(ask(gameWindow(), message, kNoAnswer, wParam)));
}

JsonLine setGameAccess(UINT message) {
  return JsonLine().field("error", static_cast<int64_t>(ask(gameWindow(), message, kNoAnswer)));
}

JsonLine watchLock(const Args& args) {
  uint32_t rounds = number(args, 1);
  double bound = number(args, 2);
  JsonArray lowered, delays;
  for (uint32_t i = 0; i < rounds; ++i) {
    lowered.add(std::to_string(ask(gameWindow(), stand_in::kUseNitro, kNoAnswer)));
    double start = nowMs(), delay = -1;
    while (nowMs() - start < bound) {
      if (nitro() == e2e_stand_in::kFullNitro) {
        delay = nowMs() - start;
        break;
      }
      Sleep(1);
    }
    delays.add(std::to_string(static_cast<int>(delay)));
    if (delay < 0) break;
    // Lower the next time at another point of the lock's period.
    Sleep(40 + (i * 97) % 300);
  }
  return JsonLine().raw("lowered", lowered.str()).raw("delays", delays.str());
}

// Timer messages nobody asked the tool's window for, as another program may
// post them.
JsonLine postTimer(const Args& args) {
  HWND tool = findMainWindow(kToolCaption);
  uint32_t posted = 0;
  for (uint32_t i = 0; i < number(args, 2); ++i) {
    if (PostMessageW(tool, WM_TIMER, number(args, 1), 0)) ++posted;
    Sleep(5);
  }
  return JsonLine().field("posted", static_cast<int64_t>(posted));
}

JsonLine watchSteady(const Args& args) {
  double span = number(args, 1);
  std::vector<int> seen;
  for (double start = nowMs(); nowMs() - start < span; Sleep(5)) {
    int value = nitro();
    if (seen.empty() || seen.back() != value) seen.push_back(value);
  }
  JsonArray values;
  for (int value : seen) values.add(std::to_string(value));
  return JsonLine().raw("values", values.str());
}

JsonLine processes(const Args& args) {
  const std::string name = args.size() > 1 ? args[1] : "";
  JsonArray pids;
  for (const ProcessRecord& entry : Win32ProcessList().listProcesses()) {
    if (entry.exeName == name) pids.add(std::to_string(entry.pid));
  }
  return JsonLine().raw("pids", pids.str());
}

JsonLine holdHotkey(const Args& args) {
  UINT key = number(args, 1);
  bool held = RegisterHotKey(nullptr, static_cast<int>(key), MOD_ALT, key) != FALSE;
  return JsonLine().field("held", held).field("error", static_cast<int64_t>(held ? 0 : GetLastError()));
}

JsonLine releaseHotkey(const Args& args) {
  UINT key = number(args, 1);
  return JsonLine().field("released", UnregisterHotKey(nullptr, static_cast<int>(key)) != FALSE);
}

JsonLine reusePid(const Args& args) {
  ReuseOutcome outcome = runVictimUnderPid(number(args, 1), Victim{number(args, 2), number(args, 3)});
  return JsonLine()
      .field("reused", outcome.reused)
      .field("attempts", static_cast<int64_t>(outcome.attempts))
      .field("spins", static_cast<int64_t>(outcome.spins))
      .field("victimExit", static_cast<int64_t>(outcome.victimExit))
      .field("failure", outcome.failure.c_str());
}

struct Command {
  const char* name;
  JsonLine (*run)(const Args&);
};

const Command kCommands[] = {
    {"tool", tool},
    {"dialogs", dialogs},
    {"click-ok", clickOk},
    {"close-tool", [](const Args&) { return closeWindow(findMainWindow(kToolCaption)); }},
    {"close-game", [](const Args&) { return closeWindow(gameWindow()); }},
    {"close-game-timed", closeGameTimed},
    {"game", game},
    {"use", [](const Args&) { return tellGame(stand_in::kUseNitro); }},
    {"refill", [](const Args&) { return tellGame(stand_in::kRefill); }},
    {"detach-copy", [](const Args&) { return tellGame(stand_in::kDetachCopy); }},
    {"post-timer", postTimer},
    {"put-nitro", [](const Args& args) { return tellGame(stand_in::kPutNitro, number(args, 1)); }},
    {"unmap-nitro", [](const Args&) { return tellGame(stand_in::kUnmapNitroPage); }},
    {"deny-access", [](const Args&) { return setGameAccess(stand_in::kDenyAccess); }},
    {"grant-access", [](const Args&) { return setGameAccess(stand_in::kGrantAccess); }},
    {"tool-windows", toolWindows},
    {"minimize-tool", minimizeTool},
    {"press-timed", pressTimed},
    {"clear-text", clearText},
    {"watch-lock", watchLock},
    {"watch-steady", watchSteady},
    {"processes", processes},
    {"hold-hotkey", holdHotkey},
    {"release-hotkey", releaseHotkey},
    {"reuse-pid", reusePid},
};

Args split(const char* line) {
  Args args;
  std::string word;
  for (const char* c = line; *c != '\0'; ++c) {
    if (*c == ' ' || *c == '\t' || *c == '\r' || *c == '\n') {
      if (!word.empty()) args.push_back(word);
      word.clear();
    } else {
      word += *c;
    }
  }
  if (!word.empty()) args.push_back(word);
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "victim") == 0) {
    return static_cast<int>(runVictim(std::strtoul(argv[2], nullptr, 0), std::strtoul(argv[3], nullptr, 0)));
  }
  char line[512];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    Args args = split(line);
    if (args.empty()) continue;
    const Command* found = nullptr;
    for (const Command& command : kCommands) {
      if (args[0] == command.name) found = &command;
    }
    if (found == nullptr) {
      JsonLine().field("error", ("unknown command " + args[0]).c_str()).print();
    } else {
      found->run(args).print();
    }
  }
  return 0;
}
