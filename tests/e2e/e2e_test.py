#!/usr/bin/env python3
"""End-to-end tests of veltrane.exe under Wine, one scenario a run. A scenario
is a function scenario_NAME whose docstring says what it goes through;
--list names the scenarios, one a line (the build reads them from it), and
--help says what each does.

e2e_test.py --list
e2e_test.py SCENARIO --tool veltrane.exe --game nfs.dat --driver e2e_driver.exe --out DIR
            [--cues DIR]   (cues_heard: the directory of the cue files)
            [--pulse DIR]  (sound_server_*: the PulseAudio fixture's directory)
Run inside the Wine environment of tools/wine-env.sh (tools/wine-run.sh).
"""

import argparse
import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree

import cue_sound

from e2e_lib import (ADDRESS_LOST, FORBIDDEN_SPANS, FULL_NITRO, GAME_CAPTION, HELP_TEXT,
                     HOTKEY_FAILED, HOTKEY_NAMES, LABEL_RECTS, LOCK_PERIOD_MS,
                     LOCKED, NEW_SEARCH_KEY, NO_ACCESS, NOT_RUNNING, NOT_RUNNING_ON_HOTKEY, RUNNING,
                     SEARCH_CLEARED, TOOL_CAPTION, Failure, Session, failure_box_text, hold_for,
                     hotkey_line, image_pixels, locked_copies_status, part_lost_status, pass_result,
                     report_until_locked, result_count, wait_for)

# Bounds of the waits. Detection ticks every 500 ms and the lock every 300 ms;
# the bounds leave room for a loaded machine.
DETECTION_BOUND_S = 1.5
LOCK_RESTORE_BOUND_MS = 1000
LOCK_ROUNDS = 6
QUIET_S = 1.5  # five lock periods: long enough for a wrong write to show
VICTIM_WATCH_MS = 3000
EXIT_SHOWN_BOUND_MS = 1000  # the game's exit is shown within a second
# A lock tick notices a lost address: one period, and room for a loaded machine.
ADDRESS_LOST_BOUND_S = 1.5
# A key press is answered: a first pass may take a while, anything else is quick.
ANSWER_BOUND_S = 5
# A first pass over the stand-in game's 0.75 MB or more finds tens of thousands of
# bytes equal to any count (or one below it); no narrowing of a kept list comes
# near it.
FIRST_PASS_AT_LEAST = 10000
# A second copy of the tool ends without a window of its own at once.
SECOND_COPY_BOUND_S = 10
# A key given back is taken within a retry period (1 s), with room for a loaded machine.
HOTKEY_RETAKEN_BOUND_S = 3
# Long enough for the keyboard's repeat to send dozens of WM_HOTKEY.
HOLD_S = 2
BLACK, RED = (0, 0, 0), (255, 0, 0)


def expect(condition, expected, seen):
    if not condition:
        raise Failure(f"expected {expected}; saw {seen!r}")


def start_tool_alone(s, trace_reads=False):
    s.expect_clean_prefix()
    s.start_tool(trace_reads)
    tool = s.wait_tool_window()
    expect(tool["caption"] == TOOL_CAPTION, f"the caption {TOOL_CAPTION!r}", tool["caption"])
    return tool


def start_game_and_wait_detection(s, seed, copy=False, heap=False):
    game = s.start_game(seed, copy=copy, heap=heap)
    _, took = s.wait_status(repr(RUNNING), lambda t: t == RUNNING, DETECTION_BOUND_S)
    s.say(f"game pid {game['pid']}, nitro at 0x{game['address']:08X}; detected {took:.2f} s "
          f"after its window appeared")
    return game


def expect_label_colours(s, png):
    """As drawn on the display: the help text black, the status line red."""
    client = tuple(s.driver.ask("tool")["client"][2:])
    size, _ = image_pixels(png)
    expect(size == client, f"a screenshot of the client area {client} (no window manager)", size)
    _, help_pixels = image_pixels(png, LABEL_RECTS["help"])
    _, status_pixels = image_pixels(png, LABEL_RECTS["status"])
    expect(BLACK in help_pixels and all(r == g == b for r, g, b in help_pixels),
           "the help label drawn in black on grey only", sorted(set(help_pixels))[:8])
    expect(RED in status_pixels and BLACK not in status_pixels,
           "the status label drawn in red (255, 0, 0)", sorted(set(status_pixels))[:8])


def expect_lock_holds(s, rounds):
    """The game lowers its counter; each time the lock brings it back to 3."""
    # The lock may have engaged on a report of 1 or 2; its first write comes a period later.
    wait_for(f"the nitro at {FULL_NITRO} once the lock is engaged",
             lambda: (s.nitro() == FULL_NITRO, s.nitro()), LOCK_RESTORE_BOUND_MS / 1000, 0.01)
    watch = s.driver.ask(f"watch-lock {rounds} {LOCK_RESTORE_BOUND_MS}", timeout=60)
    expect(all(v == FULL_NITRO - 1 for v in watch["lowered"]),
           f"each use to lower the nitro to {FULL_NITRO - 1}", watch["lowered"])
    delays = watch["delays"]
    expect(len(delays) == rounds and min(delays) >= 0,
           f"the nitro back at {FULL_NITRO} within {LOCK_RESTORE_BOUND_MS} ms after each of "
           f"{rounds} uses (delays in ms, -1 = not restored)", delays)
    s.say(f"lock restored 3 after {delays} ms (lock period {LOCK_PERIOD_MS} ms)")
    return delays


def close_game_and_expect_not_running(s):
    """The game exits; the status line says so within a second."""
    timed = s.close_game_timed("status", EXIT_SHOWN_BOUND_MS)
    expect(timed["statusMs"] >= 0 and timed["status"] == NOT_RUNNING,
           f"the status {NOT_RUNNING!r} within {EXIT_SHOWN_BOUND_MS} ms of the game's exit "
           f"(statusMs -1: the status line did not change)", timed)
    s.say(f"game exited {timed['exitMs']} ms after WM_CLOSE; {timed['before']!r} -> "
          f"{timed['status']!r} {timed['statusMs']} ms after its exit")
    return timed


def expect_tool_up(s, duration, status):
    def probe():
        tool = s.driver.ask("tool")
        alive = s.tool_proc.poll() is None
        ok = alive and tool["found"] and tool["responsive"] and s.status() == status
        return ok, {"process alive": alive, "window": tool.get("found"),
                    "responsive": tool.get("responsive"), "status": s.status() if tool["found"] else None}
    hold_for(f"the tool up, answering, with the status {status!r}", probe, duration)


