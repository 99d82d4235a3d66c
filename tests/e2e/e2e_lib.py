"""Running veltrane.exe beside the stand-in game under Wine, and watching it.

Used by the end-to-end tests and by the demo. Every wait polls a condition
with a bound and raises Failure saying what was expected and what was seen.
The Wine environment (WINEPREFIX, DISPLAY, ...) comes from the caller's
environment.
"""

import json
import os
import queue
import re
import subprocess
import threading
import time

GAME_CAPTION = "NFS11 stand-in"
GAME_IMAGE = "nfs.dat"


_SOURCE_ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def build_version(source_root=_SOURCE_ROOT):
    """The version the exe under test carries: VELTRANE_EXE_VERSION, which the
    build gives its tests, else what a build of this tree would carry, by the
    rule that gives it to the build (cmake/source_version.cmake): 1.2.0 for a
    release, else the last release and the commit."""
    if os.environ.get("VELTRANE_EXE_VERSION"):
        return os.environ["VELTRANE_EXE_VERSION"]
    script = os.path.join(source_root, "cmake", "source_version.cmake")
    found = subprocess.run(["cmake", f"-DSOURCE_DIR={source_root}", "-P", script],
                           capture_output=True, text=True)
    if found.returncode != 0 or not found.stdout.strip():
        raise ValueError(f"{script} gave no version: {found.stderr}")
    return found.stdout.strip()


def read_expected_texts(path=os.path.join(_SOURCE_ROOT, "tests", "support", "expected_texts.txt"),
                        version=None):
    """The texts of tests/support/expected_texts.txt: name | text, a name on
    several lines naming those lines joined by CR LF; {version} reads as the
    version of the build."""
    version = build_version() if version is None else version
    lines = {}
    with open(path, encoding="utf-8", newline="") as file:
        for number, line in enumerate(file, 1):
            line = line.rstrip("\r\n")
            if not line or line.startswith("#"):
                continue
            name, bar, text = line.partition("|")
            if not bar:
                raise ValueError(f"{path}:{number}: no '|' in {line!r}")
            lines.setdefault(name.rstrip(" "), []).append(text.replace("{version}", version))
    return {name: "\r\n".join(parts) for name, parts in lines.items()}


_TEXTS = read_expected_texts()
TOOL_CAPTION = _TEXTS["caption"]
HELP_TEXT = _TEXTS["help"]
NOT_RUNNING = _TEXTS["not_running"]
NOT_RUNNING_ON_HOTKEY = _TEXTS["not_running_on_hotkey"]
RUNNING = _TEXTS["running"]
RESULTS_PREFIX = _TEXTS["results_found"]
PASS_NUMBER_BEFORE = _TEXTS["pass_number_before"]
PASS_NUMBER_AFTER = _TEXTS["pass_number_after"]
NO_RESULTS_LEFT = _TEXTS["no_results_left"]
LOCKED = _TEXTS["locked"]
LOCKED_COPIES, LOCKED_COPIES_END = _TEXTS["locked_copies"], _TEXTS["locked_copies_end"]
NO_ACCESS = _TEXTS["no_access"]
ADDRESS_LOST = _TEXTS["address_lost"]
SEARCH_CLEARED = _TEXTS["search_cleared"]
HOTKEY_FAILED = [_TEXTS[f"hotkey_failed_{n}"] for n in (1, 2, 3)]


def failure_box_text(failed):
    """The hotkeys' failure box naming these failure texts: one a line, then
    an empty line and why and what to do."""
    why = ("cause", "remedy", "retry", "closes")
    return "".join(f"{text}\r\n" for text in failed) + "".join(
        "\r\n" + _TEXTS[f"hotkey_taken_{line}"] for line in why)
HOTKEY_NAMES = [_TEXTS[f"hotkey_name_{n}"] for n in ("1", "2", "3", "new")]
HOTKEYS_WORKING = _TEXTS["hotkeys_working"]
HOTKEYS_TAKEN = _TEXTS["hotkeys_taken"]
NEW_SEARCH_KEY = "ctrl+alt+n"

