// The search between and across presses: the watch timer dropping bytes
// that move as no nitro count can, late reports, copies of the nitro locked
// together, and the lock's rules for a held count. Driven through the
// handlers the window calls, in the order a race would call them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/detection.h"
#include "engine/hotkey_pass.h"
#include "engine/lock.h"
#include "engine/watch.h"
#include "tests/support/expected_status.h"
#include "tests/unit/fake_game_memory.h"
#include "tests/unit/fake_process_list.h"
#include "tests/support/recording_ui.h"
#include "tests/unit/started_trainer.h"
#include "tests/unit/test_support.h"

namespace {

using Calls = std::vector<std::string>;
using Writes = std::vector<FakeGameMemory::Write>;

constexpr int32_t kNitro = 0x02900ABC;
constexpr int32_t kCopy = 0x02904123;       // a copy the game keeps of the nitro
constexpr int32_t kOther = 0x0290A010;      // a field of the game's own
constexpr int32_t kCompanion = 0x0290F800;  // holds 3 and never moves

class WatchTest : public ::testing::Test {
 public:
  WatchTest() { restart(); }

  // A fresh trainer over fresh memory with the game found, for each row of a
  // table.
  void restart() {
    state = TrainerState{};
    memory = FakeGameMemory(ReadRules::Windows);
    startTrainer(state, memory);
    state.gameProcess = kGameRecord;
    state.gameFound = 1;
  }

  void put(int32_t address, uint8_t value) { memory.setByte(static_cast<uint32_t>(address), value); }
  TrainerPorts ports() { return {ui, memory, processes}; }
  int32_t press(int32_t hotkeyId) { return tap(state, ports(), hotkeyId); }
  void watch(int ticks = 1) {
    for (int i = 0; i < ticks; ++i) onTimerTick(state, ports(), Timer::Watch, 0);
  }
  void lockTick() { onTimerTick(state, ports(), Timer::Lock, 0); }
  bool has(int32_t address) const {
    for (const int32_t candidate : state.candidates) {
      if (candidate == address) return true;
    }
    return false;
  }
  void forget() {
    ui.calls.clear();
    memory.resetCalls();
  }

