// The Win32 platform layer and the engine against a live stand-in game.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "engine/detection.h"
#include "engine/hotkey_pass.h"
#include "engine/lock.h"
#include "engine/readable_memory.h"
#include "engine/scan.h"
#include "engine/scoped_game_handle.h"
#include "engine/watch.h"
#include "platform/game_memory_win32.h"
#include "platform/process_list_win32.h"
#include "platform/process_times.h"
#include "tests/support/expected_status.h"
#include "tests/support/process_access.h"
#include "tests/support/recording_ui.h"
#include "tests/support/scanned_range.h"
#include "tests/win/stand_in_process.h"
#include "tests/win/win_stand_in_layout.h"

namespace {

// Memory in the stand-in that no planted byte and no scan touches.
constexpr uint32_t kScratch = 0x1FFF8000;
// First address of the hole Wine leaves unmapped.
constexpr uint32_t kHole = 0x20000000;

class StandInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(standIn_.failure(), "");
    const std::optional<ProcessRecord> listed = listedProcess(processes_, standIn_.pid());
    ASSERT_TRUE(listed.has_value()) << "pid " << standIn_.pid() << " not in the process list";
    record_ = *listed;
  }

  StandInProcess standIn_;
  Win32ProcessList processes_;
  Win32GameMemory memory_;
  ProcessRecord record_;
};

uint8_t plantedOr(uint32_t address, uint8_t otherwise) {
  for (const win_stand_in::PlantedByte& planted : win_stand_in::kPlanted) {
    if (planted.address == address) return planted.value;
  }
  return otherwise;
}

// --- process list ---