def scenario_find_and_lock(s):
    """Start-up texts, a hotkey before the game, detection, reports until the lock, each showing
    its number, the lock holding, Alt+1 while locked, a report on the empty list, the game's
    exit, closing the window."""
    start_tool_alone(s)
    labels = s.labels()
    expect(labels["help"] == HELP_TEXT, "the sixteen help lines in the help label", labels["help"])
    expect(labels["status"] == NOT_RUNNING, f"{NOT_RUNNING!r} in the status label", labels["status"])
    expect(labels["target"] == "", "an empty hotkey target label", labels["target"])
    expect(labels["keys"] == hotkey_line(HOTKEY_NAMES), "every hotkey working in the working keys label",
           labels["keys"])

    # A report before the game runs only changes the status line.
    s.press(TOOL_CAPTION, "alt+1")
    s.wait_status(repr(NOT_RUNNING_ON_HOTKEY), lambda t: t == NOT_RUNNING_ON_HOTKEY, 5)

    start_game_and_wait_detection(s, seed=20240611)
    counts = report_until_locked(s)
    s.say(f"reports until the lock: {len(counts)}, counts {counts}")
    expect_label_colours(s, s.screenshot(os.path.join(s.out_dir, "screenshot.png")))

    expect_lock_holds(s, LOCK_ROUNDS)
    expect(s.status() == LOCKED, f"the status {LOCKED!r} kept while the lock writes", s.status())

    # Reporting the held count again keeps the address and the lock.
    s.press(GAME_CAPTION, f"alt+{FULL_NITRO}")
    expect_lock_holds(s, 2)
    expect(s.status() == LOCKED, f"the status {LOCKED!r} after Alt+3 at 3", s.status())

    # Alt+1 while the counter is held at 3 drops the locked address, the
    # search's next pass after the Alt+3: it says that nothing is left and
    # that the next press searches anew. From then on the game's counter is
    # its own.
    s.press(GAME_CAPTION, "alt+1")
    collapsed = (len(counts) + 2, 0)
    s.wait_status(f"pass {collapsed[0]} leaving nothing", lambda t: pass_result(t) == collapsed, 10)
    lowered = s.driver.ask("use")["nitro"]
    steady = s.driver.ask(f"watch-steady {int(QUIET_S * 1000)}")["values"]
    expect(steady == [lowered], f"the nitro to stay at {lowered} once the list is empty", steady)

    # Nothing is left to narrow: the next report searches the range afresh,
    # as the first pass of a new search.
    s.press(GAME_CAPTION, f"alt+{lowered}")
    shown, took = s.wait_status(f"a new first pass's count after Alt+{lowered}",
                                lambda t: pass_result(t) != collapsed, 60)
    expect(shown == LOCKED or (pass_result(shown) or (0, 0))[0] == 1,
           "the first pass of a new search, the counter among its results", shown)
    s.say(f"Alt+{lowered} on the empty list: {shown} ({took:.2f} s)")

    close_game_and_expect_not_running(s)
    expect_tool_up(s, 1.0, NOT_RUNNING)
    code = s.close_tool()
    expect(code == 0, "the tool to exit with code 0 when its window is closed", code)


def scenario_game_gone_while_locked(s):
    """The game started first; it exits under the lock and its process identifier goes to
    another process."""
    # The usual order for a player: the game first, then the tool.
    s.expect_clean_prefix()
    game = s.start_game(seed=777)
    s.start_tool()
    s.wait_tool_window()
    _, took = s.wait_status(repr(RUNNING), lambda t: t == RUNNING, DETECTION_BOUND_S)
    s.say(f"game pid {game['pid']}, nitro at 0x{game['address']:08X}; detected {took:.2f} s "
          f"after the tool's window appeared")
    counts = report_until_locked(s)
    s.say(f"reports until the lock: {len(counts)}, counts {counts}")
    expect_lock_holds(s, 2)

    close_game_and_expect_not_running(s)
    expect_tool_up(s, QUIET_S, NOT_RUNNING)

    reuse = s.driver.ask(f"reuse-pid {game['pid']} {game['address']} {VICTIM_WATCH_MS}", timeout=120)
    expect(reuse["reused"], f"a process of the tests to get the game's old pid {game['pid']}", reuse)
    s.say(f"pid {game['pid']} handed to the victim after {reuse['spins']} threads, "
          f"{reuse['attempts']} attempt(s)")
    exit_code = reuse["victimExit"]
    expect(exit_code == 0,
           f"the victim's byte at 0x{game['address']:08X} untouched for {VICTIM_WATCH_MS} ms "
           f"(exit 0; 2 = no memory there, 100+v = v was written)", exit_code)
    expect_tool_up(s, 0.5, NOT_RUNNING)
    code = s.close_tool()
    expect(code == 0, "the tool to exit with code 0 when its window is closed", code)


def scenario_game_restarted(s):
    """The game exits under the lock and starts again with its counter elsewhere; a new search
    locks that."""
    start_tool_alone(s)
    first = start_game_and_wait_detection(s, seed=4242)
    counts = report_until_locked(s)
    s.say(f"reports until the lock: {len(counts)}, counts {counts}")
    expect_lock_holds(s, 2)
    close_game_and_expect_not_running(s)
    expect_tool_up(s, QUIET_S, NOT_RUNNING)

    # Started again, the game keeps its counter at another address.
    second = start_game_and_wait_detection(s, seed=9090)
    expect(second["address"] != first["address"],
           f"the counter of the new start away from 0x{first['address']:08X}", second)
    counts = report_until_locked(s)
    s.say(f"reports until the lock on the new start: {len(counts)}, counts {counts}")
    expect_lock_holds(s, LOCK_ROUNDS)
    expect(s.status() == LOCKED, f"the status {LOCKED!r} while the new address is held", s.status())
    code = s.close_tool()
    expect(code == 0, "the tool to exit with code 0 when its window is closed", code)
    s.close_game()


