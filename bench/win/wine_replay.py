#!/usr/bin/env python3
"""The replay under Wine: plans of the native replay (bench/replay) played
with the real veltrane.exe beside the replay's game (replay_game, nfs.dat),
the player's presses sent as real keys at the plan's times; each run's lock
outcome held against the native replay's.

wine_replay.py --tool veltrane.exe --game nfs.dat --driver e2e_driver.exe
               --capture FILE --out DIR PLAN...
Run inside a Wine environment (tools/replay-wine.sh makes one). Prints key
value lines; exits 1 when a run disagrees with the native replay.
"""

import argparse
import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))

from e2e_lib import (GAME_CAPTION, LOCKED, RUNNING, Failure, LineProcess, Session,  # noqa: E402
                     result_count)

MAX_PRESSES = 20  # bench/replay/search_run.h's kMaxPresses
# How long a lock is watched for the nitro being put back to 3: longer than
# the longest gap between two uses of the script.
HOLD_S = 20
# A pass's answer is read this long after its key, or just before the next key.
ANSWER_AFTER_S = 0.4
DETECTION_BOUND_S = 5


def read_plan(path):
    plan = {"events": [], "presses": []}
    with open(path) as file:
        for line in file:
            key, _, value = line.strip().partition(" ")
            if key == "press":
                ms, count, late = value.split()
                plan["presses"].append((int(ms), int(count), late == "1"))
            elif key == "event":
                plan["events"].append(value)
            else:
                plan[key] = value
    return plan


class ReplayGame(LineProcess):
    """The replay's game, over its stdin and stdout."""

    def __init__(self, exe, capture, plan, log):
        z = lambda path: "Z:" + os.path.abspath(path)
        super().__init__(["wine", exe, z(capture), z(plan)], log, "the replay's game")
        ready = self.next_line(60, "ready line")
        if not ready.startswith("ready"):
            raise Failure(f"expected the replay's game to say ready; it said {ready!r}")

    def ask(self, command):
        return self.ask_line(command, 10)

    def report(self):
        fields = self.ask("report").split()
        return dict(zip(fields[0::2], fields[1::2]))

    def close(self):
        try:
            self.proc.stdin.write("exit\n")
            self.proc.stdin.flush()
        except OSError:
            pass


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True, capture_output=True, timeout=20)


def replay_one(plan_path, args, out_dir, say):
    plan = read_plan(plan_path)
    session = Session(args.tool, None, args.driver, out_dir, say=say)
    game = None
    try:
        session.expect_clean_prefix()
        game = ReplayGame(args.game, args.capture, plan_path, open(os.path.join(out_dir, "game.log"), "w"))
        session.game_proc = game.proc
        session.start_tool()
        session.wait_tool_window()
        session.wait_status(repr(RUNNING), lambda t: t == RUNNING, DETECTION_BOUND_S)
        # No window manager: the focus stays where it is put, so each key is
        # one short xdotool call.
        xdotool("search", "--name", f"^{GAME_CAPTION}$", "windowfocus", "--sync")
        if game.ask("go") != "started":
            raise Failure("the replay's game did not start its clock")
        start = time.monotonic()
        presses = plan["presses"][:MAX_PRESSES]
        counts, outcome, lag_ms = [], "never", []
        for i, (ms, count, _) in enumerate(presses):
            delay = start + ms / 1000 - time.monotonic()
            if delay > 0:
                time.sleep(delay)
            lag_ms.append((time.monotonic() - start) * 1000 - ms)
            xdotool("key", f"alt+{count}")
            until = start + ms / 1000 + ANSWER_AFTER_S
            if i + 1 < len(presses):
                until = min(until, start + presses[i + 1][0] / 1000 - 0.03)
            time.sleep(max(0.0, until - time.monotonic()))
            status = session.status()
            if status.startswith(LOCKED):
                counts.append("L")
                outcome = "locked"
                break
            found = result_count(status)
            counts.append(found if found is not None else status)
        if outcome == "locked":
            # The lock holds the nitro when the nitro goes back to 3 after a use.
            report = game.report()
            deadline = time.monotonic() + HOLD_S
            while int(report["restores"]) == 0 and time.monotonic() < deadline:
                time.sleep(0.2)
                report = game.report()
            outcome = "right" if int(report["restores"]) > 0 else "wrong"
        report = game.report()
        return {"outcome": outcome, "presses": len(counts) if outcome != "never" else 0,
                "counts": counts, "restores": report["restores"], "foreign": report["foreign"],
                "lag_ms_max": max(lag_ms) if lag_ms else 0, "plan": plan}
    finally:
        if game is not None:
            game.close()
        session.cleanup()


def main():
    parser = argparse.ArgumentParser()
    for name in ("--tool", "--game", "--driver", "--capture", "--out"):
        parser.add_argument(name, required=True)
    parser.add_argument("plans", nargs="+")
    args = parser.parse_args()
    meanings = [
        ("runs", "plans replayed under Wine"),
        ("agreed", "runs whose lock outcome (right, wrong, never) and presses to lock equal the native replay's"),
        ("run.N.plan", "the plan file of run N"),
        ("run.N.native", "the native replay's outcome and presses to lock"),
        ("run.N.wine", "the same under Wine"),
        ("run.N.native_counts", "candidates after each press, natively"),
        ("run.N.wine_counts", "the same under Wine (L: the press that locked, its status saying so)"),
        ("run.N.restores", "times the lock put the game's nitro back to 3 within the hold"),
        ("run.N.foreign", "bytes the tool wrote outside the nitro and its copy"),
        ("run.N.key_lag_ms", "latest a key came after its planned time, ms"),
    ]
    for key, meaning in meanings:
        print(f"key {key} {meaning}")
    agreed = 0
    lines = []
    for n, path in enumerate(args.plans):
        out_dir = os.path.join(args.out, f"run-{n}")
        os.makedirs(out_dir, exist_ok=True)
        log = open(os.path.join(out_dir, "say.log"), "w")
        got = replay_one(path, args, out_dir, say=lambda text: print(text, file=log, flush=True))
        plan = got["plan"]
        native = f"{plan['native_outcome']} {plan['native_presses']}"
        wine = f"{got['outcome']} {got['presses']}"
        agreed += native == wine
        lines += [(f"run.{n}.plan", os.path.basename(path)), (f"run.{n}.native", native),
                  (f"run.{n}.wine", wine), (f"run.{n}.native_counts", plan.get("native_counts", "")),
                  (f"run.{n}.wine_counts", ",".join(map(str, got["counts"]))),
                  (f"run.{n}.restores", got["restores"]), (f"run.{n}.foreign", got["foreign"]),
                  (f"run.{n}.key_lag_ms", f"{got['lag_ms_max']:.0f}")]
        print(f"run {n}: native {native}, wine {wine}", file=sys.stderr, flush=True)
    print(f"runs {len(args.plans)}")
    print(f"agreed {agreed}")
    for key, value in lines:
        print(f"{key} {value}")
    return 0 if agreed == len(args.plans) else 1


if __name__ == "__main__":
    sys.exit(main())
