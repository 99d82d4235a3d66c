// A press is what the player did: a held key is one press, however the
// system repeats it, and each tap is a press, however soon after the one
// before. The filter is fed the hotkey messages and the samples the window
// takes of the held keys every kKeySamplePeriodMs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/press_filter.h"
#include "tests/support/recording_ui.h"
#include "tests/unit/started_trainer.h"
#include "tests/unit/test_support.h"

namespace {

// A hotkey message, or a sample of the key of a hotkey at a time.
struct Event {
  enum Kind { Message, KeyDown, KeyUp } kind;
  int32_t hotkeyId;
  uint32_t timeMs = 0;  // samples only
  bool press = false;   // messages only: a new press
};

Event press(int32_t id) { return {Event::Message, id, 0, true}; }
Event repeat(int32_t id) { return {Event::Message, id, 0, false}; }
Event down(int32_t id, uint32_t timeMs) { return {Event::KeyDown, id, timeMs}; }
Event up(int32_t id, uint32_t timeMs) { return {Event::KeyUp, id, timeMs}; }

// Samples of one key every kKeySamplePeriodMs from `fromMs` up to, not
// including, `toMs`, all down or all up.
std::vector<Event> samples(Event::Kind kind, int32_t id, uint32_t fromMs, uint32_t toMs) {
  std::vector<Event> events;
  for (uint32_t t = fromMs; t != toMs; t += kKeySamplePeriodMs) events.push_back({kind, id, t});
  return events;
}

std::vector<Event> then(std::vector<Event> events, const std::vector<Event>& more) {
  events.insert(events.end(), more.begin(), more.end());
  return events;
}

struct Case {
  const char* name;
  std::vector<Event> events;
  std::vector<int32_t> heldAtEnd;  // of kAlt2 and kAlt3, the presses still held
};

void run(const Case& c) {
  SCOPED_TRACE(c.name);
  TrainerState state;
  for (size_t i = 0; i < c.events.size(); ++i) {
    const Event& event = c.events[i];
    if (event.kind == Event::Message) {
      EXPECT_EQ(takeNewPress(state, event.hotkeyId), event.press) << "event " << i;
    } else {
      recordKeySample(state, event.hotkeyId, event.kind == Event::KeyDown, event.timeMs);
    }
  }
  for (const int32_t id : {kAlt2, kAlt3}) {
    const bool expected = std::find(c.heldAtEnd.begin(), c.heldAtEnd.end(), id) != c.heldAtEnd.end();
    EXPECT_EQ(pressHeld(state, id), expected) << "hotkey " << std::hex << id;
  }
  EXPECT_EQ(anyPressHeld(state), !c.heldAtEnd.empty());
}

TEST(PressFilter, TapsAreEachAPress) {
  const std::vector<Case> cases = {
      {"a tap: down while its message is handled, up a tenth of a second later",
       then(then({press(kAlt2)}, samples(Event::KeyDown, kAlt2, 5000, 5100)),
            samples(Event::KeyUp, kAlt2, 5100, 5120)),
       {}},
      {"two taps 0.1 s apart",
       then(then(then(then({press(kAlt3)}, samples(Event::KeyDown, kAlt3, 5000, 5050)),
                      samples(Event::KeyUp, kAlt3, 5050, 5100)),
                 {press(kAlt3)}),
            samples(Event::KeyDown, kAlt3, 5100, 5150)),
       {kAlt3}},
      // The shortest let-go that counts: two samples kKeyLetGoMs apart.
      {"two taps with two samples of the key up between",
       {press(kAlt3), down(kAlt3, 5000), up(kAlt3, 5010), up(kAlt3, 5020), press(kAlt3)},
       {kAlt3}},
      // Samples close together (the window's timer late, then on time) show
      // no span of time the key was up.
      {"samples up less than kKeyLetGoMs apart are no let-go",
       {press(kAlt3), up(kAlt3, 5000), up(kAlt3, 5000), up(kAlt3, 5000 + kKeyLetGoMs - 1),
        repeat(kAlt3)},
       {kAlt3}},
      {"another key's press, its own key held",
       {press(kAlt2), down(kAlt2, 5000), press(kAlt3), repeat(kAlt2), up(kAlt3, 5010),
        up(kAlt3, 5020), down(kAlt2, 5020), press(kAlt3), repeat(kAlt2)},
       {kAlt2, kAlt3}},
      {"one key let go leaves the other held",
       {press(kAlt2), press(kAlt3), up(kAlt2, 5000), down(kAlt3, 5000), up(kAlt2, 5010),
        down(kAlt3, 5010), press(kAlt2), repeat(kAlt3)},
       {kAlt2, kAlt3}},
      // The samples and the message's time come from one clock that turns
      // over every 49.7 days; the key up across its turn is let go as any.
      {"let go across the clock's turn",
       {press(kAlt2), up(kAlt2, 0xFFFFFFFAu), up(kAlt2, 0xFFFFFFFFu), up(kAlt2, 0x00000004u),
        press(kAlt2)},
       {kAlt2}},
      {"up for less than the span, its end just before the clock's turn",
       {press(kAlt2), up(kAlt2, 0xFFFFFFF8u), up(kAlt2, 0xFFFFFFFFu), repeat(kAlt2)},
       {kAlt2}},
      {"up just before the clock's turn, a sample after it within the span",
       {press(kAlt2), up(kAlt2, 0xFFFFFFFEu), up(kAlt2, 0x00000002u), repeat(kAlt2)},
       {kAlt2}},
      // The first sample at the clock's origin is a sample like any other.
      {"let go from time 0", {press(kAlt2), up(kAlt2, 0), up(kAlt2, kKeyLetGoMs), press(kAlt2)},
       {kAlt2}},
  };
  for (const Case& c : cases) run(c);
}

TEST(PressFilter, AHeldKeyIsOnePress) {
  // As Wine sends a held key: a message again after the keyboard's delay,
  // then one every 40 ms, the key down at every sample.
  std::vector<Event> repeatedDowns = {press(kAlt2)};
  for (uint32_t t = 5000; t < 8000; t += kKeySamplePeriodMs) {
    repeatedDowns.push_back(down(kAlt2, t));
    if (t >= 5500 && t % 40 == 0) repeatedDowns.push_back(repeat(kAlt2));
  }
  // As X's auto-repeat may send it: a release and a press at once for each
  // repeat. Now and then a sample falls between the two; the message of the
  // press comes after that sample, the next sample finds the key down.
  std::vector<Event> releasePressPairs = {press(kAlt3)};
  for (uint32_t t = 5000; t < 8000; t += kKeySamplePeriodMs) {
    const bool pairSeen = t % 200 == 0;
    releasePressPairs.push_back(pairSeen ? up(kAlt3, t) : down(kAlt3, t));
    if (t >= 5500 && t % 40 == 0) releasePressPairs.push_back(repeat(kAlt3));
  }
  const std::vector<Case> cases = {
      {"held 3 s with repeated downs", repeatedDowns, {kAlt2}},
      {"held 3 s with repeated downs, then let go and tapped",
       then(then(repeatedDowns, {up(kAlt2, 8000), up(kAlt2, 8010)}), {press(kAlt2)}),
       {kAlt2}},
      {"held 3 s with release-and-press pairs", releasePressPairs, {kAlt3}},
      // A pair's up sampled, its press's message handled before the next
      // sample: the up before the message counts no more.
      {"a pair's up, its message between two samples up",
       {press(kAlt3), up(kAlt3, 5000), repeat(kAlt3), up(kAlt3, 5010), repeat(kAlt3),
        down(kAlt3, 5020), up(kAlt3, 5030), repeat(kAlt3)},
       {kAlt3}},
      // While a long pass holds the window no sample is taken; the messages
      // queued behind it are the held key's.
      {"repeats queued while no sample could be taken",
       {press(kAlt2), repeat(kAlt2), repeat(kAlt2), repeat(kAlt2)},
       {kAlt2}},
      {"a repeat long after the press, the key never seen up",
       {press(kAlt2), down(kAlt2, 5000), down(kAlt2, 65000), repeat(kAlt2)},
       {kAlt2}},
      // Identifier 0 is no key of the window's: every message is answered.
      {"identifier 0", {press(0), press(0), up(0, 5000), up(0, 5010), press(0)}, {}},
  };
  for (const Case& c : cases) run(c);
}

// Whatever the tool did with a press, the next tap after its key was let go
// is a press: here one the tool refused because the game was not found yet,
// and the game found a moment later.
TEST(PressFilter, TapAfterARefusedPressIsAnswered) {
  TrainerState state;
  FakeGameMemory memory{ReadRules::Windows};
  RecordingUi ui;
  startTrainer(state, memory);

  ASSERT_TRUE(takeNewPress(state, kAlt2));
  EXPECT_EQ(runHotkeyPass(state, ui, memory, kAlt2), 0) << "refused: no game yet";
  recordKeySample(state, kAlt2, true, 5000);
  recordKeySample(state, kAlt2, false, 5090);
  recordKeySample(state, kAlt2, false, 5100);
  state.gameProcess = kGameRecord;
  state.gameFound = 1;

  // 0.3 s after the refused press.
  ASSERT_TRUE(takeNewPress(state, kAlt2)) << "the tap after the refused press";
  EXPECT_EQ(runHotkeyPass(state, ui, memory, kAlt2), 1);
  EXPECT_EQ(state.searchPassCount, 1) << "the tap ran the search's first pass";
  expectHandlesReleased(memory);
}

}  // namespace