def scenario_hotkey_taken(s):
    """Another process holds Alt+1 when the tool starts: the game found behind the failure box,
    the working keys label naming the key taken; given back, Alt+1 works; the tool closed under the lock."""
    s.expect_clean_prefix()
    held = s.driver.ask("hold-hotkey 0x31")
    expect(held["held"], "the driver to hold Alt+1", held)
    s.start_tool()

    def tool_boxes():
        tool = s.driver.ask("tool")
        pid = tool["pid"] if tool["found"] else None
        return [d for d in s.driver.ask("dialogs")["dialogs"] if d["pid"] == pid and d["visible"]]

    box_text = failure_box_text(HOTKEY_FAILED[:1])
    boxes, _ = wait_for(f"one message box of the tool reading {box_text!r}",
                        lambda: (len(tool_boxes()) > 0, tool_boxes()), 20)
    expect(len(boxes) == 1 and boxes[0]["text"] == box_text and boxes[0]["caption"] == TOOL_CAPTION,
           f"exactly one box captioned {TOOL_CAPTION!r} with the text {box_text!r}", boxes)
    expect(s.status() == NOT_RUNNING, f"the status {NOT_RUNNING!r} behind the box", s.status())
    taken = hotkey_line(HOTKEY_NAMES[1:], HOTKEY_NAMES[:1])
    expect(s.labels()["keys"] == taken, f"{taken!r} in the working keys label", s.labels()["keys"])
    # Detection runs behind the box: the game started now is found before OK.
    start_game_and_wait_detection(s, seed=31337)
    expect(len(tool_boxes()) == 1, "the box still open", tool_boxes())
    clicked = s.driver.ask(f"click-ok {boxes[0]['hwnd']}")
    expect(clicked["ok"], "an OK button to press", clicked)
    wait_for("the box gone after OK", lambda: (not tool_boxes(), tool_boxes()), 5)
    expect(s.status() == RUNNING, f"the status {RUNNING!r} as soon as the box is gone", s.status())
    hold_for("no further message box", lambda: (not tool_boxes(), tool_boxes()), 1.0)

    # Alt+1 belongs to the other process: no pass, the status stays.
    s.press(GAME_CAPTION, "alt+1")
    hold_for(f"the status {RUNNING!r} after Alt+1, which the tool does not hold",
             lambda: (s.status() == RUNNING and s.labels()["keys"] == taken, s.labels()), 1.0)

    # Given back, the key is taken again within a retry and works: the game's
    # counter brought to 1, the first report is Alt+1.
    s.driver.ask("release-hotkey 0x31")
    _, took = wait_for("the working keys label to name every hotkey working",
                       lambda: (s.labels()["keys"] == hotkey_line(HOTKEY_NAMES), s.labels()["keys"]),
                       HOTKEY_RETAKEN_BOUND_S)
    s.say(f"Alt+1 given back; taken by the tool {took:.2f} s later")
    while s.nitro() > 1:
        s.driver.ask("use")
    counts = report_until_locked(s)
    s.say(f"reports from Alt+1 until the lock: {len(counts)}, counts {counts}")
    expect_lock_holds(s, 2)

    # Closing the tool under the lock ends it and its writes: the game is its own again.
    code = s.close_tool()
    expect(code == 0, "the tool to exit with code 0 when its window is closed", code)
    lowered = s.driver.ask("use")["nitro"]
    steady = s.driver.ask(f"watch-steady {int(QUIET_S * 1000)}")["values"]
    expect(steady == [lowered], f"the nitro to stay at {lowered} once the tool is closed", steady)
    s.close_game()


def expect_steady(s, value, what):
    """The nitro stays at value for QUIET_S: nothing writes it."""
    steady = s.driver.ask(f"watch-steady {int(QUIET_S * 1000)}")["values"]
    expect(steady == [value], f"the nitro to stay at {value} {what}", steady)


def press_and_wait_status(s, caption, keys, status):
    """Presses the keys and waits for the status line to read status."""
    s.press(caption, keys)
    _, took = s.wait_status(f"{status!r} after {keys}", lambda t: t == status, ANSWER_BOUND_S)
    return took


def scenario_denied_game(s):
    """The game lets the tool only list it: found, no access on detection and on a press; access
    granted, the search starts, access denied and granted again between reports, the search goes
    on to the lock; Ctrl+Alt+N before access, under the lock, and with access denied again,
    where it forgets the search and still says why nothing works."""
    start_tool_alone(s)
    game = s.start_game(seed=5150, deny_access=True)
    _, took = s.wait_status(repr(NO_ACCESS), lambda t: t == NO_ACCESS, DETECTION_BOUND_S)
    s.say(f"game pid {game['pid']}, nitro at 0x{game['address']:08X}, denying access; "
          f"{NO_ACCESS!r} {took:.2f} s after its window appeared")

    # Without access the new-search key still says why nothing works, and a
    # count press after it shows the no-access text again and reads and
    # writes nothing.
    press_and_wait_status(s, GAME_CAPTION, NEW_SEARCH_KEY, NO_ACCESS)
    press_and_wait_status(s, GAME_CAPTION, f"alt+{FULL_NITRO}", NO_ACCESS)

    # Let in, the first press reads the whole range: the same key at once
    # after the refused press is a press of its own.
    denied = s.driver.ask("grant-access")
    expect(denied["error"] == 0, "the game to grant access", denied)
    s.press(GAME_CAPTION, f"alt+{FULL_NITRO}")
    shown, took = s.wait_status("a first pass's count", lambda t: result_count(t) is not None, 120)
    first = result_count(shown)
    expect(first >= FIRST_PASS_AT_LEAST, f"a first pass to find at least {FIRST_PASS_AT_LEAST}", shown)
    s.say(f"Alt+{FULL_NITRO} once granted: {shown} ({took:.2f} s)")

    # Shut out between two reports, the press keeps the list; the report after
    # access returns narrows it.
    lowered = s.driver.ask("use")["nitro"]
    expect(s.driver.ask("deny-access")["error"] == 0, "the game to deny access again", "an error")
    press_and_wait_status(s, GAME_CAPTION, f"alt+{lowered}", NO_ACCESS)
    expect(s.driver.ask("grant-access")["error"] == 0, "the game to grant access again", "an error")
    counts = report_until_locked(s, first_number=2)
    s.say(f"reports after access returned: {len(counts)}, counts {counts}")
    # A new first pass for the lowered count would find about as many as the
    # first (1s and 2s against 2s and 3s, each some 13 % of the bytes). The
    # narrowing keeps the first pass's bytes of the lowered count that no
    # change rewrote, which fit as a late first report's (about half of the
    # first); the report after it keeps under 1 % again.
    expect(counts[0] < first * 3 // 5,
           f"the first report after access returned to narrow the {first} kept candidates", counts)
    expect(counts[1] < counts[0] // 10,
           f"the report after it to keep a tenth of the {counts[0]} at most", counts)
    expect_lock_holds(s, 2)

    # Under the lock the new-search key stops it: the game's counter is its own.
    press_and_wait_status(s, GAME_CAPTION, NEW_SEARCH_KEY, SEARCH_CLEARED)
    lowered = s.driver.ask("use")["nitro"]
    expect_steady(s, lowered, "after the new-search key")

    # Searching again, then shut out: the new-search key forgets the search
    # and says why nothing works, in place of the pass's result; let in, the
    # next press is the first pass of a new search, not a narrowing.
    s.press(GAME_CAPTION, f"alt+{lowered}")
    shown, _ = s.wait_status("a first pass's result", lambda t: pass_result(t) is not None, 120)
    expect(pass_result(shown)[0] == 1, "the first pass of a new search", shown)
    expect(s.driver.ask("deny-access")["error"] == 0, "the game to deny access again", "an error")
    press_and_wait_status(s, GAME_CAPTION, NEW_SEARCH_KEY, NO_ACCESS)
    expect(s.driver.ask("grant-access")["error"] == 0, "the game to grant access again", "an error")
    s.press(GAME_CAPTION, f"alt+{lowered}")
    shown, _ = s.wait_status("a pass's result once let in", lambda t: t != NO_ACCESS, 120)
    expect(shown == LOCKED or (pass_result(shown) or (0, 0))[0] == 1,
           "the first pass of a new search after the new-search key", shown)
    close_game_and_expect_not_running(s)
    code = s.close_tool()
    expect(code == 0, "the tool to exit with code 0 when its window is closed", code)


