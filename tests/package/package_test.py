#!/usr/bin/env python3
"""Checks the player's zip as a player receives it.

package_test.py --zip Z --exe E --version V --objdump O --readme README.md

  the zip         holds veltrane.exe, README.txt and SHA256SUMS, nothing else,
                  and its exe is the one this build made
  reproducible    the exe without a PE time stamp; the zip's entries in
                  their fixed order, without owners or access times
  SHA256SUMS      lists the other two files with their hashes, CR LF lines,
                  and `sha256sum -c` accepts it
  the version     the build's, in the exe's version resource, manifest and
                  help text and in the zip's name
  the guide       UTF-8 with a BOM, CR LF, every character in GBK, and it
                  names every status line and message the tool shows, as
                  tests/support/expected_texts.txt states them
  the imports     only system DLLs, and no function newer than the Windows
                  the README and the guide state
"""

import argparse
import hashlib
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
import zipfile
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))
from e2e_lib import read_expected_texts  # noqa: E402

ARGS = None

EXE_NAME = "veltrane.exe"
GUIDE_NAME = "README.txt"
SUMS_NAME = "SHA256SUMS"

# Texts of expected_texts.txt that the guide need not quote: the caption and
# the help text, which the tool's window shows for itself; and, until the
# guide quotes them, the lines of the hotkeys' failure box after its list of
# keys.
NOT_IN_GUIDE = {"caption", "help", "hotkey_taken_cause", "hotkey_taken_remedy",
                "hotkey_taken_retry", "hotkey_taken_closes"}

# The oldest Windows the README and the guide name. The tool opens the game
# with PROCESS_QUERY_LIMITED_INFORMATION, which Vista introduced, so the floor
# is never lower than this whatever the imports say.
STATED_FLOOR = "Windows Vista"

# Functions that would raise the floor above Vista if the exe imported them,
# with the first Windows that has them: the likely ones for a program of this
# kind (synchronisation, time, DPI, threads), not a full list.
NEWER_THAN_FLOOR = {
    "Windows 7": [
        "TryAcquireSRWLockExclusive", "TryAcquireSRWLockShared", "ChangeWindowMessageFilterEx",
        "GetActiveProcessorCount", "GetCurrentProcessorNumberEx", "QueryUnbiasedInterruptTime",
        "SetThreadGroupAffinity", "GetLogicalProcessorInformationEx", "RegisterTouchWindow",
        "PowerCreateRequest",
    ],
    "Windows 8": [
        "GetSystemTimePreciseAsFileTime", "CreateFile2", "GetCurrentThreadStackLimits",
        "WaitOnAddress", "WakeByAddressSingle", "WakeByAddressAll", "SetProcessMitigationPolicy",
        "GetProcessMitigationPolicy", "InitializeSynchronizationBarrier",
        "EnterSynchronizationBarrier", "SetThreadInformation", "EnableMouseInPointer",
    ],
    "Windows 8.1": [
        "GetDpiForMonitor", "SetProcessDpiAwareness", "GetProcessDpiAwareness",
        "LogicalToPhysicalPointForPerMonitorDPI", "PhysicalToLogicalPointForPerMonitorDPI",
    ],
    "Windows 10": [
        "GetDpiForWindow", "GetDpiForSystem", "GetSystemDpiForProcess",
        "SetProcessDpiAwarenessContext", "SetThreadDpiAwarenessContext",
        "GetThreadDpiAwarenessContext", "GetWindowDpiAwarenessContext",
        "GetAwarenessFromDpiAwarenessContext", "GetDpiFromDpiAwarenessContext",
        "AreDpiAwarenessContextsEqual", "IsValidDpiAwarenessContext", "AdjustWindowRectExForDpi",
        "SystemParametersInfoForDpi", "GetSystemMetricsForDpi", "EnableNonClientDpiScaling",
        "SetThreadDescription", "GetThreadDescription", "VirtualAlloc2", "MapViewOfFile3",
    ],
}