# Client-area rectangles (left, top, width, height) by which the labels are told apart.
# Typed here as the player sees them, not read from ui/main_window.h, so that a moved label fails.
LABEL_RECTS = {
    "help": (8, 8, 352, 212),
    "status": (8, 220, 360, 24),
    "target": (296, 0, 72, 32),
    "keys": (8, 244, 360, 20),
}

FULL_NITRO = 3
LOCK_PERIOD_MS = 300

# The stand-in's guard and no-access pages (tests/e2e/e2e_stand_in_layout.h),
# as (first address, size); no read of them may be asked for.
FORBIDDEN_SPANS = [(0x02838000, 0x2000), (0x0283C000, 0x1000)]

# "第3次：找到结果：937", or "第3次：找到结果：0，按热键将重新查找" for none left. A
# count of 1 is never shown: the pass that leaves one address shows the lock.
_RESULT = re.compile(re.escape(PASS_NUMBER_BEFORE) + r"([1-9][0-9]*)" + re.escape(PASS_NUMBER_AFTER)
                     + "(?:" + re.escape(RESULTS_PREFIX) + r"([2-9]|[1-9][0-9]+)|"
                     + re.escape(NO_RESULTS_LEFT) + ")")


class Failure(Exception):
    pass


def locked_copies_status(count):
    """The status line once count copies of the nitro are locked together."""
    return f"{LOCKED_COPIES}{count}{LOCKED_COPIES_END}"


def part_lost_status(lost, left, nitro_known):
    """The status line once lost addresses of a locked group stopped and left are still held;
    nitro_known: those held followed a use together."""
    end = _TEXTS["locked_left_nitro_end" if nitro_known else "locked_left_unsure_end"]
    return f"{_TEXTS['locked_lost']}{lost}{_TEXTS['locked_left']}{left}{end}"


def pass_result(status):
    """(the pass's number in its search, the count) of a pass's status, or None
    for any other text."""
    match = _RESULT.fullmatch(status)
    return (int(match.group(1)), int(match.group(2) or 0)) if match else None


def result_count(status):
    """The count of a pass's status, or None for any other text."""
    result = pass_result(status)
    return result[1] if result else None


def hotkey_line(working, taken=()):
    """What the working keys label reads with these hotkeys working and these held elsewhere."""
    line = HOTKEYS_WORKING + (" ".join(working) if working else _TEXTS["hotkeys_none"])
    return line + ("  " + HOTKEYS_TAKEN + " ".join(taken) if taken else "")


def wait_for(what, probe, timeout, interval=0.05):
    """Polls probe() -> (done, seen) until done; returns (seen, seconds taken)."""
    start = time.monotonic()
    seen = None
    while True:
        done, seen = probe()
        elapsed = time.monotonic() - start
        if done:
            return seen, elapsed
        if elapsed > timeout:
            raise Failure(f"expected {what} within {timeout:.1f} s; saw {seen!r}")
        time.sleep(interval)


def hold_for(what, probe, duration, interval=0.05):
    """Polls probe() -> (ok, seen) for `duration` seconds; fails on the first not ok."""
    start = time.monotonic()
    while time.monotonic() - start < duration:
        ok, seen = probe()
        if not ok:
            raise Failure(f"expected {what} for {duration:.1f} s; after "
                          f"{time.monotonic() - start:.2f} s saw {seen!r}")
        time.sleep(interval)


class LineProcess:
    """A program spoken to in lines over its stdin and stdout. Its lines are
    read on a thread of their own, so that a wait for one can time out."""

    def __init__(self, command, log, what):
        self.proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=log, text=True, encoding="utf-8", bufsize=1)
        self._what = what
        self._lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self._lines.put(line.strip())
        self._lines.put(None)

    def next_line(self, timeout, awaited):
        """The next line it says, awaited being what it is (for the failure)."""
        try:
            line = self._lines.get(timeout=timeout)
        except queue.Empty:
            raise Failure(f"{self._what} gave no {awaited} within {timeout} s")
        if line is None:
            raise Failure(f"{self._what} ended (code {self.proc.poll()}) before {awaited}")
        return line

    def ask_line(self, command, timeout):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()
        return self.next_line(timeout, f"answer to {command!r}")