def lose_lock(s, command, left):
    """The game stops keeping its nitro at the locked address; the tool says
    the address is lost and writes there no more."""
    s.driver.ask(command)
    _, took = s.wait_status(repr(ADDRESS_LOST), lambda t: t == ADDRESS_LOST, ADDRESS_LOST_BOUND_S)
    s.say(f"{command}: {ADDRESS_LOST!r} after {took:.2f} s")
    expect_steady(s, left, "once the address is lost")
    expect(s.status() == ADDRESS_LOST, f"the status {ADDRESS_LOST!r} kept", s.status())


def scenario_lost_lock(s):
    """Under the lock the game puts 200 at the address, later gives its page back: the lock
    stops and writes nothing more, the next press searches anew."""
    start_tool_alone(s)
    start_game_and_wait_detection(s, seed=8086)
    counts = report_until_locked(s)
    s.say(f"reports until the lock: {len(counts)}, counts {counts}")
    expect_lock_holds(s, 2)

    lose_lock(s, "put-nitro 200", 200)
    # The game keeps its counter where it was again; the next press reads the
    # whole range, not the one address the tool had.
    s.driver.ask("refill")
    counts = report_until_locked(s)
    s.say(f"reports after the loss: {len(counts)}, counts {counts}")
    expect(counts[0] >= FIRST_PASS_AT_LEAST,
           f"the first press after the loss to run a first pass (at least {FIRST_PASS_AT_LEAST})", counts)
    expect_lock_holds(s, 2)

    # The page itself goes; the game reads its counter as -1 from then on.
    lose_lock(s, "unmap-nitro", -1)
    close_game_and_expect_not_running(s)
    code = s.close_tool()
    expect(code == 0, "the tool to exit with code 0 when its window is closed", code)


def expect_one_tool_window(s, first_pid):
    windows = s.driver.ask("tool-windows")["windows"]
    expect(len(windows) == 1 and windows[0]["pid"] == first_pid,
           f"one window of the tool's class, of the first copy (pid {first_pid})", windows)
    return windows[0]


def scenario_second_copy(s):
    """A second start of the tool ends at once and brings the first one's window back, also from
    minimised; Ctrl+Alt+N before any game."""
    first = start_tool_alone(s)
    # The new-search key before any game answers as a count press does.
    press_and_wait_status(s, TOOL_CAPTION, NEW_SEARCH_KEY, NOT_RUNNING_ON_HOTKEY)

    code, took = s.run_second_tool()
    expect(code == 0 and took < SECOND_COPY_BOUND_S,
           f"the second copy to exit with code 0 within {SECOND_COPY_BOUND_S} s",
           {"code": code, "seconds": round(took, 2)})
    s.say(f"second copy beside a shown window: exit {code} after {took:.2f} s")
    expect_one_tool_window(s, first["pid"])

    expect(s.driver.ask("minimize-tool")["ok"], "the tool's window to minimise", "no window")
    wait_for("the first window minimised", lambda: (s.driver.ask("tool")["iconic"], s.driver.ask("tool")), 5)
    code, took = s.run_second_tool()
    expect(code == 0 and took < SECOND_COPY_BOUND_S,
           f"the second copy to exit with code 0 within {SECOND_COPY_BOUND_S} s",
           {"code": code, "seconds": round(took, 2)})
    s.say(f"second copy beside a minimised window: exit {code} after {took:.2f} s")
    window = expect_one_tool_window(s, first["pid"])
    expect(not window["iconic"] and window["visible"], "the first window restored", window)
    expect(s.tool_proc.poll() is None, "the first copy still running", s.tool_proc.returncode)
    expect_tool_up(s, 0.5, NOT_RUNNING_ON_HOTKEY)

    # The first copy still holds its keys: a game started now is searched.
    start_game_and_wait_detection(s, seed=1984)
    s.press(GAME_CAPTION, f"alt+{FULL_NITRO}")
    s.wait_status("a first pass's count", lambda t: result_count(t) is not None, 120)
    code = s.close_tool()
    expect(code == 0, "the tool to exit with code 0 when its window is closed", code)
    s.close_game()


CUE_FILES = {"PassDoneCue": "pass_done.wav", "LockedCue": "locked.wav", "FailedCue": "failed.wav"}
# Time to record after a press: the sound, with room for the time the press
# takes to be answered and for the sound server's latency.
RECORD_AFTER_PRESS_S = {1: 3.0, 2: 5.0}  # by the number of cues joined


def recorded_press(s, cues_dir, name, act, cues_of):
    """Records what one press sounds: act() presses and returns the status
    it brought, cues_of(status) the cues that should sound, which are then
    checked against the recording. Returns the status."""
    recorder = cue_sound.Recorder(os.path.join(s.out_dir, f"{name}.raw"))
    recorder.start()
    try:
        shown = act()
        cues = cues_of(shown)
        time.sleep(RECORD_AFTER_PRESS_S[len(cues)])
    finally:
        samples = recorder.stop()
    check_recording(s, cues_dir, samples, name, cues)
    return shown


def check_recording(s, cues_dir, samples, name, cues):
    """The recording after one press holds the cues' files one after the
    other as the player joins them, each whole."""
    files = [cue_sound.wave_samples(os.path.join(cues_dir, CUE_FILES[cue])) for cue in cues]
    problems, report = cue_sound.check_heard(samples, list(zip(cues, files)))
    for line in report:
        s.say(f"  {name}: {line}")
    expect(not problems, f"{' + '.join(cues)} heard whole after {name}", problems)


def scenario_cues_heard(s, cues_dir):
    """Every press's sound recorded from a PulseAudio null sink (run inside tools/pulse-env.sh):
    the failure cue before the game, the chime after each report, the lock cue alone on the
    locking press, each heard whole."""
    start_tool_alone(s)
    time.sleep(1.0)  # the player's device is open and has started
    def press_before_game():
        s.press(TOOL_CAPTION, "alt+1")
        return s.wait_status(repr(NOT_RUNNING_ON_HOTKEY), lambda t: t == NOT_RUNNING_ON_HOTKEY, 5)[0]
    recorded_press(s, cues_dir, "press_before_game", press_before_game, lambda status: ["FailedCue"])
    start_game_and_wait_detection(s, seed=20261231)
    presses = []

    def press(keys, report):
        presses.append(keys)
        # A report sounds the chime; the one that locks, the lock cue alone.
        return recorded_press(s, cues_dir, f"report_{len(presses)}_{keys}", report,
                              lambda status: ["LockedCue"] if status == LOCKED
                              else ["PassDoneCue"])

    counts = report_until_locked(s, press=press)
    s.say(f"reports until the lock: {len(counts)}, counts {counts}")
    code = s.close_tool()
    expect(code == 0, "the tool to exit with code 0 when its window is closed", code)


