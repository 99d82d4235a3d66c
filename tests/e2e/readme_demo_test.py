#!/usr/bin/env python3
"""The README's demo example against what the demo prints.

readme_demo_test.py --readme README.md [--write] -- DEMO_ARGS...
    runs demo.py with DEMO_ARGS (inside a Wine environment, as the
    end-to-end tests run), then compares its narration with the block
    between the README's demo markers, or with --write puts the narration
    there.
readme_demo_test.py --readme README.md [--write] --from-log LOG
    the same with the saved output of `bash tools/run-demo.sh`.
readme_demo_test.py --self-test
    the comparison's own cases.

A line of the block matches a line of the run when only what changes from
run to run differs: a time (a number before " s" or " ms") and a count of
candidates (after "找到结果：", and the chain of counts "a -> b -> ...").
Every other character, and the number and order of the lines, must be the
same: a press more or less, another key, another status text or another
sentence fails. The screenshot line, which only a run without a display
prints, is left out.
"""

import argparse
import re
import subprocess
import sys
import unittest
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree

HERE = Path(__file__).resolve().parent
BEGIN = "<!-- demo: begin"
END = "<!-- demo: end -->"
FENCE = "```"
LEFT_OUT = ("Screenshot of the display:",)

# The parts of a narration line that change from run to run.
VARYING = re.compile(
    r"\d+(?:\.\d+)?(?= m?s\b)"      # a time
    r"|(?<=找到结果：)\d+"           # the candidates a press left
    r"|(?<=: )\d+(?= -> )"          # the first count of the chain
    r"|(?<=-> )\d+")                # every later count of the chain


def narration(output):
    """The lines of the demo's output that the README shows."""
    lines = output.splitlines()
    start = next((i for i, line in enumerate(lines) if line.startswith("Starting veltrane.exe")),
                 None)
    if start is None:
        raise ValueError("the output holds no demo run (no 'Starting veltrane.exe' line)")
    return [line.rstrip() for line in lines[start:] if not line.lstrip().startswith(LEFT_OUT)]


def pattern(line):
    """A regular expression for the line with its varying parts open."""
    parts, last = [], 0
    for match in VARYING.finditer(line):
        parts.append(re.escape(line[last:match.start()]))
        parts.append(r"\d+(?:\.\d+)?")
        last = match.end()
    parts.append(re.escape(line[last:]))
    return re.compile("".join(parts))


def differences(shown, printed):
    """Where the README's lines and a run's lines disagree, as messages."""
    problems = []
    for number, (expected, actual) in enumerate(zip(shown, printed), start=1):
        if not pattern(expected).fullmatch(actual):
            problems.append(f"line {number}: the README shows {expected!r}, the demo printed {actual!r}")
    if len(shown) != len(printed):
        problems.append(f"the README shows {len(shown)} lines, the demo printed {len(printed)}")
    return problems


def block_span(text):
    """The README's lines between the markers: (first, end) indices, fences included."""
    lines = text.split("\n")
    begin = [i for i, line in enumerate(lines) if line.startswith(BEGIN)]
    end = [i for i, line in enumerate(lines) if line == END]
    if len(begin) != 1 or len(end) != 1 or end[0] < begin[0]:
        raise ValueError(f"the README needs one '{BEGIN} ...' line and one '{END}' line after it")
    return lines, begin[0] + 1, end[0]


def shown_lines(text):
    lines, first, end = block_span(text)
    inner = lines[first:end]
    if len(inner) < 2 or inner[0] != FENCE or inner[-1] != FENCE:
        raise ValueError(f"the demo block must be one {FENCE} block")
    return inner[1:-1]


def with_block(text, printed):
    lines, first, end = block_span(text)
    return "\n".join(lines[:first] + [FENCE] + printed + [FENCE] + lines[end:])


def run_demo(demo_args):
    result = subprocess.run([sys.executable, str(HERE / "demo.py"), *demo_args],
                            capture_output=True, text=True, timeout=600)
    sys.stdout.write(result.stdout)
    sys.stderr.write(result.stderr)
    if result.returncode != 0:
        sys.exit(f"the demo failed ({result.returncode})")
    return result.stdout


