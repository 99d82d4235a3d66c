#!/usr/bin/env python3
"""A short show of veltrane.exe beside the stand-in game, narrated on stdout.

demo.py --tool veltrane.exe --game nfs.dat --driver e2e_driver.exe --out DIR
        [--screenshot PNG] [--pause SECONDS] [--activate] [--keep-open]
Run inside a Wine environment (tools/run-demo.sh sets one up).
"""

import argparse
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree

from e2e_lib import (FULL_NITRO, GAME_CAPTION, LOCKED, RUNNING, TOOL_CAPTION, Failure, Session,
                     report_until_locked)

DEMO_SEED = 2011


def window_rect(caption):
    """(left, top, width, height) of the X window named caption."""
    found = subprocess.run(["xdotool", "search", "--name", f"^{caption}$"],
                           capture_output=True, text=True, timeout=20).stdout.split()
    if not found:
        raise Failure(f"no X window named {caption!r} to take a screenshot of")
    shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", found[0]],
                           capture_output=True, text=True, check=True, timeout=20).stdout
    values = dict(line.split("=", 1) for line in shell.split())
    return tuple(int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))


def shown_area(margin=10):
    """The crop geometry that holds the tool's and the game's windows."""
    rects = [window_rect(caption) for caption in (TOOL_CAPTION, GAME_CAPTION)]
    left = max(0, min(r[0] for r in rects) - margin)
    top = max(0, min(r[1] for r in rects) - margin)
    right = max(r[0] + r[2] for r in rects) + margin
    bottom = max(r[1] + r[3] for r in rects) + margin
    return f"{right - left}x{bottom - top}+{left}+{top}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--game", required=True)
    parser.add_argument("--driver", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--screenshot")
    parser.add_argument("--pause", type=float, default=1.0)
    parser.add_argument("--activate", action="store_true",
                        help="raise windows through the window manager before a key")
    parser.add_argument("--keep-open", action="store_true",
                        help="leave both windows up until Enter is pressed")
    args = parser.parse_args()

    def say(line):
        print(line, flush=True)

    s = Session(args.tool, args.game, args.driver, args.out, say=say)
    if args.activate:
        s.focus_action = "windowactivate"
    try:
        s.expect_clean_prefix()
        say("Starting veltrane.exe ...")
        s.start_tool()
        s.wait_tool_window()
        say(f"  status line: {s.status()}")
        time.sleep(args.pause)

        say(f"Starting the stand-in game (nfs.dat, seed {DEMO_SEED}) ...")
        started = time.monotonic()
        game = s.start_game(DEMO_SEED)
        say(f"  the game keeps its nitro count at 0x{game['address']:08X}; the tool has to find it")
        s.wait_status(repr(RUNNING), lambda t: t == RUNNING, 5)
        say(f"  status line {time.monotonic() - started:.2f} s after the game was started: {RUNNING}")
        time.sleep(args.pause)

        say("Reporting the game's nitro count with Alt+1/2/3 while the game has the focus;")
        say("between reports the game spends or refills nitro and its memory churns:")
        counts = report_until_locked(s)
        say(f"  {len(counts)} reports: {' -> '.join(map(str, counts))} candidate addresses, then locked")
        time.sleep(args.pause)

        say("The game now spends nitro now and then; the tool writes 3 back every 300 ms:")
        s.wait_status(repr(LOCKED), lambda t: t == LOCKED, 1)
        for _ in range(4):
            time.sleep(args.pause)
            lowered = s.driver.ask("use")["nitro"]
            start = time.monotonic()
            while s.nitro() != FULL_NITRO and time.monotonic() - start < 2:
                time.sleep(0.005)
            back = s.nitro()
            say(f"  nitro used: {lowered}, read {back} again after "
                f"{(time.monotonic() - start) * 1000:.0f} ms")
        say(f"  status line: {s.status()}")

        if args.screenshot:
            time.sleep(max(args.pause, 0.2))  # the game repaints its count every 50 ms
            # Both windows whole, as the display places them, with a margin.
            subprocess.run(["import", "-window", "root", "-crop", shown_area(), "+repage",
                            args.screenshot], check=True, timeout=60)
            say(f"Screenshot of the display: {args.screenshot}")
        if args.keep_open:
            say("Both windows stay open: press N in the game window to spend nitro and watch it "
                "come back to 3. Press Enter here to end the demo.")
            try:
                input()
            except EOFError:
                pass
        s.close_game()
        s.close_tool()
        say("Done.")
    except Failure as failure:
        say(f"demo failed: {failure}")
        return 1
    finally:
        s.cleanup()
    return 0


if __name__ == "__main__":
    sys.exit(main())