# Every DLL the exe imports; all of them are part of Windows, so nothing has to
# lie beside the exe.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "winmm.dll", "msvcrt.dll"}


def zip_entries():
    with zipfile.ZipFile(ARGS.zip) as z:
        return {info.filename: z.read(info) for info in z.infolist()}


def imports_by_dll():
    """The exe's import table as objdump reads it: {dll: [function, ...]}."""
    dump = subprocess.run([ARGS.objdump, "-p", ARGS.exe], check=True, capture_output=True,
                          text=True).stdout
    tables, current = {}, None
    for line in dump.splitlines():
        dll = re.match(r"\s*DLL Name: (\S+)", line)
        if dll:
            current = tables.setdefault(dll.group(1).lower(), [])
            continue
        entry = re.match(r"\s+[0-9a-f]+\s+\d+\s+(\w+)$", line)
        if current is not None and entry:
            current.append(entry.group(1))
        elif not line.strip():
            current = None
    return dump, tables


VS_FF_PRERELEASE = 0x2


def fixed_file_info_fields(exe):
    """The VS_FIXEDFILEINFO's fields from its signature on, as 32-bit words."""
    at = exe.find(struct.pack("<I", 0xFEEF04BD))
    if at < 0:
        raise AssertionError("no VS_FIXEDFILEINFO in the exe")
    return struct.unpack_from("<13I", exe, at)


def fixed_file_info(exe):
    """FileVersion and ProductVersion of the VS_FIXEDFILEINFO, as a.b.c.d."""
    _, _, file_ms, file_ls, product_ms, product_ls = fixed_file_info_fields(exe)[:6]

    def dotted(ms, ls):
        return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"

    return dotted(file_ms, file_ls), dotted(product_ms, product_ls)


def file_flags(exe):
    """The VS_FIXEDFILEINFO's FILEFLAGS, within its FILEFLAGSMASK."""
    fields = fixed_file_info_fields(exe)
    return fields[7] & fields[6]


def version_string(exe, key):
    """A value of the StringFileInfo block: UTF-16 key, padding, UTF-16 value."""
    pattern = re.escape(key.encode("utf-16-le")) + rb"\x00\x00(?:\x00\x00)?((?:[^\x00]\x00)+)\x00\x00"
    found = re.search(pattern, exe)
    return found.group(1).decode("utf-16-le") if found else None


def manifest(exe):
    found = re.search(rb"<assembly\b.*?</assembly>", exe, re.DOTALL)
    if not found:
        raise AssertionError("no manifest in the exe")
    return ET.fromstring(found.group(0))


class ZipContents(unittest.TestCase):
    def test_holds_the_exe_the_guide_and_the_sums_only(self):
        self.assertEqual(sorted(zip_entries()), sorted([EXE_NAME, GUIDE_NAME, SUMS_NAME]))

    def test_every_entry_passes_its_crc(self):
        with zipfile.ZipFile(ARGS.zip) as z:
            self.assertIsNone(z.testzip())

    def test_exe_is_the_one_built(self):
        packed = zip_entries()[EXE_NAME]
        built = Path(ARGS.exe).read_bytes()
        self.assertEqual(len(packed), len(built))
        self.assertTrue(packed == built, "the zip's veltrane.exe differs from the build's")


class Reproducible(unittest.TestCase):
    """What keeps the same commit giving the same bytes in any build tree, for
    any user, on any file system."""

    def test_exe_has_no_pe_time_stamp(self):
        # A link time (or SOURCE_DATE_EPOCH) here would differ between a
        # reused build tree and a fresh one.
        exe = Path(ARGS.exe).read_bytes()
        self.assertEqual(exe[:2], b"MZ")
        pe = struct.unpack_from("<I", exe, 0x3C)[0]
        self.assertEqual(exe[pe:pe + 4], b"PE\0\0")
        self.assertEqual(struct.unpack_from("<I", exe, pe + 8)[0], 0,
                         "the COFF header carries a time stamp")

    def test_entries_in_their_fixed_order(self):
        # Not the order in which a directory lists them, which differs
        # between file systems.
        with zipfile.ZipFile(ARGS.zip) as z:
            self.assertEqual([i.filename for i in z.infolist()], [EXE_NAME, GUIDE_NAME, SUMS_NAME])

    def test_entries_carry_no_owner_or_access_time(self):
        # zip -X: without it each entry gets extra fields with the builder's
        # user and group ids and the access time.
        with zipfile.ZipFile(ARGS.zip) as z:
            extras = {i.filename: i.extra.hex() for i in z.infolist() if i.extra}
        self.assertEqual(extras, {})