class Driver(LineProcess):
    """e2e_driver.exe in command mode: one JSON answer per command line."""

    def __init__(self, exe, log):
        super().__init__(["wine", exe], log, "driver")

    def ask(self, command, timeout=30):
        return json.loads(self.ask_line(command, timeout))

    def close(self):
        try:
            self.proc.stdin.close()
            self.proc.wait(timeout=10)
        except (OSError, subprocess.TimeoutExpired):
            self.proc.kill()


class Session:
    """One run of the tool and of the game, with the processes it started."""

    def __init__(self, tool_exe, game_exe, driver_exe, out_dir, say=print):
        self.tool_exe, self.game_exe = tool_exe, game_exe
        self.out_dir = out_dir
        os.makedirs(out_dir, exist_ok=True)
        self.say = say
        self._logs = []
        self.driver = Driver(driver_exe, self._log("driver"))
        self.tool_proc = None
        self.game_proc = None
        # Without a window manager only windowfocus moves the keyboard focus;
        # under one, windowactivate asks it to raise and focus the window.
        self.focus_action = "windowfocus"

    def _log(self, name):
        log = open(os.path.join(self.out_dir, name + ".log"), "w")
        self._logs.append(log)
        return log

    # --- starting and ending -------------------------------------------------

    def expect_clean_prefix(self):
        """No tool window and no nfs.dat left over from an earlier run."""
        def probe():
            games = self.driver.ask(f"processes {GAME_IMAGE}")["pids"]
            tool = self.driver.ask("tool")["found"]
            return not games and not tool, {"nfs.dat pids": games, "tool window": tool}
        wait_for("no nfs.dat process and no Veltrane window in the prefix", probe, 15)

    def start_tool(self, trace_reads=False):
        """Starts the tool; with trace_reads Wine logs each of its
        ReadProcessMemory calls (relay_reads reads them back)."""
        log = self._log("tool")
        env = None
        if trace_reads:
            functions = "KERNEL32.ReadProcessMemory;KERNELBASE.ReadProcessMemory"
            subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\Debug", "/v", "RelayInclude",
                            "/t", "REG_SZ", "/d", functions, "/f"], check=True, capture_output=True,
                           timeout=60)
            env = dict(os.environ, WINEDEBUG="+relay")
        self.tool_proc = subprocess.Popen(["wine", self.tool_exe], stdout=log, stderr=log,
                                          stdin=subprocess.DEVNULL, env=env)
        return self.tool_proc

    def relay_reads(self):
        """(address, size) of every ReadProcessMemory call in the tool's log,
        as Wine's relay trace gives them."""
        call = re.compile(r"Call (?:KERNEL32|KERNELBASE)\.ReadProcessMemory\("
                          r"([0-9a-fA-F]+),([0-9a-fA-F]+),([0-9a-fA-F]+),([0-9a-fA-F]+)")
        with open(os.path.join(self.out_dir, "tool.log"), errors="replace") as log:
            return [(int(m.group(2), 16), int(m.group(4), 16))
                    for m in map(call.search, log) if m]

    def wait_tool_window(self, timeout=20):
        def probe():
            tool = self.driver.ask("tool")
            return tool["found"] and len(self._statics(tool)) >= 4, tool
        return wait_for("the Veltrane window with four labels", probe, timeout)[0]

    def start_game(self, seed, deny_access=False, copy=False, frame_copy=False, heap=False):
        """Starts the game; with deny_access other processes may only list it
        from its start, as when it runs as administrator; with copy it keeps
        a copy of its counter, with frame_copy one it refreshes every frame;
        with heap its memory moves as a running game's heap does instead of
        churning with the counter."""
        log = self._log("game")
        extra = ((["--deny-access"] if deny_access else []) + (["--copy"] if copy else []) +
                 (["--frame-copy"] if frame_copy else []) + (["--heap"] if heap else []))
        self.game_proc = subprocess.Popen(["wine", self.game_exe, str(seed), *extra], stdout=log,
                                          stderr=log, stdin=subprocess.DEVNULL)
        def probe():
            game = self.driver.ask("game")
            if self.game_proc.poll() is not None:
                raise Failure(f"the stand-in game ended at start with code {self.game_proc.returncode}")
            return game["found"] and game["nitro"] == FULL_NITRO, game
        return wait_for("the game window with a full nitro count", probe, 20)[0]

    def close_game_timed(self, label, bound_ms):
        """Closes the game and times the tool's answer (the driver's
        close-game-timed, which watches the label's text)."""
        timed = self.driver.ask(f"close-game-timed {self.label_hwnd(label)} {bound_ms}", timeout=30)
        if not timed["ended"]:
            raise Failure(f"expected the game to end after WM_CLOSE; {timed.get('why')}")
        wait_for("the game's wine process to end",
                 lambda: (self.game_proc.poll() is not None, "still running"), 10)
        return timed

    def close_game(self):
        self.driver.ask("close-game")
        wait_for("the game process to end after WM_CLOSE",
                 lambda: (self.game_proc.poll() is not None, "still running"), 10)

    def run_second_tool(self, timeout=30):
        """Starts the tool once more and waits for that copy to end; returns
        (exit code, seconds it ran)."""
        log = self._log("second_tool")
        started = time.monotonic()
        try:
            code = subprocess.run(["wine", self.tool_exe], stdout=log, stderr=log,
                                  stdin=subprocess.DEVNULL, timeout=timeout).returncode
        except subprocess.TimeoutExpired:
            raise Failure(f"expected the second copy of the tool to end; it still ran after {timeout} s")
        return code, time.monotonic() - started

    def close_tool(self):
        """Closes the main window; returns the tool's exit code."""
        self.driver.ask("close-tool")
        wait_for("the tool to end after its window was closed",
                 lambda: (self.tool_proc.poll() is not None, "still running"), 10)
        return self.tool_proc.returncode

    def cleanup(self):
        for proc in (self.tool_proc, self.game_proc):
            if proc is not None and proc.poll() is None:
                proc.kill()
                proc.wait()
        self.driver.close()
        for log in self._logs:
            log.close()

    # --- the tool's window -----------------------------------------------------

    @staticmethod
    def _statics(tool):
        return [c for c in tool.get("children", []) if c["class"].lower() == "static"]

    def _label_controls(self):
        """The static controls of the four labels by name, told apart by their positions;
        fails when one is missing."""
        tool = self.driver.ask("tool")
        if not tool["found"]:
            raise Failure("expected the Veltrane window; there is none")
        by_rect = {tuple(c["rect"]): c for c in self._statics(tool)}
        controls = {}
        for name, rect in LABEL_RECTS.items():
            if rect not in by_rect:
                raise Failure(f"expected {name} as a static control at {rect}; the window's "
                              f"children are {[(c['class'], c['rect']) for c in tool['children']]}")
            controls[name] = by_rect[rect]
        return controls

    def labels(self):
        """Texts of the four labels; fails when one is missing."""
        return {name: c["text"] for name, c in self._label_controls().items()}

    def label_hwnd(self, name):
        return self._label_controls()[name]["hwnd"]

    def status(self):
        return self.labels()["status"]

    def wait_status(self, what, accept, timeout):
        """Waits for a status line that accept(text) takes; returns (text, seconds)."""
        def probe():
            text = self.status()
            return accept(text), text
        return wait_for(f"the status line to read {what}", probe, timeout)

    # --- keys and the game -----------------------------------------------------

    def hold_key(self, caption, keys, seconds):
        """Holds the keys down for seconds, with the window of that caption
        focused, as a player who keeps his finger on them."""
        self.end_hold(self.start_hold(caption, keys, seconds), seconds)

    def start_hold(self, caption, keys, seconds):
        """hold_key without waiting for the hold to end; end_hold waits."""
        command = ["xdotool", "search", "--name", f"^{re.escape(caption)}$",
                   self.focus_action, "--sync", "keydown", keys, "sleep", str(seconds),
                   "keyup", keys]
        return subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def end_hold(self, hold, seconds):
        try:
            _, stderr = hold.communicate(timeout=20 + seconds)
        except subprocess.TimeoutExpired:
            hold.kill()
            raise Failure(f"{' '.join(hold.args)} did not end within {20 + seconds} s")
        if hold.returncode != 0:
            raise Failure(f"{' '.join(hold.args)} failed: {stderr.strip()}")

    def press(self, caption, keys):
        """Real key events on the X display, with the window of that caption focused."""
        command = ["xdotool", "search", "--name", f"^{re.escape(caption)}$",
                   self.focus_action, "--sync", "key", keys]
        try:
            result = subprocess.run(command, capture_output=True, text=True, timeout=20)
        except subprocess.TimeoutExpired:
            raise Failure(f"{' '.join(command)} did not return within 20 s")
        if result.returncode != 0:
            raise Failure(f"{' '.join(command)} failed: {result.stderr.strip()}")

    def game(self):
        return self.driver.ask("game")

    def nitro(self):
        return self.game()["nitro"]

    def screenshot(self, path):
        """The tool's window as the X display shows it."""
        ids = subprocess.run(["xdotool", "search", "--name", f"^{TOOL_CAPTION}$"],
                             capture_output=True, text=True, timeout=20).stdout.split()
        if not ids:
            raise Failure("no X window named Veltrane to take a screenshot of")
        subprocess.run(["import", "-window", ids[0], path], check=True, timeout=60)
        return path