TEST_F(StandInTest, ListsProcessesByIdentifierAndFileNameWithoutOpeningThem) {
  const std::vector<ProcessRecord> listed = processes_.listProcesses();
  struct Case {
    const char* process;
    DWORD pid;
    const char* exeName;
  };
  const Case cases[] = {
      {"the stand-in", standIn_.pid(), "nfs.dat"},
      {"this program", GetCurrentProcessId(), "win_platform_tests.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.process);
    const auto entry = std::find_if(listed.begin(), listed.end(), [&](const ProcessRecord& r) {
      return r.pid == static_cast<int32_t>(c.pid);
    });
    ASSERT_NE(entry, listed.end());
    EXPECT_EQ(entry->exeName, c.exeName);
    EXPECT_EQ(entry->startTime, 0u) << "a listing reads no start time: it opens nothing";
  }
}

// --- holding the game ---

TEST_F(StandInTest, HoldingReadsTheNameAndStartTimeThroughTheHandle) {
  struct Case {
    const char* process;
    DWORD pid;
    const char* exeName;
    HANDLE own;
  };
  const Case cases[] = {
      {"the stand-in", standIn_.pid(), "nfs.dat", standIn_.process()},
      {"this program", GetCurrentProcessId(), "win_platform_tests.exe", GetCurrentProcess()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.process);
    const std::optional<ProcessRecord> held = processes_.holdGame(static_cast<int32_t>(c.pid));
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(held->pid, static_cast<int32_t>(c.pid));
    EXPECT_EQ(held->exeName, c.exeName);
    EXPECT_EQ(held->startTime, processStartTime(c.own));
    ASSERT_NE(processes_.heldGame(), nullptr);
    EXPECT_EQ(WaitForSingleObject(processes_.heldGame(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "a running process is not signalled";
  }
  processes_.releaseGame();
  EXPECT_EQ(processes_.heldGame(), nullptr);
  EXPECT_EQ(processes_.holdGame(0), std::nullopt) << "identifier 0 names no process to hold";
  EXPECT_EQ(processes_.heldGame(), nullptr);
}

TEST_F(StandInTest, HeldGameIsSignalledWhenItExits) {
  ASSERT_TRUE(processes_.holdGame(static_cast<int32_t>(standIn_.pid())).has_value());
  const HANDLE held = processes_.heldGame();
  ASSERT_NE(held, nullptr);
  ASSERT_TRUE(standIn_.stop());
  EXPECT_EQ(WaitForSingleObject(held, 5000), WAIT_OBJECT_0);
}

// Between a listing and the open the game can exit while another program
// still holds a handle on it, so that it still opens: it is not held.
TEST_F(StandInTest, AnExitedProcessIsNotHeld) {
  const WinHandle other(OpenProcess(SYNCHRONIZE, FALSE, standIn_.pid()));
  ASSERT_TRUE(other);
  const DWORD pid = standIn_.pid();
  ASSERT_TRUE(standIn_.stop());
  ASSERT_EQ(WaitForSingleObject(other.get(), 5000), WAIT_OBJECT_0);
  EXPECT_EQ(processes_.holdGame(static_cast<int32_t>(pid)), std::nullopt);
  EXPECT_EQ(processes_.heldGame(), nullptr);
}

// --- opening the game ---

TEST_F(StandInTest, OpensOnlyTheProcessThatWasListed) {
  struct Case {
    const char* situation;
    ProcessRecord record;
    bool opens;
  };
  const Case cases[] = {
      {"the listed record", record_, true},
      {"same pid, started one tick later", {record_.pid, record_.exeName, record_.startTime + 1}, false},
      {"same pid, started earlier", {record_.pid, record_.exeName, record_.startTime - 10000000}, false},
      {"same pid, start time unknown", {record_.pid, record_.exeName, 0}, false},
      {"no process", {0, "", 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.situation);
    const GameHandle handle = memory_.openGame(c.record);
    EXPECT_EQ(handle != nullptr, c.opens);
    memory_.closeGame(handle);
  }
}

// A game run as administrator lets a program of an ordinary user list it and
// wait for its exit, and nothing more: the game is held, yet does not open.
// The open asks for reading, writing and querying memory and no more, so a
// game that allows just that opens.
TEST_F(StandInTest, OpensTheGameOnlyWhereItsAccessListAllowsItsMemoryToBeReadAndWritten) {
  struct Case {
    const char* allowed;
    const char* sddl;
    bool opens;
  };
  // 0x101000 is listing and waiting; 0x8 VM_OPERATION, 0x10 VM_READ,
  // 0x20 VM_WRITE, 0x400 QUERY_INFORMATION.
  const Case cases[] = {
      {"everything", stand_in::kFullAccess, true},
      {"listing, the memory and the full query", "D:P(A;;0x101438;;;WD)", true},
      {"all that but writing memory", "D:P(A;;0x101418;;;WD)", false},
      {"all that but reading memory", "D:P(A;;0x101428;;;WD)", false},
      {"all that but the memory operations", "D:P(A;;0x101430;;;WD)", false},
      {"all that but the full query", "D:P(A;;0x101038;;;WD)", false},
      {"listing only, as a game run as administrator", stand_in::kListOnlyAccess, false},
      {"everything again", stand_in::kFullAccess, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.allowed);
    ASSERT_TRUE(standIn_.setAccess(c.sddl));
    const std::optional<ProcessRecord> held = processes_.holdGame(static_cast<int32_t>(standIn_.pid()));
    ASSERT_TRUE(held.has_value()) << "holding asks for no more than listing";
    EXPECT_EQ(held->exeName, "nfs.dat");
    EXPECT_EQ(held->startTime, record_.startTime);
    const GameHandle handle = memory_.openGame(*held);
    EXPECT_EQ(handle != nullptr, c.opens);
    if (handle != nullptr) {
      EXPECT_EQ(memory_.readByte(handle, 0x02A00FFF), 3) << "opened, its memory reads";
    }
    memory_.closeGame(handle);
    processes_.releaseGame();
  }
}

TEST(DeniedStandInTest, AGameDenyingAccessFromItsStartIsHeldButOpensOnlyOnceItGrantsIt) {
  StandInProcess game(L"--deny-access");
  ASSERT_EQ(game.failure(), "");
  Win32ProcessList processes;
  Win32GameMemory memory;
  const std::optional<ProcessRecord> held = processes.holdGame(static_cast<int32_t>(game.pid()));
  ASSERT_TRUE(held.has_value());
  EXPECT_EQ(held->exeName, "nfs.dat");
  EXPECT_EQ(held->startTime, processStartTime(game.process()));
  EXPECT_EQ(WaitForSingleObject(processes.heldGame(), 0), static_cast<DWORD>(WAIT_TIMEOUT));

  const GameHandle denied = memory.openGame(*held);
  EXPECT_EQ(denied, nullptr);
  memory.closeGame(denied);

  ASSERT_TRUE(game.setAccess(stand_in::kFullAccess));
  const GameHandle granted = memory.openGame(*held);
  EXPECT_NE(granted, nullptr);
  EXPECT_EQ(memory.readByte(granted, 0x02A00FFF), 3);
  memory.closeGame(granted);
}

// --- single bytes ---

TEST_F(StandInTest, ReadsEveryPlantedByte) {
  const ScopedGameHandle game(memory_, record_);
  ASSERT_TRUE(game.isOpen());
  for (const win_stand_in::PlantedByte& planted : win_stand_in::kPlanted) {
    SCOPED_TRACE(testing::Message() << std::hex << planted.address);
    EXPECT_EQ(memory_.readByte(game.handle(), static_cast<int32_t>(planted.address)), planted.value);
  }
}

TEST_F(StandInTest, ReadingUnmappedMemoryFails) {
  const ScopedGameHandle game(memory_, record_);
  ASSERT_TRUE(game.isOpen());
  EXPECT_EQ(memory_.readByte(game.handle(), static_cast<int32_t>(kHole)), std::nullopt);
  EXPECT_EQ(memory_.readByte(nullptr, static_cast<int32_t>(scanned::kFirst)), std::nullopt);
}

TEST_F(StandInTest, WritesExactlyOneByteIntoTheStandIn) {
  {
    const ScopedGameHandle game(memory_, record_);
    ASSERT_TRUE(game.isOpen());
    EXPECT_TRUE(memory_.writeByte(game.handle(), static_cast<int32_t>(kScratch), 0x5A));
  }
  EXPECT_EQ(standIn_.reportedByte(kScratch - 1), 0);
  EXPECT_EQ(standIn_.reportedByte(kScratch), 0x5A);
  EXPECT_EQ(standIn_.reportedByte(kScratch + 1), 0);
}

// Where nothing is mapped the write fails and says so; so does a page the
// game gave back, which Wine still reports as committed.
TEST_F(StandInTest, WritingWhereNothingIsMappedFails) {
  constexpr uint32_t kGivenBack = win_stand_in::kPieces[1].base + 0x1000;
  ASSERT_TRUE(standIn_.unmapPage(kGivenBack));
  const ScopedGameHandle game(memory_, record_);
  ASSERT_TRUE(game.isOpen());
  const std::optional<MemoryRegion> region = memory_.queryRegion(game.handle(), kGivenBack);
  ASSERT_TRUE(region.has_value());
  EXPECT_TRUE(region->committed) << "the page is reported as it was";
  struct Case {
    const char* where;
    GameHandle handle;
    uint32_t address;
  };
  const Case cases[] = {
      {"the hole", game.handle(), kHole},
      {"a page given back", game.handle(), kGivenBack + 0x10},
      {"no handle", nullptr, kScratch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    EXPECT_FALSE(memory_.writeByte(c.handle, static_cast<int32_t>(c.address), 0x5A));
    EXPECT_EQ(memory_.readByte(c.handle, static_cast<int32_t>(c.address)), std::nullopt);
  }
  EXPECT_EQ(standIn_.reportedByte(kScratch), 0) << "the write without a handle went somewhere";
  // The pages either side are untouched.
  EXPECT_EQ(memory_.readByte(game.handle(), static_cast<int32_t>(kGivenBack - 1)), 3);
  EXPECT_EQ(memory_.readByte(game.handle(), static_cast<int32_t>(kGivenBack + 0x1000)), 0);
}

// --- blocks and regions ---

TEST_F(StandInTest, ReadsAWholePieceInOneBlock) {
  const ScopedGameHandle game(memory_, record_);
  ASSERT_TRUE(game.isOpen());
  const win_stand_in::Piece piece = win_stand_in::kPieces[1];
  std::vector<uint8_t> bytes(piece.committedSize, 0xEE);
  ASSERT_EQ(memory_.readBlock(game.handle(), piece.base, bytes.data(), bytes.size()), piece.committedSize);
  for (uint32_t i = 0; i < piece.committedSize; ++i) {
    ASSERT_EQ(bytes[i], plantedOr(piece.base + i, 0)) << std::hex << "at " << piece.base + i;
  }
}

TEST_F(StandInTest, BlockReadOfUnmappedMemoryCopiesNothing) {
  const ScopedGameHandle game(memory_, record_);
  ASSERT_TRUE(game.isOpen());
  std::vector<uint8_t> bytes(0x1000);
  EXPECT_EQ(memory_.readBlock(game.handle(), kHole, bytes.data(), bytes.size()), 0u);
  EXPECT_EQ(memory_.readBlock(nullptr, win_stand_in::kPieces[1].base, bytes.data(), bytes.size()), 0u);
}

// A span from readable into unreadable memory: the block read may copy only
// leading bytes (Windows) or nothing at all (Wine), never more.
TEST_F(StandInTest, BlockReadIntoTheHoleCopiesAtMostTheReadablePart) {
  const ScopedGameHandle game(memory_, record_);
  ASSERT_TRUE(game.isOpen());
  const uint32_t begin = kHole - 0x2000;
  std::vector<uint8_t> bytes(0x4000, 0xEE);
  const size_t copied = memory_.readBlock(game.handle(), begin, bytes.data(), bytes.size());
  EXPECT_LE(copied, 0x2000u);
  for (size_t i = 0; i < copied; ++i) {
    ASSERT_EQ(bytes[i], plantedOr(begin + static_cast<uint32_t>(i), 0));
  }
}

TEST_F(StandInTest, BlockReaderGivesEveryAddressTheOutcomeOfAOneByteRead) {
  const ScopedGameHandle game(memory_, record_);
  ASSERT_TRUE(game.isOpen());
  // The hole is there: the last byte before it reads, the first in it does not.
  ASSERT_EQ(memory_.readByte(game.handle(), static_cast<int32_t>(kHole - 1)), 2);
  ASSERT_EQ(memory_.readByte(game.handle(), static_cast<int32_t>(kHole)), std::nullopt);

  // Both ways of reading: blocks with page-by-page retries, and the whole
  // stretch at once as for memory reported readable, which this is not.
  const AddressRange range{kHole - 0x3001, kHole + 0x1800};
  for (const bool whole : {false, true}) {
    SCOPED_TRACE(whole ? "read as reported readable" : "read in blocks");
    std::map<uint32_t, uint8_t> visited;
    const PieceVisitor visit = [&](uint32_t address, const uint8_t* bytes, size_t size) {
      for (size_t i = 0; i < size; ++i) {
        EXPECT_TRUE(visited.emplace(address + static_cast<uint32_t>(i), bytes[i]).second)
            << "visited twice: " << std::hex << address + i;
      }
    };
    BlockReader reader(game, kBlockSize);
    if (whole) {
      reader.readReportedReadable(range, visit);
    } else {
      reader.read(range, kBlockSize, visit);
    }
    for (uint32_t address = range.begin; address < range.end; ++address) {
      const std::optional<uint8_t> single =
          memory_.readByte(game.handle(), static_cast<int32_t>(address));
      const auto block = visited.find(address);
      const std::optional<uint8_t> fromBlock =
          block == visited.end() ? std::nullopt : std::optional<uint8_t>(block->second);
      ASSERT_EQ(fromBlock, single) << "at " << std::hex << address;
    }
  }
}

TEST_F(StandInTest, DescribesCommittedAndReservedRegions) {
  const ScopedGameHandle game(memory_, record_);
  ASSERT_TRUE(game.isOpen());
  const win_stand_in::Piece piece = win_stand_in::kPieces[1];
  const uint32_t address = piece.base + 0x1234;
  const std::optional<MemoryRegion> inside = memory_.queryRegion(game.handle(), address);
  ASSERT_TRUE(inside.has_value());
  // Wine may describe a piece as more than one region; each lies inside it.
  EXPECT_LE(piece.base, inside->base);
  EXPECT_LE(inside->base, address);
  EXPECT_LT(address, inside->base + inside->size);
  EXPECT_LE(inside->base + inside->size, piece.base + piece.committedSize);
  EXPECT_TRUE(inside->committed);
  EXPECT_TRUE(inside->readable);

  const std::optional<MemoryRegion> after = memory_.queryRegion(game.handle(), piece.base + piece.committedSize);
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after->base, piece.base + piece.committedSize);
  EXPECT_FALSE(after->committed);
  EXPECT_FALSE(after->readable);
}

// Reads decide what can be read; the protection only says what to expect.
TEST_F(StandInTest, ReportsNoAccessAndGuardPagesAsCommittedButNotReadable) {
  const ScopedGameHandle game(memory_, record_);
  ASSERT_TRUE(game.isOpen());
  const struct {
    const char* page;
    uint32_t address;
    bool readable;
  } cases[] = {
      {"read-write", win_stand_in::kReadWritePage, true},
      {"no access", win_stand_in::kNoAccess[0].base, false},
      {"guard", win_stand_in::kGuard[0].base, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    const std::optional<MemoryRegion> region = memory_.queryRegion(game.handle(), c.address + 0x10);
    ASSERT_TRUE(region.has_value());
    EXPECT_EQ(region->base, c.address);
    EXPECT_EQ(region->size, 0x1000u);
    EXPECT_TRUE(region->committed);
    EXPECT_EQ(region->readable, c.readable);
  }
}

// --- the engine over the stand-in ---

class EngineOverStandInTest : public StandInTest {
 protected:
  TrainerState stateFor(const ProcessRecord& game) {
    TrainerState state;
    initPassState(state);
    state.gameFound = 1;
    state.gameProcess = game;
    return state;
  }
};

TEST_F(EngineOverStandInTest, FirstPassFindsExactlyThePlantedBytesOfTheRange) {
  for (const uint8_t n : {1, 2, 3}) {
    SCOPED_TRACE(testing::Message() << "n = " << int{n});
    CandidateList expected;
    for (const win_stand_in::PlantedByte& planted : win_stand_in::kPlanted) {
      // A report of n finds n, and for n of 2 or 3 n - 1 too (a late report).
      const bool found = planted.value == n || (n >= 2 && planted.value == n - 1);
      if (found && planted.address >= scanned::kFirst && planted.address < scanned::kEnd) {
        expected.push_back(static_cast<int32_t>(planted.address));
      }
    }
    std::sort(expected.begin(), expected.end());
    TrainerState state = stateFor(record_);
    firstPass(state, memory_, n);
    EXPECT_EQ(state.candidates, expected);
    EXPECT_EQ(state.candidateCount, static_cast<int32_t>(expected.size()));
  }
}

TEST_F(EngineOverStandInTest, NarrowPassDropsACandidateTheGameChanged) {
  TrainerState state = stateFor(record_);
  firstPass(state, memory_, 3);
  ASSERT_EQ(state.candidates, (CandidateList{0x02830FFF, 0x02A00FFF, 0x02A01000, 0x02A02FFF,
                                             0x02C2ABCD, 0x02FFFFFF, 0x03000000}));
  {
    const ScopedGameHandle game(memory_, record_);
    memory_.writeByte(game.handle(), 0x02A01000, 1);
  }
  // Two down at once is no count's move; the 2s, a use just before the first
  // press as far as anything shows, still fit a late report of 3.
  narrowPass(state, memory_, 3);
  EXPECT_EQ(state.candidates, (CandidateList{0x02830FFF, 0x02A00FFF, 0x02A02FFF, 0x02C2ABCD,
                                             0x02FFFFFF, 0x03000000}));
  EXPECT_EQ(state.candidateCount, 6);
}

TEST_F(EngineOverStandInTest, LockTickWritesThreeIntoTheStandIn) {
  constexpr uint32_t kLocked = 0x02A02FFF;  // planted 2
  TrainerState state = stateFor(record_);
  state.candidates = {static_cast<int32_t>(kLocked)};
  state.candidateCount = 1;
  state.lockEngaged = 1;
  RecordingUi ui;
  onLockTick(state, ui, memory_);
  EXPECT_EQ(standIn_.reportedByte(kLocked), kLockValue);
  EXPECT_EQ(standIn_.reportedByte(kLocked + 1), std::nullopt);  // reserved, untouched
  EXPECT_EQ(standIn_.reportedByte(kLocked - 1), 0);
  EXPECT_TRUE(ui.calls.empty()) << "the lock keeps running, silent";
}

// Every read the engine asks of the platform, passed on to it.
class ReadRecordingMemory final : public GameMemory {
 public:
  explicit ReadRecordingMemory(GameMemory& memory) : memory_(memory) {}

  // {address, size} of every readByte and readBlock.
  std::vector<std::pair<uint32_t, uint32_t>> reads;

  GameHandle openGame(const ProcessRecord& game) override { return memory_.openGame(game); }
  void closeGame(GameHandle handle) override { memory_.closeGame(handle); }
  std::optional<uint8_t> readByte(GameHandle handle, int32_t address) override {
    reads.emplace_back(static_cast<uint32_t>(address), 1);
    return memory_.readByte(handle, address);
  }
  bool writeByte(GameHandle handle, int32_t address, uint8_t value) override {
    return memory_.writeByte(handle, address, value);
  }
  size_t readBlock(GameHandle handle, uint32_t address, uint8_t* out, size_t size) override {
    reads.emplace_back(address, static_cast<uint32_t>(size));
    return memory_.readBlock(handle, address, out, size);
  }
  std::optional<MemoryRegion> queryRegion(GameHandle handle, uint32_t address) override {
    return memory_.queryRegion(handle, address);
  }

 private:
  GameMemory& memory_;
};

// Wine reads no-access and guard pages of another process, where Windows
// fails the read, and on Windows a read of a guard page takes its guard off:
// neither is ever asked for, by the first pass, the narrowing, the watch or
// the lock, whose candidates here lie on such pages and beside them.
TEST_F(EngineOverStandInTest, NoReadIsAskedOfNoAccessOrGuardPages) {
  ReadRecordingMemory recording(memory_);
  const stand_in::Span forbidden[] = {win_stand_in::kNoAccess[0], win_stand_in::kGuard[0]};
  const auto expectNoneForbidden = [&](const char* step) {
    EXPECT_FALSE(recording.reads.empty()) << step << " read nothing";
    for (const auto& [address, size] : recording.reads) {
      for (const stand_in::Span& span : forbidden) {
        EXPECT_TRUE(address + size <= span.base || address >= span.end())
            << step << ": a read of " << size << " bytes at 0x" << std::hex << address
            << " reaches the page at 0x" << span.base;
      }
    }
    recording.reads.clear();
  };
  for (const uint8_t n : {1, 2, 3}) {
    TrainerState state = stateFor(record_);
    firstPass(state, recording, n);
    expectNoneForbidden("first pass");
  }
  {
    TrainerState state = stateFor(record_);
    onWatchTick(state, recording);  // before a first pass: the whole range
    expectNoneForbidden("watch before a first pass");
  }

  constexpr int32_t kBeside = win_stand_in::kReadWritePage + 0x10;
  {
    const ScopedGameHandle game(memory_, record_);
    ASSERT_TRUE(memory_.writeByte(game.handle(), kBeside, 2));
  }
  const CandidateList onAndBeside = {kBeside,
                                     static_cast<int32_t>(win_stand_in::kNoAccess[0].base + 0x10),
                                     static_cast<int32_t>(win_stand_in::kGuard[0].base + 0x10)};
  TrainerState state = stateFor(record_);
  state.firstPassPending = 0;
  state.candidates = onAndBeside;
  state.candidateCount = 3;
  onWatchTick(state, recording);
  expectNoneForbidden("watch");
  EXPECT_EQ(state.candidates, CandidateList{kBeside}) << "what cannot be read is no candidate";

  state.candidates = onAndBeside;
  state.candidateCount = 3;
  state.candidateHistory.clear();
  narrowPass(state, recording, 2);
  expectNoneForbidden("narrowing");
  EXPECT_EQ(state.candidates, CandidateList{kBeside});

  state.candidates = onAndBeside;
  state.candidateCount = 3;
  state.candidateHistory.clear();
  state.lockEngaged = 1;
  RecordingUi ui;
  onLockTick(state, ui, recording);
  expectNoneForbidden("lock");
  EXPECT_EQ(state.candidates, CandidateList{kBeside});
  EXPECT_EQ(standIn_.reportedByte(static_cast<uint32_t>(kBeside)), kLockValue);
  const ScopedGameHandle game(memory_, record_);
  const std::optional<MemoryRegion> guard = memory_.queryRegion(game.handle(), win_stand_in::kGuard[0].base);
  ASSERT_TRUE(guard.has_value());
  EXPECT_FALSE(guard->readable) << "still a guard page";
}

// What a tick that could not open the game does and keeps: the lock timer
// stopped, the address kept, and the telling left to the detection tick,
// which can see whether the game has exited.
void expectLockStoppedKeepingItsAddress(const RecordingUi& ui, const TrainerState& state,
                                        uint32_t locked) {
  EXPECT_EQ(ui.calls, (std::vector<std::string>{"timer Lock 0"}));
  EXPECT_EQ(state.lockCutOff, kCutOffUnopened);
  EXPECT_EQ(state.candidates, CandidateList{static_cast<int32_t>(locked)});
}

// The open fails for a record whose start time is not the live process's:
// the lock stops and writes nothing, and keeps the address for the next press.
TEST_F(EngineOverStandInTest, LockTickLeavesAProcessWithAnotherStartTimeAlone) {
  constexpr uint32_t kLocked = 0x02A02FFF;  // planted 2
  TrainerState state = stateFor({record_.pid, record_.exeName, record_.startTime + 1});
  state.candidates = {static_cast<int32_t>(kLocked)};
  state.candidateCount = 1;
  state.lockEngaged = 1;
  RecordingUi ui;
  onLockTick(state, ui, memory_);
  EXPECT_EQ(standIn_.reportedByte(kLocked), 2);
  expectLockStoppedKeepingItsAddress(ui, state, kLocked);
}

// The game shuts the tool out under the lock: the lock stops, writes nothing
// and keeps its address; once the game lets the tool in again, the address
// is still there for the press that locks it again.
TEST_F(EngineOverStandInTest, LockTickOnAGameThatDeniesAccessStopsAndKeepsTheAddress) {
  constexpr uint32_t kLocked = 0x02A02FFF;  // planted 2
  TrainerState state = stateFor(record_);
  state.candidates = {static_cast<int32_t>(kLocked)};
  state.candidateCount = 1;
  state.firstPassPending = 0;
  state.lockEngaged = 1;
  ASSERT_TRUE(standIn_.setAccess(stand_in::kListOnlyAccess));
  RecordingUi ui;
  onLockTick(state, ui, memory_);
  EXPECT_EQ(standIn_.reportedByte(kLocked), 2);
  expectLockStoppedKeepingItsAddress(ui, state, kLocked);
  EXPECT_EQ(state.candidateCount, 1);
  EXPECT_EQ(state.firstPassPending, 0);

  ASSERT_TRUE(standIn_.setAccess(stand_in::kFullAccess));
  onLockTick(state, ui, memory_);
  EXPECT_EQ(standIn_.reportedByte(kLocked), 2) << "a stopped lock writes nothing";
  lockNitro(state, ui);
  ui.calls.clear();
  onLockTick(state, ui, memory_);
  EXPECT_EQ(standIn_.reportedByte(kLocked), kLockValue);
  EXPECT_TRUE(ui.calls.empty());
}

// The lock reads before it writes. A byte that still holds a nitro count is
// set to 3; one the game has put something else in, or whose page it gave
// back, means the address is lost: the lock stops, the list goes, the next
// press searches afresh, and nothing is written there any more. A page given
// back fails the read as a game's exit does, so the detection tick tells it.
TEST_F(EngineOverStandInTest, LockTickWritesOnlyOverANitroCountAndOtherwiseLosesTheAddress) {
  constexpr uint32_t kGivenBack = 0x02A00FFF;  // planted 3
  struct Case {
    const char* situation;
    uint32_t address;
    std::optional<uint8_t> before;  // nullopt: the page is given back
    bool kept;
    bool toldAtOnce = true;
  };
  const Case cases[] = {
      {"spent to 0", kScratch, 0, true},
      {"still 3", kScratch, 3, true},
      {"1", kScratch, 1, true},
      {"4, just above a nitro count", kScratch, 4, false},
      {"200", kScratch, 200, false},
      {"255", kScratch, 255, false},
      {"page given back", kGivenBack, std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.situation);
    if (c.before) {
      ASSERT_TRUE(standIn_.putByte(c.address, *c.before));
    } else {
      ASSERT_TRUE(standIn_.unmapPage(c.address));
    }
    TrainerState state = stateFor(record_);
    state.candidates = {static_cast<int32_t>(c.address)};
    state.candidateCount = 1;
    state.firstPassPending = 0;
    state.lockEngaged = 1;
    RecordingUi ui;
    onLockTick(state, ui, memory_);
    if (c.kept) {
      EXPECT_EQ(standIn_.reportedByte(c.address), kLockValue);
      EXPECT_TRUE(ui.calls.empty());
      EXPECT_EQ(state.candidates, CandidateList{static_cast<int32_t>(c.address)});
      continue;
    }
    EXPECT_EQ(standIn_.reportedByte(c.address), c.before);
    EXPECT_EQ(ui.calls, c.toldAtOnce ? (std::vector<std::string>{"timer Lock 0",
                                                                  statusCall("address_lost"),
                                                                  "cue FailedCue"})
                                     : std::vector<std::string>{"timer Lock 0"});
    EXPECT_EQ(state.lockCutOff, c.toldAtOnce ? kNotCutOff : kCutOffUnread);
    EXPECT_TRUE(state.candidates.empty());
    EXPECT_EQ(state.candidateCount, 0);
    EXPECT_EQ(state.firstPassPending, 1);
    // A tick still queued finds nothing to write.
    ui.calls.clear();
    onLockTick(state, ui, memory_);
    EXPECT_EQ(standIn_.reportedByte(c.address), c.before);
    EXPECT_TRUE(ui.calls.empty());
  }
}

// Detection holds the game whether or not it may be opened, and says which.
// A count press on a game that cannot be opened changes nothing; once the
// game lets the tool in, the next press runs the first pass.
TEST_F(EngineOverStandInTest, DetectionHoldsAGameThatDeniesAccessAndPassesWaitForAccess) {
  struct Case {
    const char* access;
    const char* sddl;
    std::vector<std::string> calls;  // the detection timer stops, the status, a cue where access is denied
  };
  const Case cases[] = {
      {"denied", stand_in::kListOnlyAccess,
       {statusCall("no_access"), "cue FailedCue"}},
      {"granted", stand_in::kFullAccess, {statusCall("running")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.access);
    ASSERT_TRUE(standIn_.setAccess(c.sddl));
    TrainerState state;
    initPassState(state);
    RecordingUi ui;
    onDetectionTick(state, ui, processes_, memory_);
    EXPECT_EQ(state.gameFound, 1);
    EXPECT_EQ(state.gameProcess.pid, static_cast<int32_t>(standIn_.pid()));
    EXPECT_EQ(state.gameProcess.startTime, record_.startTime);
    EXPECT_NE(processes_.heldGame(), nullptr) << "the game is held to notice its exit";
    EXPECT_EQ(ui.calls, c.calls);
    processes_.releaseGame();
  }
}

TEST_F(EngineOverStandInTest, CountPressOnADeniedGameKeepsItsListUntilAccessReturns) {
  // Zero until the game puts 3 there: a first pass would then find it, a
  // narrowing of the kept list cannot.
  constexpr uint32_t kNewThree = 0x02A00100;
  TrainerState state = stateFor(record_);
  state.hotkeyId3 = 3;
  // The pass's number in its search beside its count: a denied press is no pass.
  const std::vector<std::string> noAccess = {statusCall("no_access"), "cue FailedCue"};
  RecordingUi ui;
  struct Step {
    const char* what;
    const char* sddl;
    bool newThree;  // the game puts 3 at kNewThree first
    std::vector<std::string> calls;
    size_t candidates;
    int32_t firstPassPending;
  };
  // The stand-in holds 3 at five scanned addresses and 2 at two, which a
  // press of 3 finds too (a late report). The next granted press keeps the
  // five: the 2s would fit a report of 3 only as a late one, and no late
  // report reaches across the reads the denied press missed.
  const Step steps[] = {
      {"first press, denied", stand_in::kListOnlyAccess, false, noAccess, 0, 1},
      {"first press, granted", stand_in::kFullAccess, false, passCalls(1, 7), 7, 0},
      {"second press, denied", stand_in::kListOnlyAccess, true, noAccess, 7, 0},
      {"second press, granted: narrows the kept list", stand_in::kFullAccess, false,
       passCalls(2, 5), 5, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.newThree) {
      ASSERT_TRUE(standIn_.putByte(kNewThree, 3));
    }
    ASSERT_TRUE(standIn_.setAccess(step.sddl));
    ui.calls.clear();
    EXPECT_EQ(runHotkeyPass(state, ui, memory_, state.hotkeyId3), 1);
    EXPECT_EQ(ui.calls, step.calls);
    EXPECT_EQ(state.candidates.size(), step.candidates);
    EXPECT_EQ(state.candidateCount, static_cast<int32_t>(step.candidates));
    EXPECT_EQ(state.firstPassPending, step.firstPassPending);
  }
  EXPECT_EQ(std::count(state.candidates.begin(), state.candidates.end(), static_cast<int32_t>(kNewThree)), 0);
}

}  // namespace