class Checksums(unittest.TestCase):
    def test_lists_every_other_file_with_its_hash(self):
        entries = zip_entries()
        text = entries[SUMS_NAME].decode("ascii")
        self.assertTrue(text.endswith("\r\n"), "the last line has no CR LF")
        listed = {}
        for line in text[:-2].split("\r\n"):
            parsed = re.fullmatch(r"([0-9a-f]{64})  (\S+)", line)
            self.assertIsNotNone(parsed, f"not a sha256sum line: {line!r}")
            self.assertNotIn(parsed.group(2), listed, f"{parsed.group(2)} listed twice")
            listed[parsed.group(2)] = parsed.group(1)
        self.assertEqual(sorted(listed), sorted(set(entries) - {SUMS_NAME}))
        for name, digest in listed.items():
            with self.subTest(name=name):
                self.assertEqual(digest, hashlib.sha256(entries[name]).hexdigest())

    def test_sha256sum_checks_the_unpacked_files(self):
        with tempfile.TemporaryDirectory() as unpacked:
            with zipfile.ZipFile(ARGS.zip) as z:
                z.extractall(unpacked)
            check = subprocess.run(["sha256sum", "--strict", "-c", SUMS_NAME], cwd=unpacked,
                                   capture_output=True, text=True)
            self.assertEqual(check.returncode, 0, check.stdout + check.stderr)


class Version(unittest.TestCase):
    """The version the build was given (--version) wherever the exe shows it.
    A release is X.Y.Z; any other build X.Y.Z+..., the last release and what
    follows it, which its four numbers (X.Y.Z.1, not X.Y.Z.0) and the
    prerelease flag say as well."""

    def setUp(self):
        self.exe = Path(ARGS.exe).read_bytes()
        base, plus, _ = ARGS.version.partition("+")
        self.assertRegex(base, r"^\d+\.\d+\.\d+$", "not a version")
        self.release = not plus
        self.four_parts = base + (".0" if self.release else ".1")

    def test_version_resource_carries_the_build_version(self):
        self.assertEqual(fixed_file_info(self.exe), (self.four_parts, self.four_parts))
        self.assertEqual(version_string(self.exe, "FileVersion"), self.four_parts)
        self.assertEqual(version_string(self.exe, "ProductVersion"), ARGS.version)

    def test_only_a_release_is_not_flagged_as_a_prerelease(self):
        self.assertEqual(bool(file_flags(self.exe) & VS_FF_PRERELEASE), not self.release)

    def test_manifest_carries_the_build_version(self):
        identity = manifest(self.exe).find("{urn:schemas-microsoft-com:asm.v1}assemblyIdentity")
        self.assertEqual(identity.get("name"), "Veltrane")
        self.assertEqual(identity.get("version"), self.four_parts)

    def test_help_text_ends_with_the_build_version(self):
        # The help text is code page 936; its last line is ASCII. Its end is
        # the string's NUL, so a longer version would not pass.
        self.assertIn(b"      Veltrane " + ARGS.version.encode("ascii") + b"\0", self.exe)

    def test_zip_is_named_after_the_build_version(self):
        self.assertEqual(Path(ARGS.zip).name, f"veltrane-{ARGS.version}-win32.zip")