  TrainerState state;
  RecordingUi ui;
  FakeProcessList processes{{}};
  FakeGameMemory memory{ReadRules::Windows};
};

// Each row: the byte under test holds 3 at the first press, beside a
// companion that holds 3 throughout (so that the press leaves two and no
// lock); the byte then takes the values in turn, one watch tick each.
TEST_F(WatchTest, EachMoveKeptOrDropped) {
  struct Case {
    const char* name;
    std::vector<uint8_t> values;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"unchanged", {3, 3, 3}, true},
      {"one used, then another", {2, 2, 1}, true},
      {"down to 0 one by one", {2, 1, 0}, true},
      {"restarted after a use", {2, 3}, true},
      {"restarted from 0", {2, 1, 0, 3}, true},
      {"two used between two reads", {1}, false},
      {"down by two later", {2, 0}, false},
      {"up by one", {2, 1, 2}, false},
      {"above 3 for one read, then back", {4, 3}, false},
      {"no count at all", {200}, false},
      {"wanders between 1 and 3", {2, 1, 3, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    put(kOther, 3);
    put(kCompanion, 3);
    ASSERT_EQ(press(kAlt3), 1);
    ASSERT_EQ(state.candidates, (CandidateList{kOther, kCompanion}));
    forget();
    for (const uint8_t value : c.values) {
      put(kOther, value);
      watch();
    }
    EXPECT_EQ(has(kOther), c.kept);
    EXPECT_TRUE(has(kCompanion));
    expectCountMatchesList(state);
    EXPECT_TRUE(ui.calls.empty()) << "the watch shows nothing; the next press reports";
    EXPECT_EQ(memory.calls.opens, static_cast<int64_t>(c.values.size())) << "one open a tick";
    EXPECT_TRUE(memory.writes.empty());
    expectHandlesReleased(memory);
  }
}

// The watch drops what the next press would otherwise have had to drop: the
// press after it reports the smaller count.
TEST_F(WatchTest, TheNextPressReportsWhatTheWatchLeft) {
  for (const int32_t address : {kNitro, kCopy, kOther, kCompanion}) put(address, 3);
  ASSERT_EQ(press(kAlt3), 1);
  put(kNitro, 2);
  put(kOther, 7);    // no count
  put(kCopy, 1);     // two down at once
  watch();
  EXPECT_EQ(state.candidates, (CandidateList{kNitro, kCompanion}));
  ui.calls.clear();
  ASSERT_EQ(press(kAlt2), 1);
  EXPECT_EQ(ui.calls, lockingPassCalls());
  EXPECT_EQ(state.candidates, CandidateList{kNitro});
}

// The watch reads only the candidates' pages the kept map holds readable,
// and each tick first asks about its slice of the window, here all of it: a
// page that became a guard page is never touched, and the candidate on it is
// dropped.
TEST_F(WatchTest, ReadsOnlyCandidatePagesReportedReadable) {
  for (const ReadRules rules : {ReadRules::Windows, ReadRules::Wine}) {
    SCOPED_TRACE(rulesName(rules));
    state = TrainerState{};
    memory = FakeGameMemory(rules);
    startTrainer(state, memory);
    state.gameProcess = kGameRecord;
    state.gameFound = 1;
    for (const int32_t address : {kNitro, kCopy, kOther}) put(address, 2);
    ASSERT_EQ(press(kAlt2), 1);
    const uint32_t guarded = static_cast<uint32_t>(kCopy) & ~(kFakePageSize - 1);
    const uint32_t noAccess = static_cast<uint32_t>(kOther) & ~(kFakePageSize - 1);
    memory.setPages(guarded, 1, PageKind::Guard);
    memory.setPages(noAccess, 1, PageKind::NoAccess);
    forget();
    watch(3);
    EXPECT_EQ(state.candidates, CandidateList{kNitro});
    EXPECT_TRUE(memory.touchedPages.empty()) << "a read reached a guard or no-access page";
    EXPECT_EQ(memory.pageKind(guarded), PageKind::Guard) << "the guard is still on";
    for (const auto& [address, size] : memory.blockReads) {
      EXPECT_GE(address, static_cast<uint32_t>(kNitro) & ~(kFakePageSize - 1));
      EXPECT_LE(address + size, guarded) << "only up to the guard page";
    }
    // The window's seven regions (three readable pages, the free memory
    // around them), asked once a tick: fewer than a tick's slice.
    static_assert(kRegionQueriesPerTick > 7);
    EXPECT_EQ(memory.calls.queryRegion, 3 * 7) << "each region once a tick";
  }
}

TEST_F(WatchTest, NothingToWatchReadsNothing) {
  struct Case {
    const char* name;
    void (*reach)(WatchTest&);
  };
  const std::vector<Case> cases = {
      {"game not found",
       [](WatchTest& t) {
         t.put(kNitro, 2);
         t.put(kOther, 2);
         ASSERT_EQ(t.press(kAlt2), 1);
         t.state.gameFound = 0;
       }},
      {"game not found, no search yet", [](WatchTest& t) { t.state.gameFound = 0; }},
      {"a pass is running",
       [](WatchTest& t) {
         t.put(kNitro, 2);
         t.put(kOther, 2);
         ASSERT_EQ(t.press(kAlt2), 1);
         t.state.passBusy = 1;
       }},
      {"a pass is running, no search yet", [](WatchTest& t) { t.state.passBusy = 1; }},
      {"the lock holds", [](WatchTest& t) {
         t.put(kNitro, 2);
         ASSERT_EQ(t.press(kAlt2), 1);
         ASSERT_EQ(t.state.lockEngaged, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    c.reach(*this);
    const CandidateList before = state.candidates;
    put(kNitro, 200);
    forget();
    watch(2);
    EXPECT_EQ(memory.calls.opens, 0);
    EXPECT_EQ(state.candidates, before);
    EXPECT_TRUE(ui.calls.empty());
  }
}

// Until a press has candidates to narrow, each tick reads the whole scanned
// range the system reports readable, and nothing but that: one open, the
// readable pages, no guard or no-access page; it shows and writes nothing.
TEST_F(WatchTest, BeforeAFirstPassEachTickReadsTheWholeRange) {
  struct Case {
    const char* name;
    void (*reach)(WatchTest&);
  };
  const std::vector<Case> cases = {
      {"no search yet", [](WatchTest&) {}},
      {"a first press found nothing", [](WatchTest& t) { ASSERT_EQ(t.press(kAlt1), 1); }},
      {"a narrowing left nothing",
       [](WatchTest& t) {
         t.put(kNitro, 3);
         t.put(kOther, 3);
         ASSERT_EQ(t.press(kAlt3), 1);
         ASSERT_EQ(t.press(kAlt1), 1);
         ASSERT_TRUE(t.state.candidates.empty());
       }},
      {"a new search", [](WatchTest& t) {
         t.put(kNitro, 3);
         t.put(kOther, 3);
         ASSERT_EQ(t.press(kAlt3), 1);
         ASSERT_EQ(t.press(kNewSearchKey), 1);
       }},
  };
  const uint32_t guarded = kGameMemoryStart + 3 * kFakePageSize;
  const uint32_t noAccess = kGameMemoryStart + 9 * kFakePageSize;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    memory.setPages(guarded, 1, PageKind::Guard);
    memory.setPages(noAccess, 2, PageKind::NoAccess);
    c.reach(*this);
    forget();
    watch(3);
    EXPECT_EQ(memory.calls.opens, 3) << "one open a tick";
    uint64_t bytes = 0;
    for (const auto& [address, size] : memory.blockReads) bytes += size;
    EXPECT_EQ(bytes, 3 * (kGamePageCount - 3) * uint64_t{kFakePageSize})
        << "every readable page once a tick";
    EXPECT_TRUE(memory.touchedPages.empty()) << "a read reached a guard or no-access page";
    EXPECT_EQ(memory.pageKind(guarded), PageKind::Guard);
    EXPECT_TRUE(state.candidates.empty());
    EXPECT_TRUE(ui.calls.empty());
    EXPECT_TRUE(memory.writes.empty());
    expectHandlesReleased(memory);
  }
}

// While the game cannot be opened nothing is read, and the count may move
// by more than one step meanwhile: the first read after is held only to the
// range of a count.
TEST_F(WatchTest, ReadsMissedWhileTheGameCannotBeOpenedDropNothing) {
  // The first press's finds share one history until a tick reads them: the
  // first tick after the press may be the one that fails.
  for (const int ticksBefore : {0, 1}) {
    SCOPED_TRACE(std::to_string(ticksBefore) + " ticks read before");
    restart();
    for (const int32_t address : {kNitro, kOther}) put(address, 3);
    ASSERT_EQ(press(kAlt3), 1);
    watch(ticksBefore);
    memory.failOpens(true);
    watch(4);
    EXPECT_EQ(state.candidates, (CandidateList{kNitro, kOther}));
    put(kNitro, 1);  // two used while the tool could not look
    put(kOther, 9);
    memory.failOpens(false);
    watch();
    EXPECT_EQ(state.candidates, CandidateList{kNitro});
    put(kNitro, 3);
    watch();
    put(kNitro, 2);
    watch();
    EXPECT_EQ(state.candidates, CandidateList{kNitro});
    put(kNitro, 0);
    watch();
    EXPECT_TRUE(state.candidates.empty()) << "and the rules hold again";
  }
}

// The player saw 2, the game used one just before his key: Alt+2 finds the
// byte at 1. Its watched history read 2 a moment ago, so it stays; a byte
// that never read 2 goes, and so does one whose 2 lies further back than a
// late report reaches.
TEST_F(WatchTest, ALateReportKeepsTheNitro) {
  constexpr int32_t kLongAgo = 0x02906006;  // went 2 -> 1 long before the press
  constexpr int32_t kNever2 = 0x02907007;   // 3 -> 3 -> 3, never 2 after the first press
  for (const int32_t address : {kNitro, kOther, kLongAgo, kCompanion}) put(address, 3);
  put(kNever2, 3);
  ASSERT_EQ(press(kAlt3), 1);
  put(kNitro, 2);
  put(kOther, 2);
  put(kLongAgo, 2);
  watch(2);
  ASSERT_EQ(press(kAlt2), 1);
  ASSERT_EQ(state.candidates, (CandidateList{kNitro, kLongAgo, kOther}));

  put(kLongAgo, 1);
  watch(kLateReportReads + 2);
  put(kNitro, 1);  // used just before the key
  watch();
  ui.calls.clear();
  ASSERT_EQ(press(kAlt2), 1);
  EXPECT_EQ(state.candidates, (CandidateList{kNitro, kOther}));
  EXPECT_EQ(ui.calls, passCalls(3, 2));

  // The change seen by the press itself: read 2 by the watch, 1 by the press.
  put(kOther, 3);  // restarted: still a count, but it never read 1
  watch();
  put(kNitro, 0);
  ui.calls.clear();
  ASSERT_EQ(press(kAlt1), 1);
  EXPECT_EQ(ui.calls, lockingPassCalls());
  EXPECT_EQ(state.candidates, CandidateList{kNitro});
}

// The player saw 3, the game used one just before his key: Alt+3 finds the
// nitro at 2, since the watch saw it at 3 a moment ago; a byte that simply
// stayed at 2 is no candidate. A later report of 2 fits the nitro; one of 3
// only as long as a late report of that use reaches.
TEST_F(WatchTest, ALateFirstReportFindsTheNitro) {
  constexpr int32_t kBelow = 0x02906006;   // a 1: below what Alt+3 finds
  constexpr int32_t kAbove = 0x02907007;   // a 4: no count
  constexpr int32_t kStayed = 0x02905005;  // a 2 all along
  struct Case {
    const char* name;
    int ticks;  // watch ticks between the two presses
    int32_t hotkey;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"the count he sees now, at once", 0, kAlt2, true},
      {"the count he sees now, later", 4, kAlt2, true},
      {"the same late report at once", 0, kAlt3, true},
      {"the same late report, as far as a late report reaches", kLateReportReads, kAlt3, true},
      {"the same late report, beyond", kLateReportReads + 1, kAlt3, false},
      {"a count it never held", 2, kAlt1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    put(kNitro, 3);
    put(kCompanion, 3);
    put(kBelow, 1);
    put(kAbove, 4);
    put(kStayed, 2);
    watch(kLateReportReads + 2);
    put(kNitro, 2);  // used just before the key
    ASSERT_EQ(press(kAlt3), 1);
    ASSERT_EQ(state.candidates, (CandidateList{kNitro, kCompanion}));
    watch(c.ticks);
    ASSERT_EQ(state.candidates, (CandidateList{kNitro, kCompanion}));
    ASSERT_EQ(press(c.hotkey), 1);
    EXPECT_EQ(has(kNitro), c.kept);
    EXPECT_EQ(has(kCompanion), c.hotkey == kAlt3);
    expectCountMatchesList(state);
  }
}

// Before a first press the watch reads the whole range; the press then keeps
// a byte by how it came to what it reads. Each row: the byte under test
// takes the values in turn, one watch tick each, then holds the last value
// at the press of n, beside a companion at n.
TEST_F(WatchTest, AFirstPressKeepsWhatTheRecentPastAllows) {
  struct Case {
    const char* name;
    std::vector<uint8_t> ticks;
    uint8_t atPress;
    uint8_t n;
    bool kept;
  };
  const auto repeat = [](std::vector<uint8_t> head, uint8_t value, int count) {
    head.insert(head.end(), static_cast<size_t>(count), value);
    return head;
  };
  const std::vector<uint8_t> longAt3 = repeat({}, 3, kLateReportReads + 2);
  const std::vector<Case> cases = {
      {"held n all along", longAt3, 3, 3, true},
      {"came down from n at the press", longAt3, 2, 3, true},
      {"came down from n a tick before", repeat(longAt3, 2, 1), 2, 3, true},
      {"came down from n as long ago as a late report reaches",
       repeat(longAt3, 2, kLateReportReads), 2, 3, true},
      {"came down from n longer ago", repeat(longAt3, 2, kLateReportReads + 1), 2, 3, false},
      {"came down from 2 at the press of 2", repeat({}, 2, 5), 1, 2, true},
      {"stayed one below n", repeat({}, 2, kLateReportReads + 2), 2, 3, false},
      {"stayed one below n since the watch began, a late report's reach ago",
       repeat({}, 2, kLateReportReads), 2, 3, true},
      {"the same, a read longer", repeat({}, 2, kLateReportReads + 1), 2, 3, false},
      {"came to one below n from no count", {200, 200, 2}, 2, 3, false},
      {"came up to one below n", {1, 1, 2}, 2, 3, false},
      {"came down by two at the press", longAt3, 1, 2, false},
      {"moved as no count can, then reads n", {1, 1, 2}, 2, 2, false},
      {"down by two between two reads: two uses", {3, 1, 1}, 1, 1, true},
      {"down by three, then up", {3, 0, 2}, 2, 2, false},
      {"a use after a move no count makes", {0, 2, 1}, 1, 1, false},
      {"a move no count makes, then a restart", {1, 2, 3}, 3, 3, true},
      {"a move no count makes, then memory taken anew", {1, 2, 200, 2}, 2, 2, true},
      {"came down and was restarted", {3, 2, 3}, 3, 3, true},
      {"a late report of 1 finds no 0", repeat({}, 1, 4), 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    put(kCompanion, c.n);
    for (const uint8_t value : c.ticks) {
      put(kOther, value);
      watch();
    }
    put(kOther, c.atPress);
    ASSERT_EQ(press(c.n == 1 ? kAlt1 : c.n == 2 ? kAlt2 : kAlt3), 1);
    EXPECT_EQ(has(kOther), c.kept);
    EXPECT_TRUE(has(kCompanion));
    expectCountMatchesList(state);
  }
}

// While the recent past misses reads of a byte (the game could not be
// opened, or its page was not readable), the count may move any number of
// times: a restart and a use meanwhile (1, then 2) rule nothing out, and the
// byte is started again.
TEST_F(WatchTest, ReadsMissedBeforeAFirstPressRuleNothingOut) {
  const uint32_t nitroPage = static_cast<uint32_t>(kNitro) & ~(kFakePageSize - 1);
  struct Case {
    const char* name;
    std::function<void(WatchTest&, bool missing)> miss;
  };
  const std::vector<Case> cases = {
      {"the game could not be opened",
       [](WatchTest& t, bool missing) { t.memory.failOpens(missing); }},
      {"the page was not readable", [nitroPage](WatchTest& t, bool missing) {
         t.memory.setPages(nitroPage, 1, missing ? PageKind::NoAccess : PageKind::Readable);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    put(kNitro, 1);
    watch(kLateReportReads + 2);
    c.miss(*this, true);
    watch(3);
    c.miss(*this, false);
    put(kNitro, 2);  // restarted and used while the tool could not look
    watch();
    ASSERT_EQ(press(kAlt2), 1);
    EXPECT_EQ(state.candidates, CandidateList{kNitro});
    EXPECT_TRUE(memory.touchedPages.empty());
  }
}

// A byte that simply stayed one below the first report is no candidate, so
// the second report splits what the first kept: the nitro, used between
// the presses, from the bytes that held still. A byte that never moved
// between two different reports cannot be the nitro.
TEST_F(WatchTest, TheSecondPressLocksWhereBytesHeldStill) {
  constexpr int32_t kStayed = 0x02905005;  // a 2 all along
  for (const int32_t address : {kNitro, kOther, kCompanion}) put(address, 3);
  put(kStayed, 2);
  watch(kLateReportReads + 4);
  ASSERT_EQ(press(kAlt3), 1);
  ASSERT_EQ(state.candidates, (CandidateList{kNitro, kOther, kCompanion}));
  put(kNitro, 2);
  watch(6);
  ui.calls.clear();
  ASSERT_EQ(press(kAlt2), 1);
  EXPECT_EQ(ui.calls, lockingPassCalls());
  EXPECT_EQ(state.candidates, CandidateList{kNitro});
}

// Each row: what ends the search (or the recent past) before. The byte that
// is the nitro afterwards moved as no count can before it, so the tool must
// have forgotten that; after it, the watch reads the whole range again: a
// byte that came down a moment ago fits a late report, one that held still
// one below does not.
TEST_F(WatchTest, TheRecentPastStartsAgainOnceTheSearchIsForgotten) {
  constexpr int32_t kLate = 0x02905005;    // 2, and 1 just before the press
  constexpr int32_t kStayed = 0x02906006;  // 1 all along
  FakeProcessList processes{{kGameRecord}};
  struct Case {
    const char* name;
    std::function<void(WatchTest&, FakeProcessList&)> end;
  };
  const auto ruleOutTheNitro = [](WatchTest& t) {
    for (const uint8_t value : {1, 2, 2}) {  // up, not to 3
      t.put(kNitro, value);
      t.watch();
    }
  };
  const std::vector<Case> cases = {
      {"a new search before any press",
       [&](WatchTest& t, FakeProcessList&) {
         ruleOutTheNitro(t);
         ASSERT_EQ(t.press(kNewSearchKey), 1);
       }},
      {"the game's exit and next start",
       [&](WatchTest& t, FakeProcessList& p) {
         ruleOutTheNitro(t);
         p.exit(kGameRecord.pid);
         onGameExited(t.state, t.ui, p);
         t.watch();
         p.setRunning({kGameRecord});
         onDetectionTick(t.state, t.ui, p, t.memory);
         ASSERT_EQ(t.state.gameFound, 1);
       }},
      {"a new search after a press",
       [](WatchTest& t, FakeProcessList&) {
         t.put(kNitro, 3);
         t.put(kOther, 3);
         ASSERT_EQ(t.press(kAlt3), 1);
         ASSERT_EQ(t.press(kNewSearchKey), 1);
       }},
      {"a press that left no candidate",
       [](WatchTest& t, FakeProcessList&) {
         t.put(kNitro, 3);
         t.put(kOther, 3);
         ASSERT_EQ(t.press(kAlt3), 1);
         ASSERT_EQ(t.press(kAlt1), 1);
         ASSERT_TRUE(t.state.candidates.empty());
       }},
      {"a lost lock",
       [](WatchTest& t, FakeProcessList&) {
         t.put(kNitro, 3);
         ASSERT_EQ(t.press(kAlt3), 1);
         ASSERT_EQ(t.state.lockEngaged, 1);
         t.put(kNitro, 200);
         t.lockTick();
         ASSERT_EQ(t.state.lockEngaged, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    c.end(*this, processes);
    put(kNitro, 2);
    put(kOther, 0);
    put(kLate, 2);
    put(kStayed, 1);
    watch(kLateReportReads + 2);
    put(kLate, 1);
    ASSERT_EQ(press(kAlt2), 1);
    EXPECT_EQ(state.candidates, (CandidateList{kNitro, kLate}));
  }
}

// The player reported 2 when both bytes read 2; a moment later, at 3 after
// a use and a restart, he reports 3. The byte that left 3 before his last
// press cannot be what he saw at 3 since: a late report reaches back no
// further than the press before.
TEST_F(WatchTest, ALateReportReachesNoFurtherThanThePressBefore) {
  for (const int32_t address : {kNitro, kOther}) put(address, 3);
  ASSERT_EQ(press(kAlt3), 1);
  put(kNitro, 2);
  put(kOther, 2);
  watch();
  ASSERT_EQ(press(kAlt2), 1);
  ASSERT_EQ(state.candidates, (CandidateList{kNitro, kOther}));
  put(kNitro, 1);
  watch();
  put(kNitro, 3);
  watch();
  ui.calls.clear();
  ASSERT_EQ(press(kAlt3), 1);
  EXPECT_EQ(ui.calls, lockingPassCalls());
  EXPECT_EQ(state.candidates, CandidateList{kNitro});
}

// Both bytes came down from 3 to 2 at the second press's read, which
// reported 2; then the nitro restarts at 3 and the player reports 3. kOther
// still reads 2 after having held 3, but that change was there for the
// player to see at the second press: a late report of 3 reaches no further
// back than it, whatever came between: no tick, or ticks that could not open
// the game (no read, so no reach).
TEST_F(WatchTest, ALateReportReachesNoFurtherThanThePressBeforeWhateverCameBetween) {
  struct Case {
    const char* name;
    int failedTicks;
  };
  const std::vector<Case> cases = {{"no tick", 0}, {"ticks that could not open the game", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    for (const int32_t address : {kNitro, kOther}) put(address, 3);
    watch(3);
    ASSERT_EQ(press(kAlt3), 1);
    watch(3);
    for (const int32_t address : {kNitro, kOther}) put(address, 2);
    ASSERT_EQ(press(kAlt2), 1);
    ASSERT_EQ(state.candidates, (CandidateList{kNitro, kOther}));
    memory.failOpens(true);
    watch(c.failedTicks);
    memory.failOpens(false);
    put(kNitro, 3);
    ui.calls.clear();
    ASSERT_EQ(press(kAlt3), 1);
    EXPECT_EQ(ui.calls, lockingPassCalls());
    EXPECT_EQ(state.candidates, CandidateList{kNitro});
  }
}

// A change long ago is no late report however long the watch ran: the
// reads since it are counted up to a limit, never round to a few again.
TEST_F(WatchTest, AChangeLongAgoFitsNoLateReportAfterAnyNumberOfReads) {
  for (const int32_t address : {kNitro, kOther}) put(address, 3);
  ASSERT_EQ(press(kAlt3), 1);
  put(kOther, 2);
  // 65 s of the watch: past any count of reads that fits in a byte.
  watch(260);
  ASSERT_EQ(state.candidates, (CandidateList{kNitro, kOther}));
  ui.calls.clear();
  ASSERT_EQ(press(kAlt3), 1);
  EXPECT_EQ(ui.calls, lockingPassCalls());
  EXPECT_EQ(state.candidates, CandidateList{kNitro});
}

// A game that keeps a copy of its nitro: no press can split the two. Once
// every read of both has agreed through two changes and a press left them
// both, they are locked together and held at 3; the copy that goes its own
// way stops alone; once none is left the address is lost.
TEST_F(WatchTest, ACopyIsLockedTogetherAndEachStopsOnItsOwn) {
  for (const int32_t address : {kNitro, kCopy, kOther}) put(address, 3);
  ASSERT_EQ(press(kAlt3), 1);
  watch();
  put(kNitro, 2);  // the game's field kOther follows the first use too
  put(kCopy, 2);
  put(kOther, 2);
  watch();
  ui.calls.clear();
  ASSERT_EQ(press(kAlt2), 1);
  EXPECT_EQ(ui.calls, passCalls(2, 3));
  put(kNitro, 1);
  put(kCopy, 1);
  watch(2);
  ui.calls.clear();
  ASSERT_EQ(press(kAlt1), 1);
  EXPECT_EQ(ui.calls, passCalls(3, 2))
      << "two changes in step, but this press split the list: it may split it further";
  put(kNitro, 3);  // a restart
  put(kCopy, 3);
  watch();
  ui.calls.clear();
  ASSERT_EQ(press(kAlt3), 1);
  EXPECT_EQ(ui.calls, (Calls{"timer Lock 300", "cue LockedCue",
                             statusCall("locked_copies", "2" + expectedText("locked_copies_end"))}));

  memory.resetCalls();
  lockTick();
  EXPECT_EQ(memory.writes, (Writes{{kNitro, 3}, {kCopy, 3}}));
  put(kNitro, 2);  // a use: the game lowers both
  put(kCopy, 2);
  lockTick();
  EXPECT_EQ(memory.storedByte(kNitro), std::optional<uint8_t>{3});
  EXPECT_EQ(memory.storedByte(kCopy), std::optional<uint8_t>{3});

  // The copy is rewritten by the game: it stops, the nitro is still held,
  // and the status says one was lost, with the failure cue; the two followed
  // a use together, so the one held is the nitro's.
  put(kCopy, 0);
  ui.calls.clear();
  memory.resetCalls();
  lockTick();
  EXPECT_EQ(memory.writes, (Writes{{kNitro, 3}}));
  EXPECT_EQ(state.candidates, CandidateList{kNitro});
  EXPECT_EQ(state.candidateCount, 1);
  EXPECT_EQ(ui.calls, (Calls{statusCall("locked_lost", "1" + expectedText("locked_left") + "1" +
                                                         expectedText("locked_left_nitro_end")),
                             "cue FailedCue"}))
      << "the status says what is held now";
  EXPECT_EQ(memory.storedByte(kCopy), std::optional<uint8_t>{0}) << "left as the game put it";
  lockTick();
  EXPECT_EQ(memory.writes, (Writes{{kNitro, 3}, {kNitro, 3}}));

  put(kNitro, 77);
  ui.calls.clear();
  memory.resetCalls();
  lockTick();
  EXPECT_TRUE(memory.writes.empty());
  EXPECT_EQ(ui.calls, (Calls{"timer Lock 0", statusCall("address_lost"), "cue FailedCue"}));
  EXPECT_TRUE(state.candidates.empty());
}

// Two bytes that followed the same counts, the copy's change seen a read
// after the nitro's (a copy refreshed once a frame, read in between), are
// still copies and locked together. Two reads apart at the latest change, or
// a change the other never made, they are not: they stay two candidates,
// and nothing is locked.
TEST_F(WatchTest, BytesAReadApartAreCopiesFurtherApartAreNot) {
  struct Case {
    const char* name;
    int copyLateAtFirst;  // reads that see the nitro's change before the copy's
    int copyLateAtLast;
    bool copyRestarts;    // the copy alone restarts and comes down again
    bool locked;
  };
  const std::vector<Case> cases = {
      {"a read late at the first change", 1, 0, false, true},
      {"a read late at the latest change", 0, 1, false, true},
      {"two reads late at the latest change", 0, 2, false, false},
      {"a change the nitro never made", 0, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    for (const int32_t address : {kNitro, kCopy}) put(address, 3);
    ASSERT_EQ(press(kAlt3), 1);
    put(kNitro, 2);
    watch(c.copyLateAtFirst);
    put(kCopy, 2);
    watch();
    ASSERT_EQ(press(kAlt2), 1);
    put(kNitro, 1);
    watch(c.copyLateAtLast);
    put(kCopy, 1);
    if (c.copyRestarts) {
      watch();
      put(kCopy, 3);
      watch();
      put(kCopy, 2);
      watch();
      put(kCopy, 1);
    }
    watch();
    ui.calls.clear();
    ASSERT_EQ(press(kAlt1), 1);
    if (c.locked) {
      EXPECT_EQ(ui.calls, (Calls{"timer Lock 300", "cue LockedCue",
                                 statusCall("locked_copies",
                                            "2" + expectedText("locked_copies_end"))}));
      continue;
    }
    EXPECT_EQ(ui.calls, passCalls(3, 2));
    EXPECT_EQ(state.lockEngaged, 0);
  }
}

// More than four agreeing bytes are not locked: a nitro has few copies, and
// every write into a byte that is not the nitro is one too many.
TEST_F(WatchTest, FiveAgreeingBytesAreNotLocked) {
  const CandidateList five = {0x02900100, 0x02902200, 0x02904300, 0x02906400, 0x02908500};
  for (const int32_t address : five) put(address, 3);
  ASSERT_EQ(press(kAlt3), 1);
  for (const uint8_t count : {2, 1}) {
    for (const int32_t address : five) put(address, count);
    watch();
    ASSERT_EQ(press(count == 2 ? kAlt2 : kAlt1), 1);
  }
  EXPECT_EQ(state.candidates, five);
  EXPECT_EQ(state.lockEngaged, 0);
}

class HeldNitroTest : public WatchTest {
 protected:
  // Locked on the nitro at 2, and held at 3 by one tick.
  void SetUp() override {
    put(kNitro, 2);
    ASSERT_EQ(press(kAlt2), 1);
    ASSERT_EQ(state.lockEngaged, 1);
    lockTick();
    ASSERT_EQ(memory.storedByte(kNitro), std::optional<uint8_t>{3});
    forget();
  }
};

// After the lock's 3 the game can only leave it or use one: any other byte
// there means the address is not the nitro, and nothing is written after.
TEST_F(HeldNitroTest, AfterItsThreeOnlyThreeOrTwo) {
  struct Case {
    uint8_t found;
    bool held;
  };
  const std::vector<Case> cases = {{3, true}, {2, true}, {1, false}, {0, false}, {4, false},
                                   {255, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.found));
    SetUp();
    put(kNitro, c.found);
    lockTick();
    if (c.held) {
      EXPECT_EQ(memory.writes, (Writes{{kNitro, 3}}));
      EXPECT_TRUE(ui.calls.empty());
      EXPECT_EQ(state.candidates, CandidateList{kNitro});
      continue;
    }
    EXPECT_TRUE(memory.writes.empty());
    EXPECT_EQ(ui.calls, (Calls{"timer Lock 0", statusCall("address_lost"), "cue FailedCue"}));
    EXPECT_TRUE(state.candidates.empty());
    EXPECT_EQ(state.lockEngaged, 0);
    lockTick();
    EXPECT_TRUE(memory.writes.empty()) << "no write after the stop";
    EXPECT_EQ(memory.storedByte(kNitro), std::optional<uint8_t>{c.found});
  }
}

// The game used one, the lock's read saw 2 and put 3 back, and the player,
// who saw the 2, presses Alt+2: the lock holds on, its beat untouched.
TEST_F(HeldNitroTest, APressOfTheCountSeenBeforeTheLockPutThreeBackKeepsIt) {
  put(kNitro, 2);
  lockTick();
  ASSERT_EQ(memory.storedByte(kNitro), std::optional<uint8_t>{3});
  ui.calls.clear();
  ASSERT_EQ(press(kAlt2), 1);
  EXPECT_EQ(state.candidates, CandidateList{kNitro});
  EXPECT_EQ(ui.calls, (Calls{"cue LockedCue", statusCall("locked")}));
  memory.resetCalls();
  lockTick();
  EXPECT_EQ(memory.writes, (Writes{{kNitro, 3}}));
}

// A press the locked byte's history contradicts drops it: the byte stayed at
// the lock's 3 while the player's nitro went down, so it is not the nitro.
TEST_F(HeldNitroTest, APressThatContradictsTheLockDropsIt) {
  lockTick();
  lockTick();
  for (int tick = 0; tick < kLateReportReads; ++tick) lockTick();
  ui.calls.clear();
  ASSERT_EQ(press(kAlt2), 1);
  EXPECT_TRUE(state.candidates.empty());
  EXPECT_EQ(ui.calls, passCalls(2, 0));
  memory.resetCalls();
  lockTick();
  EXPECT_TRUE(memory.writes.empty());
}

// Presses faster than the lock's period: not one of them restarts the lock timer.
TEST_F(HeldNitroTest, FastPressesLeaveTheLockToItsBeat) {
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(press(kAlt3), 1);
    ASSERT_EQ(state.candidates, CandidateList{kNitro});
  }
  for (const std::string& call : ui.calls) EXPECT_FALSE(call.starts_with("timer")) << call;
}

// Right after a use the player reports the count he saw, as often as he
// taps: the 3 he saw before the use, while the byte still reads 2, or the 2
// he saw, once the lock has put 3 back. Every such press keeps the lock;
// once the reach of a late report has gone by with the byte at 3, a 2 is a
// report its history contradicts and drops it.
TEST_F(HeldNitroTest, RepeatedPressesOfTheCountSeenAfterAUseKeepTheLock) {
  struct Case {
    const char* name;
    int32_t hotkey;
    bool lockPutThreeBack;
  };
  const std::vector<Case> cases = {
      {"Alt+3 before the lock's next write", kAlt3, false},
      {"Alt+2 before the lock's next write", kAlt2, false},
      {"Alt+2 after the lock put 3 back", kAlt2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    SetUp();
    lockTick();
    put(kNitro, 2);  // a use
    if (c.lockPutThreeBack) lockTick();
    for (int tap = 1; tap <= 5; ++tap) {
      SCOPED_TRACE(tap);
      ui.calls.clear();
      ASSERT_EQ(press(c.hotkey), 1);
      EXPECT_EQ(state.candidates, CandidateList{kNitro});
      EXPECT_EQ(ui.calls, (Calls{"cue LockedCue", statusCall("locked")}));
    }
    memory.resetCalls();
    lockTick();
    EXPECT_EQ(memory.writes, (Writes{{kNitro, 3}}));
  }
  // The count seen was 2 a while ago; the byte has read 3 for longer than a
  // late report reaches.
  for (int tick = 0; tick <= kLateReportReads; ++tick) lockTick();
  ui.calls.clear();
  ASSERT_EQ(press(kAlt2), 1);
  EXPECT_TRUE(state.candidates.empty());
  EXPECT_EQ(ui.calls[1], "cue FailedCue");
}

// The lock engaged on a 2 and its first tick wrote the 3: that write is the
// byte's latest change, so the player who saw the 2 and presses Alt+2 again
// keeps the lock.
TEST_F(HeldNitroTest, APressOfTheCountTheLockEngagedOnKeepsItAfterTheFirstWrite) {
  ASSERT_EQ(press(kAlt2), 1);
  EXPECT_EQ(state.candidates, CandidateList{kNitro});
  EXPECT_EQ(ui.calls, (Calls{"cue LockedCue", statusCall("locked")}));
}

// Two to four bytes that agreed through exactly two changes, at a press that
// split them no further, are locked together; five are not.
TEST_F(WatchTest, UpToFourCopiesLockAtThePressAfterTheirSecondChange) {
  const CandidateList bytes = {0x02900100, 0x02902200, 0x02904300, 0x02906400, 0x02908500};
  for (size_t count = 2; count <= bytes.size(); ++count) {
    SCOPED_TRACE(count);
    restart();
    const CandidateList copies(bytes.begin(), bytes.begin() + static_cast<long>(count));
    for (const int32_t address : copies) put(address, 3);
    ASSERT_EQ(press(kAlt3), 1);
    for (const int32_t address : copies) put(address, 2);
    watch();
    ASSERT_EQ(press(kAlt2), 1);
    ASSERT_EQ(state.lockEngaged, 0) << "one change in step may be chance";
    for (const int32_t address : copies) put(address, 1);
    watch();
    ASSERT_EQ(press(kAlt1), 1);
    EXPECT_EQ(state.candidates, copies);
    EXPECT_EQ(state.lockEngaged, count <= kMostLockedCopies ? 1 : 0);
  }
}

}  // namespace