def scenario_held_key(s):
    """Under the lock the game uses one and the player holds Alt+2 until the key repeats
    (HOLD_S), then Alt+3: the lock holds on throughout (a held key is one press)."""
    start_tool_alone(s)
    start_game_and_wait_detection(s, seed=2718)
    counts = report_until_locked(s)
    s.say(f"reports until the lock: {len(counts)}, counts {counts}")
    expect_lock_holds(s, 2)

    # The game uses one; the player saw the 2 and holds Alt+2 while the lock
    # puts 3 back. Then, at 3, he holds Alt+3.
    for keys, use in ((f"alt+{FULL_NITRO - 1}", True), (f"alt+{FULL_NITRO}", False)):
        if use:
            lowered = s.driver.ask("use")["nitro"]
            expect(lowered == FULL_NITRO - 1, f"the use to leave {FULL_NITRO - 1}", lowered)
        s.hold_key(GAME_CAPTION, keys, HOLD_S)
        s.wait_status(repr(LOCKED), lambda t: t == LOCKED, ANSWER_BOUND_S)
        hold_for(f"the status {LOCKED!r} after {keys} held for {HOLD_S} s",
                 lambda: (s.status() == LOCKED, s.status()), 1.0)
        expect_lock_holds(s, 2)
        s.say(f"{keys} held for {HOLD_S} s: {LOCKED} kept")

    close_game_and_expect_not_running(s)
    code = s.close_tool()
    expect(code == 0, "the tool to exit with code 0 when its window is closed", code)


def scenario_copy_and_guard(s):
    """The game keeps a copy of its nitro: both are locked together and held at 3; Wine's trace
    of the tool's reads shows none of the game's guard or no-access pages asked for."""
    start_tool_alone(s, trace_reads=True)
    game = start_game_and_wait_detection(s, seed=16180, copy=True)
    both = locked_copies_status(2)
    counts = report_until_locked(s, locked=both)
    s.say(f"reports until both are locked: {len(counts)}, counts {counts}")
    delays = expect_lock_holds(s, LOCK_ROUNDS)
    expect(s.status() == both, f"the status {both!r} while both are held", s.status())
    copy = s.game()["copy"]
    expect(copy == FULL_NITRO, f"the copy held at {FULL_NITRO} as well", copy)

    reads = s.relay_reads()
    expect(len(reads) > 2 * LOCK_ROUNDS, "Wine's trace of the tool's reads (a first pass, "
           "narrowings, the watch's and the lock's reads)", len(reads))
    touching = [(hex(a), n) for a, n in reads for base, size in FORBIDDEN_SPANS
                if a < base + size and base < a + n]
    expect(not touching, f"no read of the guard and no-access pages {FORBIDDEN_SPANS}", touching[:5])
    s.say(f"{len(reads)} reads traced, none of the guard or no-access pages; "
          f"game pid {game['pid']}, lock delays {delays}")
    close_game_and_expect_not_running(s)
    code = s.close_tool()
    expect(code == 0, "the tool to exit with code 0 when its window is closed", code)

# The lock's rules as a player meets them: copies refreshed every frame, a
# group member that stops following, taps right after a use, timer messages
# nobody asked for, access taken and given back with no press.

ACCESS_SHOWN_BOUND_S = 1.0  # access lost or given back is shown within a second
TAP_GAP_MS = 60
FORGED_TICKS = 5
COPY_SEEN_S = 0.3  # many frames: the copy has taken the changed count
# The games of the frame copy's scenario: a seed and the count its lock engages at.
FRAME_COPY_LOCKS = ((16180, 1), (4242, 3))


def tap_twice(s, keys, gap_ms):
    """Two taps of the keys gap_ms apart, real key events with the game's window focused."""
    command = ["xdotool", "search", "--name", f"^{GAME_CAPTION}$", s.focus_action, "--sync",
               "key", keys, "sleep", str(gap_ms / 1000), "key", keys]
    result = subprocess.run(command, capture_output=True, text=True, timeout=20)
    if result.returncode != 0:
        raise Failure(f"{' '.join(command)} failed: {result.stderr.strip()}")


def lock_frame_copy(s, seed, engage_at):
    """Starts the game with a copy refreshed every frame and reports until both are locked, the
    locking report made at engage_at: once the list is down to the two, the game's count is
    moved there first. Returns the count the locking report gave."""
    game = s.start_game(seed=seed, frame_copy=True)
    s.wait_status(repr(RUNNING), lambda t: t == RUNNING, DETECTION_BOUND_S)
    pressed, left = [], []
    def press(keys, report):
        if left and left[-1] == 2 and s.nitro() != engage_at:
            while s.nitro() != engage_at:
                s.driver.ask("use" if s.nitro() > engage_at else "refill")
            # A player reports what he sees: the copy the game shows, refreshed by now.
            time.sleep(COPY_SEEN_S)
            keys, was = f"alt+{engage_at}", s.status()
            s.press(GAME_CAPTION, keys)
            shown = s.wait_status(f"a new pass result after {keys}", lambda t: t != was, 10)[0]
        else:
            shown = report()
        pressed.append(int(keys[-1]))
        left.append((pass_result(shown) or (0, 0))[1])
        return shown
    counts = report_until_locked(s, locked=locked_copies_status(2), max_reports=12, press=press)
    s.say(f"seed {seed}, game pid {game['pid']}: reports until both are locked: {len(counts)}, "
          f"counts {counts}, the lock engaged at {pressed[-1]}")
    return pressed[-1]


def scenario_frame_copy_held(s):
    """A copy the game refreshes from its nitro every frame (16 ms) is locked with it and held
    through ten uses, the game's refresh crossing the lock's writes; once with the lock engaged
    at 1, once at 3."""
    start_tool_alone(s)
    both = locked_copies_status(2)
    engaged = []
    for seed, engage_at in FRAME_COPY_LOCKS:
        engaged.append(lock_frame_copy(s, seed, engage_at))
        delays = expect_lock_holds(s, 10)
        expect(s.status() == both, f"the status {both!r} through ten uses", s.status())
        copy = s.game()["copy"]
        expect(copy == FULL_NITRO, f"the copy held at {FULL_NITRO} as well", copy)
        s.say(f"ten uses, the nitro back at {FULL_NITRO} after {delays} ms")
        close_game_and_expect_not_running(s)
    expect(engaged == [at for _, at in FRAME_COPY_LOCKS], "the locks engaged at 1 and at 3",
           engaged)
    code = s.close_tool()
    expect(code == 0, "the tool to exit with code 0 when its window is closed", code)