class Guide(unittest.TestCase):
    def setUp(self):
        self.raw = zip_entries()[GUIDE_NAME]
        self.text = self.raw[3:].decode("utf-8", errors="replace")

    def test_is_utf8_with_a_bom_as_notepad_detects_it(self):
        self.assertEqual(self.raw[:3], b"\xef\xbb\xbf")
        self.raw[3:].decode("utf-8", errors="strict")

    def test_every_line_ends_in_cr_lf(self):
        self.assertEqual(self.raw.count(b"\n"), self.raw.count(b"\r\n"), "a bare LF")
        self.assertEqual(self.raw.count(b"\r"), self.raw.count(b"\r\n"), "a bare CR")
        self.assertTrue(self.raw.endswith(b"\r\n"))

    def test_every_character_has_a_glyph_in_chinese_windows_fonts(self):
        for number, line in enumerate(self.text.split("\r\n"), start=1):
            with self.subTest(line=number):
                outside = [c for c in line if not c.isprintable() or not self._in_gbk(c)]
                self.assertEqual(outside, [], line)

    def test_names_every_status_line_and_message(self):
        texts = read_expected_texts()
        self.assertIn("locked", texts, "expected_texts.txt was not read")
        for name, shown in texts.items():
            if name in NOT_IN_GUIDE:
                continue
            with self.subTest(name=name):
                self.assertTrue(shown in self.text, f"the guide does not name {shown!r}")

    @staticmethod
    def _in_gbk(character):
        try:
            character.encode("gbk")
            return True
        except UnicodeEncodeError:
            return False


class Requirements(unittest.TestCase):
    def setUp(self):
        self.dump, self.imports = imports_by_dll()

    def test_a_32_bit_gui_program(self):
        self.assertIn("file format pei-i386", self.dump)
        self.assertRegex(self.dump, r"Subsystem\s+00000002\s+\(Windows GUI\)")

    def test_imports_system_dlls_only(self):
        self.assertEqual(set(self.imports), SYSTEM_DLLS)

    def test_imports_nothing_newer_than_the_stated_windows(self):
        imported = {f for functions in self.imports.values() for f in functions}
        self.assertTrue({"ReadProcessMemory", "RegisterHotKey"} <= imported,
                        "the import table was not read")
        newer = {f"{f} ({version})" for version, functions in NEWER_THAN_FLOOR.items()
                 for f in functions if f in imported}
        self.assertEqual(newer, set(), f"needs more than {STATED_FLOOR}")

    def test_imports_no_dpi_function_of_a_later_windows(self):
        # The DPI functions of Windows 8.1 and 10 are looked up at run time
        # (ui/display_dpi.cpp): imported, any of them, listed above or not,
        # would keep the exe from starting on the older Windows its other
        # imports allow.
        self.assertIn("user32.dll", self.imports, "the import table was not read")
        late = sorted(f for functions in self.imports.values() for f in functions
                      if re.search(r"ForDpi|DpiFor|DpiAwareness|NonClientDpiScaling|ForMonitor", f))
        self.assertEqual(late, [])

    def test_guide_and_readme_state_the_floor(self):
        guide = zip_entries()[GUIDE_NAME].decode("utf-8-sig")
        readme = Path(ARGS.readme).read_text(encoding="utf-8")
        for name, text in [("guide", guide), ("README", readme)]:
            with self.subTest(document=name):
                self.assertTrue(STATED_FLOOR in text, f"the {name} does not name {STATED_FLOOR}")

    def test_asks_for_no_administrator_rights(self):
        level = manifest(Path(ARGS.exe).read_bytes()).find(
            ".//{urn:schemas-microsoft-com:asm.v3}requestedExecutionLevel")
        self.assertEqual(level.get("level"), "asInvoker")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for option in ["--zip", "--exe", "--version", "--objdump", "--readme"]:
        parser.add_argument(option, required=True)
    ARGS, rest = parser.parse_known_args()
    if not Path(ARGS.zip).is_file():
        sys.exit(f"no {ARGS.zip}: build it first (cmake --build <build dir> --target package)")
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