def image_pixels(path, rect=None):
    """(width, height) of a PNG and its (r, g, b) pixels, of the rect (left, top,
    width, height) when given."""
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True,
                          text=True, check=True, timeout=60).stdout.split()
    crop = ["-crop", "{2}x{3}+{0}+{1}".format(*rect), "+repage"] if rect else []
    text = subprocess.run(["convert", path, *crop, "txt:-"], capture_output=True, text=True,
                          check=True, timeout=60).stdout
    pixels = [tuple(map(int, m.groups())) for m in re.finditer(r": \((\d+),(\d+),(\d+)", text)]
    return (int(size[0]), int(size[1])), pixels


def report_until_locked(session, usable=(1, 2, 3), max_reports=8, first_pass_timeout=120,
                        first_number=1, press=None, locked=LOCKED):
    """Plays like the user: reports the game's nitro count with Alt+n, then
    changes the count (use one, or refill at 1), until the status line reads
    locked. press(keys, report) presses the keys and calls report() in its
    stead, by default only that, to do more around each press (record its
    sound).

    Returns the counts shown, one per report; the report that locks is shown
    as 1. Fails when a report leaves the status unchanged or does not show
    its number in the search (first_number for the first report), when a
    count grows, drops below 1 (the counter itself always matches) or no lock
    comes within max_reports reports.
    """
    counts = []
    shown = session.status()
    while True:
        nitro = session.nitro()
        if nitro in usable:
            first = not counts and first_number == 1
            started = time.monotonic()
            def report(keys=f"alt+{nitro}", was=shown, first=first):
                session.press(GAME_CAPTION, keys)
                # Every pass shows that it landed, even one that keeps the count.
                return session.wait_status(
                    f"a new pass result after {keys} (was {was!r})",
                    lambda text: text != was, first_pass_timeout if first else 10)[0]
            shown = press(f"alt+{nitro}", report) if press else report()
            took = time.monotonic() - started
            if shown == locked:
                counts.append(1)
                session.say(f"  Alt+{nitro}: {locked} ({took:.2f} s)")
                return counts
            result = pass_result(shown)
            if result is None:
                raise Failure(f"expected {PASS_NUMBER_BEFORE}n{PASS_NUMBER_AFTER}{RESULTS_PREFIX}"
                              f"<count> or {locked} after Alt+{nitro}; saw {shown!r}")
            number, count = result
            if number != first_number + len(counts):
                raise Failure(f"expected report {first_number + len(counts)} of the search to "
                              f"say so; saw {shown!r}")
            session.say(f"  Alt+{nitro}: {shown} ({took:.2f} s)")
            if counts and count > counts[-1]:
                raise Failure(f"expected the count never to grow; it went {counts[-1]} -> {count}")
            if count < 1:
                raise Failure(f"expected the game's counter to stay a candidate; counts {counts + [count]}")
            counts.append(count)
            if len(counts) >= max_reports:
                raise Failure(f"expected a lock within {max_reports} reports; counts {counts}")
        session.driver.ask("use" if nitro > 1 else "refill")
