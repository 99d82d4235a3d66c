"""The recording check of the cue test, on recordings made from the cue
files: a whole cue passes, and so does one the sound server paused; a cue cut
short, skipped through, begun again or of another sound does not.
  cue_sound_test.py CUES_DIR
"""

import sys
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree

import cue_sound

CUES_DIR = None
SILENCE = [0.0] * int(0.4 * cue_sound.RATE)


def seconds(s):
    return int(s * cue_sound.RATE)


def paused(samples, at_s, for_s):
    return samples[:seconds(at_s)] + [0.0] * seconds(for_s) + samples[seconds(at_s):]


def skipped(samples, at_s, for_s):
    return samples[:seconds(at_s)] + samples[seconds(at_s + for_s):]


class CheckHeardTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.cue = {name: cue_sound.wave_samples(f"{CUES_DIR}/{file}") for name, file in
                   (("FailedCue", "failed.wav"), ("PassDoneCue", "pass_done.wav"),
                    ("LockedCue", "locked.wav"))}

    def problems(self, recorded, cues):
        problems, _ = cue_sound.check_heard(SILENCE + recorded + SILENCE,
                                            [(name, self.cue[name]) for name in cues])
        return problems

    def test_one_cue(self):
        failed = self.cue["FailedCue"]
        cases = [  # (what, recording, whole)
            ("whole", failed, True),
            ("paused in a buzz", paused(failed, 0.15, 0.13), True),
            ("paused twice", paused(paused(failed, 0.5, 0.1), 0.95, 0.2), True),
            ("the start cut off", failed[seconds(0.2):], False),
            ("the end cut off", failed[:seconds(0.85)], False),
            ("skipped through", skipped(failed, 0.15, 0.2), False),
            ("begun again", failed[:seconds(0.11)] + failed, False),
            ("another cue", self.cue["PassDoneCue"], False),
            ("paused longer than a gap between sounds", paused(failed, 0.5, 0.5), False),
        ]
        for what, recording, whole in cases:
            with self.subTest(what):
                problems = self.problems(recording, ["FailedCue"])
                self.assertEqual(not problems, whole, problems)

    def test_joined_cues(self):
        chime, lock = self.cue["PassDoneCue"], self.cue["LockedCue"]
        cases = [  # (what, recording, whole)
            ("whole", chime + lock, True),
            ("paused in the chime", paused(chime, 0.6, 0.15) + lock, True),
            ("the lock cue's end cut off", chime + lock[:seconds(1.0)], False),
            ("the chime cut short", chime[:seconds(0.5)] + lock, False),
            ("the lock cue alone", lock, False),
            ("the chime alone", chime, False),
        ]
        for what, recording, whole in cases:
            with self.subTest(what):
                problems = self.problems(recording, ["PassDoneCue", "LockedCue"])
                self.assertEqual(not problems, whole, problems)


if __name__ == "__main__":
    CUES_DIR = sys.argv.pop(1)
    unittest.main()