def scenario_copy_stops_following(s):
    """Locked on the nitro and its copy, the copy stops following: at the next use the lock
    releases it and says one was lost and one nitro address is still held; the nitro is held."""
    start_tool_alone(s)
    start_game_and_wait_detection(s, seed=16180, copy=True)
    both = locked_copies_status(2)
    counts = report_until_locked(s, locked=both)
    s.say(f"reports until both are locked: {len(counts)}, counts {counts}")
    expect_lock_holds(s, 2)
    s.driver.ask("detach-copy")
    s.driver.ask("use")
    lost = part_lost_status(1, 1, nitro_known=True)
    shown, took = s.wait_status(repr(lost), lambda t: t == lost, ADDRESS_LOST_BOUND_S)
    s.say(f"the copy left behind: {shown!r} {took:.2f} s after the use")
    expect_lock_holds(s, 2)
    expect(s.status() == lost, f"the status {lost!r} kept while the nitro is held", s.status())
    close_game_and_expect_not_running(s)
    code = s.close_tool()
    expect(code == 0, "the tool to exit with code 0 when its window is closed", code)


def scenario_taps_after_a_use(s):
    """Locked, the game uses one and the player taps Alt+2 twice, 60 ms apart, then Alt+3 twice:
    the lock holds on."""
    start_tool_alone(s)
    start_game_and_wait_detection(s, seed=2718)
    counts = report_until_locked(s)
    s.say(f"reports until the lock: {len(counts)}, counts {counts}")
    expect_lock_holds(s, 2)
    for keys in (f"alt+{FULL_NITRO - 1}", f"alt+{FULL_NITRO}"):
        lowered = s.driver.ask("use")["nitro"]
        expect(lowered == FULL_NITRO - 1, f"the use to leave {FULL_NITRO - 1}", lowered)
        tap_twice(s, keys, TAP_GAP_MS)
        hold_for(f"the status {LOCKED!r} after two taps of {keys}",
                 lambda: (s.status() == LOCKED, s.status()), 1.0)
        expect_lock_holds(s, 2)
        s.say(f"two taps of {keys} {TAP_GAP_MS} ms apart after a use: {LOCKED} kept")
    close_game_and_expect_not_running(s)
    code = s.close_tool()
    expect(code == 0, "the tool to exit with code 0 when its window is closed", code)


def scenario_forged_timer_messages(s):
    """While the watch holds thousands of candidates and no lock is engaged, WM_TIMER messages of
    each timer's identifier posted to the tool write nothing into the game."""
    start_tool_alone(s)
    start_game_and_wait_detection(s, seed=20240611)
    s.press(GAME_CAPTION, f"alt+{FULL_NITRO}")
    shown, _ = s.wait_status("a first pass's count", lambda t: result_count(t) is not None, 120)
    expect(result_count(shown) >= FIRST_PASS_AT_LEAST, "a first pass with thousands of candidates",
           shown)
    lowered = s.driver.ask("use")["nitro"]
    for timer in (1, 2, 3, 4):
        posted = s.driver.ask(f"post-timer {timer} {FORGED_TICKS}")["posted"]
        expect(posted == FORGED_TICKS, f"{FORGED_TICKS} WM_TIMER {timer} posted", posted)
    expect_steady(s, lowered, "after WM_TIMER of every timer with no lock engaged")
    expect(s.status() == shown, f"the status {shown!r} left as it was", s.status())
    s.say(f"{FORGED_TICKS} WM_TIMER of each timer: the nitro stayed at {lowered}")
    close_game_and_expect_not_running(s)
    code = s.close_tool()
    expect(code == 0, "the tool to exit with code 0 when its window is closed", code)


def scenario_access_revoked_after_found(s):
    """Found and searched, the game stops granting access: the status says so within a second
    with no press; given back, the status says the game runs, again with no press."""
    start_tool_alone(s)
    start_game_and_wait_detection(s, seed=5150)
    for command, status in (("deny-access", NO_ACCESS), ("grant-access", RUNNING)):
        answer = s.driver.ask(command)
        expect(answer["error"] == 0, f"the game to {command}", answer)
        _, took = s.wait_status(repr(status), lambda t: t == status, ACCESS_SHOWN_BOUND_S)
        s.say(f"{command}: {status!r} after {took:.2f} s, no press")
    close_game_and_expect_not_running(s)
    code = s.close_tool()
    expect(code == 0, "the tool to exit with code 0 when its window is closed", code)


# --- the sound server stopped, gone and back ------------------------------

PULSE_ENV = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                         "pulse-env.sh")
# Presses timed from the key to the status line, in each state of the server.
TIMED_PRESSES = 5
# Apart enough that each press's cue has played out before the next is timed.
TIMED_PRESS_GAP_S = 1.2
# A press is answered at all within this (a stalled server held the window
# for 30 s).
PRESS_ANSWER_BOUND_MS = 2000
# With the sound server stopped the lock still puts the nitro back within
# 0.4 s of each use, its period (300 ms) and room.
STALLED_LOCK_BOUND_MS = 400
# The tool asks an idle device every 3 s whether it works and opens a lost
# one again at most every 3 s: two such periods, and room.
SOUND_BACK_S = 8


def pulse(command, pulse_dir):
    """pulse-env.sh start or stop on the fixture's server."""
    subprocess.run(["bash", PULSE_ENV, command, pulse_dir], check=True, timeout=60,
                   capture_output=True)


def pulse_signal(pulse_dir, signal_name):
    with open(os.path.join(pulse_dir, "pulse.pid")) as file:
        subprocess.run(["kill", f"-{signal_name}", file.read().strip()], check=True, timeout=10)


def timed_presses(s, what):
    """Alt+1 pressed TIMED_PRESSES times before the game runs, each time with
    the status line emptied first: each press shows its status again, sounds
    the failure cue, and the window answers again."""
    label = s.label_hwnd("status")
    shown, answered = [], []
    for _ in range(TIMED_PRESSES):
        time.sleep(TIMED_PRESS_GAP_S)
        answer = s.driver.ask(f"press-timed {label} {ord('1')} {PRESS_ANSWER_BOUND_MS}")
        expect(answer["ms"] >= 0 and answer["answeredMs"] >= 0
               and answer["status"] == NOT_RUNNING_ON_HOTKEY,
               f"the status {NOT_RUNNING_ON_HOTKEY!r} and the window answering within "
               f"{PRESS_ANSWER_BOUND_MS} ms of Alt+1 ({what}; ms -1: not)", answer)
        shown.append(answer["ms"])
        answered.append(answer["answeredMs"])
    s.say(f"press to status, {what}: {sorted(shown)} ms; to the window answering again: "
          f"{sorted(answered)} ms")


