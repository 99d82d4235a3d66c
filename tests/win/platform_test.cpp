// The Win32 platform layer and the engine against a live stand-in game.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/hotkey_pass.h"
#include "engine/scoped_game_handle.h"
#include "engine/lock.h"
#include "engine/readable_memory.h"
#include "engine/scan.h"
#include "platform/game_memory_win32.h"
#include "platform/process_list_win32.h"
#include "platform/process_times.h"
#include "tests/win/platform_game_layout.h"
#include "tests/win/stand_in_process.h"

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
  for (const platform_game::PlantedByte& planted : platform_game::kPlanted) {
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

// --- single bytes ---

TEST_F(StandInTest, ReadsEveryPlantedByte) {
  const ScopedGameHandle game(memory_, record_);
  ASSERT_TRUE(game.isOpen());
  for (const platform_game::PlantedByte& planted : platform_game::kPlanted) {
    SCOPED_TRACE(testing::Message() << std::hex << planted.address);
    EXPECT_EQ(memory_.readByte(game.handle(), static_cast<int32_t>(planted.address)), planted.value);
  }
}

TEST_F(StandInTest, ReadingUnmappedMemoryFails) {
  const ScopedGameHandle game(memory_, record_);
  ASSERT_TRUE(game.isOpen());
  EXPECT_EQ(memory_.readByte(game.handle(), static_cast<int32_t>(kHole)), std::nullopt);
  EXPECT_EQ(memory_.readByte(nullptr, static_cast<int32_t>(platform_game::kScanFirst)), std::nullopt);
}

TEST_F(StandInTest, WritesExactlyOneByteIntoTheStandIn) {
  {
    const ScopedGameHandle game(memory_, record_);
    ASSERT_TRUE(game.isOpen());
    memory_.writeByte(game.handle(), static_cast<int32_t>(kScratch), 0x5A);
  }
  EXPECT_EQ(standIn_.ownByte(kScratch - 1), 0);
  EXPECT_EQ(standIn_.ownByte(kScratch), 0x5A);
  EXPECT_EQ(standIn_.ownByte(kScratch + 1), 0);
}

// --- blocks and regions ---

TEST_F(StandInTest, ReadsAWholePieceInOneBlock) {
  const ScopedGameHandle game(memory_, record_);
  ASSERT_TRUE(game.isOpen());
  const platform_game::Piece piece = platform_game::kPieces[1];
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
  EXPECT_EQ(memory_.readBlock(nullptr, platform_game::kPieces[1].base, bytes.data(), bytes.size()), 0u);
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
  const platform_game::Piece piece = platform_game::kPieces[1];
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
      {"read-write", platform_game::kReadWritePage, true},
      {"no access", platform_game::kNoAccess[0].base, false},
      {"guard", platform_game::kGuard[0].base, false},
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
    for (const platform_game::PlantedByte& planted : platform_game::kPlanted) {
      if (planted.value == n && planted.address >= platform_game::kScanFirst &&
          planted.address < platform_game::kScanEnd) {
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
  ASSERT_EQ(state.candidates, (CandidateList{0x02830FFF, 0x02A00FFF, 0x02A01000, 0x02C2ABCD, 0x03000000}));
  {
    const ScopedGameHandle game(memory_, record_);
    memory_.writeByte(game.handle(), 0x02A01000, 1);
  }
  narrowPass(state, memory_, 3);
  EXPECT_EQ(state.candidates, (CandidateList{0x02830FFF, 0x02A00FFF, 0x02C2ABCD, 0x03000000}));
  EXPECT_EQ(state.candidateCount, 4);
}

TEST_F(EngineOverStandInTest, LockTickWritesThreeIntoTheStandIn) {
  constexpr uint32_t kLocked = 0x02A02FFF;  // planted 2
  TrainerState state = stateFor(record_);
  state.candidates = {static_cast<int32_t>(kLocked)};
  state.candidateCount = 1;
  onLockTick(state, memory_);
  EXPECT_EQ(standIn_.ownByte(kLocked), kLockValue);
  EXPECT_EQ(standIn_.ownByte(kLocked + 1), std::nullopt);  // reserved, untouched
  EXPECT_EQ(standIn_.ownByte(kLocked - 1), 0);
}

TEST_F(EngineOverStandInTest, LockTickLeavesAProcessWithAnotherStartTimeAlone) {
  constexpr uint32_t kLocked = 0x02A02FFF;  // planted 2
  TrainerState state = stateFor({record_.pid, record_.exeName, record_.startTime + 1});
  state.candidates = {static_cast<int32_t>(kLocked)};
  state.candidateCount = 1;
  onLockTick(state, memory_);
  EXPECT_EQ(standIn_.ownByte(kLocked), 2);
}

}  // namespace
