// A held hotkey is one press: the repeats the system sends while the key is
// held are told from new presses by their times and the key's state.
#include <gtest/gtest.h>

#include <vector>

#include "engine/key_repeat.h"

namespace {

constexpr int32_t kAlt2 = 0xC002;
constexpr int32_t kAlt3 = 0xC003;

struct Message {
  int32_t hotkeyId;
  uint32_t timeMs;
  bool repeat;
  bool keyDown = true;  // as the message is handled
};

TEST(KeyRepeat, HeldKeysAndNewPresses) {
  struct Case {
    const char* name;
    uint32_t start;
    std::vector<Message> messages;
  };
  const std::vector<Case> cases = {
      {"one press", 5000, {{kAlt2, 5000, false}}},
      // As Wine delivers a held key: the first repeat after the keyboard's
      // delay, then one every 40 ms.
      {"held",
       5000,
       {{kAlt2, 5000, false}, {kAlt2, 5660, true}, {kAlt2, 5700, true}, {kAlt2, 5740, true},
        {kAlt2, 5780, true}, {kAlt2, 5820, true}}},
      {"pressed again a second after the last repeat",
       5000,
       {{kAlt2, 5000, false}, {kAlt2, 5660, true}, {kAlt2, 6660, false}}},
      {"another key at once is a press", 5000,
       {{kAlt2, 5000, false}, {kAlt3, 5010, false}, {kAlt2, 5020, false}}},
      {"just under and at the gap", 5000,
       {{kAlt3, 5000, false}, {kAlt3, 5999, true}, {kAlt3, 6998, true}, {kAlt3, 7998, false}}},
      {"across the clock's turn", 0xFFFFFF00u,
       {{kAlt3, 0xFFFFFF00u, false}, {kAlt3, 0x00000100u, true}, {kAlt3, 0x00000400u, true},
        {kAlt3, 0x00001000u, false}}},
      // The clock's origin is any: the first message is a press even at 0.
      {"first message at time 0", 0, {{kAlt2, 0, false}, {kAlt2, 10, true}}},
      // Two taps, each let go before its message is handled: two presses,
      // however close together.
      {"tapped twice", 5000, {{kAlt3, 5000, false, false}, {kAlt3, 5200, false, false}}},
      {"held, then let go and tapped at once",
       5000,
       {{kAlt3, 5000, false}, {kAlt3, 5660, true}, {kAlt3, 5700, true}, {kAlt3, 5800, false, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrainerState state;
    for (const Message& message : c.messages) {
      EXPECT_EQ(isKeyRepeat(state, message.hotkeyId, message.timeMs, message.keyDown),
                message.repeat)
          << "message at " << message.timeMs;
    }
  }
}

}  // namespace