def expect_responsive(s, what):
    tool = s.driver.ask("tool")
    expect(tool["found"] and tool["responsive"], f"the tool's window to answer {what}", tool)


def scenario_sound_server_stopped(s, cues_dir, pulse_dir):
    """Presses timed with the sound server running, then with it stopped (SIGSTOP, as a hung
    audio service): the window answers, each press shows its status at once, the search goes on
    to the lock, and the lock puts the nitro back within 0.4 s of each use."""
    start_tool_alone(s)
    timed_presses(s, "sound server running")
    pulse_signal(pulse_dir, "STOP")
    try:
        timed_presses(s, "sound server stopped")
        expect_responsive(s, "with the sound server stopped")
        start_game_and_wait_detection(s, seed=515)
        counts = report_until_locked(s)
        s.say(f"reports until the lock, the server stopped: {len(counts)}, counts {counts}")
        wait_for(f"the nitro at {FULL_NITRO} once the lock is engaged",
                 lambda: (s.nitro() == FULL_NITRO, s.nitro()), LOCK_RESTORE_BOUND_MS / 1000, 0.01)
        watch = s.driver.ask(f"watch-lock {LOCK_ROUNDS} {STALLED_LOCK_BOUND_MS}", timeout=60)
        expect(len(watch["delays"]) == LOCK_ROUNDS and min(watch["delays"]) >= 0,
               f"the nitro back at {FULL_NITRO} within {STALLED_LOCK_BOUND_MS} ms of each of "
               f"{LOCK_ROUNDS} uses with the sound server stopped (-1: not restored)", watch)
        s.say(f"sound server stopped: lock restored 3 after {watch['delays']} ms")
        expect_responsive(s, "under the lock with the sound server stopped")
        code = s.close_tool()
        expect(code == 0, "the tool to exit with code 0 with the sound server stopped", code)
    finally:
        pulse_signal(pulse_dir, "CONT")
    s.close_game()


def scenario_sound_server_back(s, cues_dir, pulse_dir):
    """Presses timed with no sound server at all; the server started later, and then killed and
    started again: each time the next press's failure cue is heard whole."""
    pulse("stop", pulse_dir)
    try:
        start_tool_alone(s)
        timed_presses(s, "no sound server")
    finally:
        pulse("start", pulse_dir)
    for what in ("the sound server started after the tool", "the sound server restarted"):
        if what.endswith("restarted"):
            pulse("start", pulse_dir)  # ends the running server first
        time.sleep(SOUND_BACK_S)
        s.say(what)
        def press_before_game():
            s.driver.ask(f"press-timed {s.label_hwnd('status')} {ord('1')} {PRESS_ANSWER_BOUND_MS}")
            return s.wait_status(repr(NOT_RUNNING_ON_HOTKEY), lambda t: t == NOT_RUNNING_ON_HOTKEY,
                                 ANSWER_BOUND_S)[0]
        recorded_press(s, cues_dir, what.replace(" ", "_"), press_before_game,
                       lambda status: ["FailedCue"])
# --- Taps and holds: a tap is a press, a hold is one ---------------------------

# Two taps of one key this far apart, as a player reporting twice in a row.
TAP_GAP_S = 0.4
# Alt+3 held under the lock, and when in the hold the game uses a nitro.
HOLD_UNDER_LOCK_S = 3
USE_INTO_HOLD_S = 1


def taps_at(s, caption, keys, count, gap_s, after_each=lambda number: None):
    """count taps of keys, each gap_s after the one before began, calling
    after_each(its number from 1) after each; the gaps as they came (between
    the taps' starts, xdotool's own latency aside)."""
    starts = []
    for _ in range(count):
        if starts:
            time.sleep(max(0.0, starts[-1] + gap_s - time.monotonic()))
        starts.append(time.monotonic())
        s.press(caption, keys)
        after_each(len(starts))
    return [round(b - a, 3) for a, b in zip(starts, starts[1:])]


def wait_pass_number(s, number, keys):
    shown, _ = s.wait_status(f"pass {number} after {keys}",
                             lambda t: (pass_result(t) or (0, 0))[0] >= number, ANSWER_BOUND_S)
    expect(pass_result(shown)[0] == number, f"pass {number} of the search, no more", shown)
    return shown


def scenario_quick_taps(s):
    """Taps of one key TAP_GAP_S apart with the focus on the game's window are each a press (the
    pass number shows it); the same key held HOLD_S after them is one press more."""
    start_tool_alone(s)
    start_game_and_wait_detection(s, seed=1414)
    keys = f"alt+{s.nitro()}"
    gaps = taps_at(s, GAME_CAPTION, keys, 3, TAP_GAP_S)
    shown = wait_pass_number(s, 3, keys)
    s.say(f"three taps of {keys} {gaps} s apart: {shown}")

    s.hold_key(GAME_CAPTION, keys, HOLD_S)
    shown = wait_pass_number(s, 4, keys)
    hold_for(f"the status {shown!r} after {keys} was let go",
             lambda: (s.status() == shown, s.status()), 1.0)
    s.say(f"{keys} held for {HOLD_S} s: {shown}")
    close_game_and_expect_not_running(s)
    code = s.close_tool()
    expect(code == 0, "the tool to exit with code 0 when its window is closed", code)


def scenario_tap_after_refused_press(s):
    """A tap TAP_GAP_S after a press the tool refused is a press of its own: Alt+2 three times
    before the game runs, each answered (the status line emptied after each, as the same text
    comes again); then, the game found and shutting the tool out, Alt+3 refused, access given,
    and Alt+3 again runs the first pass."""
    start_tool_alone(s)
    status_label = s.label_hwnd("status")

    def answered_then_cleared(number):
        s.wait_status(f"{NOT_RUNNING_ON_HOTKEY!r} after tap {number}",
                      lambda t: t == NOT_RUNNING_ON_HOTKEY, ANSWER_BOUND_S)
        expect(s.driver.ask(f"clear-text {status_label}")["ok"], "the status line emptied", "no")
    gaps = taps_at(s, TOOL_CAPTION, "alt+2", 3, TAP_GAP_S, answered_then_cleared)
    s.say(f"three taps of Alt+2 before the game, {gaps} s apart: each answered")

    start_game_and_wait_detection(s, seed=6021)
    expect(s.driver.ask("deny-access")["error"] == 0, "the game to deny access", "an error")

    def refused_then_let_in(number):
        if number == 1:
            s.wait_status(repr(NO_ACCESS), lambda t: t == NO_ACCESS, ANSWER_BOUND_S)
            expect(s.driver.ask("grant-access")["error"] == 0, "the game to grant access", "an error")
    gaps = taps_at(s, GAME_CAPTION, f"alt+{FULL_NITRO}", 2, TAP_GAP_S, refused_then_let_in)
    shown, _ = s.wait_status("the first pass", lambda t: pass_result(t) is not None, 120)
    expect(pass_result(shown)[0] == 1 and result_count(shown) >= FIRST_PASS_AT_LEAST,
           f"the search's first pass, {FIRST_PASS_AT_LEAST} found at least", shown)
    s.say(f"Alt+{FULL_NITRO} {gaps[0]} s after the one refused for want of access: {shown}")
    close_game_and_expect_not_running(s)
    code = s.close_tool()
    expect(code == 0, "the tool to exit with code 0 when its window is closed", code)