class Comparison(unittest.TestCase):
    SHOWN = [
        "  status line 0.23 s after the game was started: NFS11已运行，请进入游戏按相应热键",
        "  Alt+3: 第1次：找到结果：235844 (0.04 s)",
        "  Alt+2: 氮气已锁定 (0.04 s)",
        "  2 reports: 235844 -> 1 candidate addresses, then locked",
        "  nitro used: 2, read 3 again after 281 ms",
    ]

    def test_cases(self):
        cases = [
            ("the same run", list(self.SHOWN), True),
            ("other times", [self.SHOWN[0].replace("0.23", "1.07"),
                             self.SHOWN[1].replace("0.04", "0.31"), self.SHOWN[2],
                             self.SHOWN[3], self.SHOWN[4].replace("281", "5")], True),
            ("other counts", [self.SHOWN[0], self.SHOWN[1].replace("235844", "99"), self.SHOWN[2],
                              self.SHOWN[3].replace("235844", "99"), self.SHOWN[4]], True),
            ("another key", [self.SHOWN[0], self.SHOWN[1].replace("Alt+3", "Alt+2")]
             + self.SHOWN[2:], False),
            ("another press number", [self.SHOWN[0], self.SHOWN[1].replace("第1次", "第2次")]
             + self.SHOWN[2:], False),
            ("another status text", self.SHOWN[:2] + [self.SHOWN[2].replace("氮气已锁定", "氮气地址已丢失")]
             + self.SHOWN[3:], False),
            ("more reports", self.SHOWN[:3] + [self.SHOWN[3].replace("2 reports", "3 reports")]
             + self.SHOWN[4:], False),
            ("a longer chain", self.SHOWN[:3] + [self.SHOWN[3].replace("-> 1", "-> 6 -> 1")]
             + self.SHOWN[4:], False),
            ("another nitro count", self.SHOWN[:4] + [self.SHOWN[4].replace("used: 2", "used: 1")],
             False),
            ("a line more", self.SHOWN + [self.SHOWN[4]], False),
            ("a line less", self.SHOWN[:4], False),
            ("a count where a word was", [self.SHOWN[0].replace("status line", "status 7")]
             + self.SHOWN[1:], False),
        ]
        for name, printed, agrees in cases:
            with self.subTest(name):
                self.assertEqual(differences(self.SHOWN, printed) == [], agrees)

    def test_narration_leaves_out_the_build_and_the_screenshot(self):
        output = "Building ...\nStarting veltrane.exe ...\n  x\nScreenshot of the display: /a.png\nDone.\n"
        self.assertEqual(narration(output), ["Starting veltrane.exe ...", "  x", "Done."])

    def test_block_written_reads_back(self):
        text = f"before\n{BEGIN} (note) -->\n{END}\nafter"
        written = with_block(text, ["a 1 s", "b"])
        self.assertEqual(shown_lines(written), ["a 1 s", "b"])
        self.assertTrue(written.startswith("before\n") and written.endswith("\nafter"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--readme")
    parser.add_argument("--write", action="store_true")
    parser.add_argument("--from-log")
    parser.add_argument("--self-test", action="store_true")
    args, demo_args = parser.parse_known_args()
    if args.self_test:
        unittest.main(argv=[sys.argv[0]], verbosity=2)
    if not args.readme:
        parser.error("--readme is required")
    if demo_args[:1] == ["--"]:
        demo_args = demo_args[1:]
    output = Path(args.from_log).read_text(encoding="utf-8") if args.from_log else run_demo(demo_args)
    printed = narration(output)
    readme = Path(args.readme)
    text = readme.read_text(encoding="utf-8")
    if args.write:
        readme.write_text(with_block(text, printed), encoding="utf-8")
        print(f"wrote the demo's {len(printed)} lines into {readme}")
        return 0
    problems = differences(shown_lines(text), printed)
    for problem in problems:
        print(problem)
    if problems:
        print("If the demo's new output is right, write it into the README: "
              "bash tools/run-demo.sh | tee demo.log; "
              "python3 tests/e2e/readme_demo_test.py --readme README.md --write --from-log demo.log")
        return 1
    print(f"the README's demo example agrees with this run ({len(printed)} lines)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