def scenario_held_through_use(s):
    """Locked, Alt+3 held HOLD_UNDER_LOCK_S on the tool's window while the game uses a nitro
    USE_INTO_HOLD_S into the hold: one press, the lock kept throughout (never a result of 0), the
    nitro back at 3."""
    start_tool_alone(s)
    start_game_and_wait_detection(s, seed=2719)
    counts = report_until_locked(s)
    s.say(f"reports until the lock: {len(counts)}, counts {counts}")
    expect_lock_holds(s, 2)

    keys = f"alt+{FULL_NITRO}"
    hold = s.start_hold(TOOL_CAPTION, keys, HOLD_UNDER_LOCK_S)
    started = time.monotonic()
    seen, used = set(), None
    # Through the hold and a second after it.
    while time.monotonic() - started < HOLD_UNDER_LOCK_S + 1:
        if used is None and time.monotonic() - started >= USE_INTO_HOLD_S:
            used = s.driver.ask("use")["nitro"]
        seen.add(s.status())
        time.sleep(0.05)
    s.end_hold(hold, HOLD_UNDER_LOCK_S)
    expect(used == FULL_NITRO - 1, f"the use to leave {FULL_NITRO - 1}", used)
    expect(seen == {LOCKED}, f"the status {LOCKED!r} throughout the hold and after it", seen)
    expect_lock_holds(s, 2)
    s.say(f"{keys} held {HOLD_UNDER_LOCK_S} s on the tool's window, a use {USE_INTO_HOLD_S} s "
          f"into it: {LOCKED} throughout")
    close_game_and_expect_not_running(s)
    code = s.close_tool()
    expect(code == 0, "the tool to exit with code 0 when its window is closed", code)


# Run inside tools/pulse-env.sh, given the cue files' and the server's directories.
PULSE_SCENARIOS = ("sound_server_stopped", "sound_server_back")


# The tool watches the game from its detection on; before the first press it
# has to have seen each byte for longer than a late report reaches back
# (2 s), so that a byte that stayed one below the count is known to have.
RECENT_PAST_S = 3.5
HEAP_FIRST_PRESS = 1


def heap_first_press(s, keys):
    """The first press on the heap stand-in: a first pass, whose count is large."""
    s.press(GAME_CAPTION, keys)
    shown, took = s.wait_status(f"the first pass's result after {keys}",
                                lambda t: (pass_result(t) or (0, 0))[0] == HEAP_FIRST_PRESS, 120)
    kept = pass_result(shown)[1]
    expect(kept >= FIRST_PASS_AT_LEAST, f"a first pass keeping at least {FIRST_PASS_AT_LEAST}",
           shown)
    s.say(f"{keys}: {shown} ({took:.2f} s)")
    return kept


def lock_on_second_press(s, keys):
    """The second press locks, and the lock holds the nitro; then the tool is closed."""
    s.press(GAME_CAPTION, keys)
    shown, took = s.wait_status(f"{LOCKED!r} after the second press {keys}",
                                lambda t: t == LOCKED, 10)
    s.say(f"{keys}: {shown} ({took:.2f} s)")
    expect_lock_holds(s, 2)
    code = s.close_tool()
    expect(code == 0, "the tool to exit with code 0 when its window is closed", code)


def scenario_heap_two_presses(s):
    """A stand-in whose memory moves as a real heap does (most bytes still, many of them at 2 all
    along, a few fields moving on their own): watched before the first press, Alt+3 keeps no byte
    that stayed at 2; after one use, Alt+2 locks the nitro."""
    start_tool_alone(s)
    start_game_and_wait_detection(s, seed=27182, heap=True)
    time.sleep(RECENT_PAST_S)
    heap_first_press(s, f"alt+{FULL_NITRO}")
    lowered = s.driver.ask("use")["nitro"]
    time.sleep(1.0)
    lock_on_second_press(s, f"alt+{lowered}")


def scenario_heap_late_first_report(s):
    """On the heap stand-in the game uses one just before the first key: Alt+3, the count the
    player saw, still finds the nitro at 2, the watch having seen it come down from 3 a moment
    before; Alt+2, the count he then sees, locks it."""
    start_tool_alone(s)
    start_game_and_wait_detection(s, seed=31415, heap=True)
    time.sleep(RECENT_PAST_S)
    lowered = s.driver.ask("use")["nitro"]
    heap_first_press(s, f"alt+{FULL_NITRO}")
    time.sleep(1.0)
    expect(s.nitro() == lowered, f"the nitro still at {lowered}", s.nitro())
    lock_on_second_press(s, f"alt+{lowered}")


# Every scenario_NAME function, by NAME, in the order of this file.
SCENARIO_PREFIX = "scenario_"
SCENARIOS = {name[len(SCENARIO_PREFIX):]: function for name, function in list(globals().items())
             if name.startswith(SCENARIO_PREFIX) and callable(function)}


def main():
    parser = argparse.ArgumentParser(
        formatter_class=argparse.RawDescriptionHelpFormatter,
        epilog="scenarios:\n" + "\n".join(
            f"  {name}\n    {' '.join((function.__doc__ or '').split())}"
            for name, function in SCENARIOS.items()))
    parser.add_argument("scenario", nargs="?", choices=SCENARIOS)
    parser.add_argument("--list", action="store_true", help="name the scenarios, one a line")
    parser.add_argument("--tool")
    parser.add_argument("--game")
    parser.add_argument("--driver")
    parser.add_argument("--out")
    parser.add_argument("--cues")
    parser.add_argument("--pulse")
    args = parser.parse_args()
    if args.list:
        print("\n".join(SCENARIOS))
        return 0
    missing = [option for option in ("scenario", "tool", "game", "driver", "out")
               if getattr(args, option) is None]
    if missing:
        parser.error("missing: " + ", ".join(missing))

    out = os.path.join(args.out, args.scenario)
    session = Session(args.tool, args.game, args.driver, out,
                      say=lambda line: print(line, flush=True))
    try:
        if args.scenario == "cues_heard":
            SCENARIOS[args.scenario](session, args.cues)
        elif args.scenario in PULSE_SCENARIOS:
            SCENARIOS[args.scenario](session, args.cues, args.pulse)
        else:
            SCENARIOS[args.scenario](session)
    except Failure as failure:
        print(f"FAIL {args.scenario}: {failure}", flush=True)
        return 1
    finally:
        session.cleanup()
    print(f"PASS {args.scenario}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
