#!/usr/bin/env python3
"""The program's start-up, run as a user would start it.

A save or an export interrupted by a crash leaves its staging file (as large
as what it was writing) beside the destination, with a record in the data
folder's staging journal. The next start removes the staging files whose
writer has ended and leaves those of a writer that still runs.

Before any window is made the program reads the automation test mode (and
says so when it is on) and starts the window system; without a display it
still runs.

Usage: start_up_test.py PROGRAM
"""
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import unittest

PROGRAM = None
HERE = os.path.dirname(os.path.abspath(__file__))
# The X and D-Bus client libraries keep a few allocations for the life of the
# process; a sanitizer build of the program must not count them as leaks.
LEAKS = os.path.join(HERE, "..", "..", "..", "framework", "platform", "linux", "lsan.supp")
TEST_MODE = "VEDIRUDEDEZ_UI_TEST_MODE"


def program_environment(root, **extra):
    runtime = os.path.join(root, "runtime")
    os.makedirs(runtime, exist_ok=True)
    os.chmod(runtime, 0o700)
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", TEST_MODE)}
    env.update(VEDIRUDEDEZ_DATA_DIR=os.path.join(root, "data"), XDG_RUNTIME_DIR=runtime,
               LSAN_OPTIONS="suppressions=" + os.path.abspath(LEAKS))
    env.update(extra)
    return env


class PrivateXServer:
    """Xvfb on a display number it picks itself (-displayfd); None when absent."""

    def __init__(self):
        self.process = None
        self.display = None

    def __enter__(self):
        xvfb = shutil.which("Xvfb")
        if xvfb is None:
            return self
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            [xvfb, "-displayfd", str(write_end), "-screen", "0", "640x480x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], 20)
            chunk = os.read(read_end, 16) if ready else b""
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if number.strip():
            self.display = ":" + number.decode().strip()
        return self

    def __exit__(self, *exc):
        if self.process is not None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def ended_process_id():
    child = subprocess.Popen(["true"])
    child.wait()
    return child.pid


class StartUp(unittest.TestCase):
    def test_start_removes_what_ended_runs_left_and_keeps_live_writes(self):
        with tempfile.TemporaryDirectory() as root:
            data = os.path.join(root, "data")
            films = os.path.join(root, "films")
            runtime = os.path.join(root, "runtime")
            journal = os.path.join(data, "export-staging")
            for folder in (films, journal, runtime):
                os.makedirs(folder)
            os.chmod(runtime, 0o700)

            def leave(name, owner):
                output = os.path.join(films, name)
                staging = output + ".tmp-0000dead"
                with open(staging, "w") as f:
                    f.write("half a project")
                record = {"version": 1, "owner_process_id": owner,
                          "output_path": output, "staging_path": staging}
                with open(os.path.join(journal, "%d-%s.json" % (owner, name)), "w") as f:
                    json.dump(record, f)
                return staging

            crashed = leave("crashed.montra", ended_process_id())
            running = leave("running.montra", os.getpid())
            unrelated = os.path.join(films, "notes.montra.tmp-0000beef")
            with open(unrelated, "w") as f:
                f.write("no record names this file")

            env = dict(os.environ, VEDIRUDEDEZ_DATA_DIR=data, XDG_RUNTIME_DIR=runtime,
                       LSAN_OPTIONS="suppressions=" + os.path.abspath(LEAKS))
            done = subprocess.run([PROGRAM], env=env, capture_output=True, text=True, timeout=60)

            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertIn("Vedir Udedez", done.stdout)
            self.assertFalse(os.path.exists(crashed))
            self.assertTrue(os.path.exists(running))
            self.assertTrue(os.path.exists(unrelated))
            self.assertEqual(sorted(os.listdir(journal)), ["%d-running.montra.json" % os.getpid()])



class WindowSystemAtStartUp(unittest.TestCase):
    def run_program(self, root, **extra):
        return subprocess.run([PROGRAM], env=program_environment(root, **extra), capture_output=True,
                              text=True, timeout=60)

    def test_without_a_display_the_program_runs_and_says_why_there_are_no_windows(self):
        with tempfile.TemporaryDirectory() as root:
            done = self.run_program(root, **{TEST_MODE: "1"})
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertIn("Vedir Udedez", done.stdout)
            self.assertIn("runs without windows", done.stderr)
            self.assertIn("DISPLAY", done.stderr, "the remedy is named")
            self.assertIn("Automation test mode is on", done.stderr)

    def test_the_test_mode_is_silent_unless_asked_for(self):
        for value in (None, "0", "yes"):
            with tempfile.TemporaryDirectory() as root:
                extra = {} if value is None else {TEST_MODE: value}
                done = self.run_program(root, **extra)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertNotIn("Automation test mode", done.stderr, value)

    def test_with_a_display_the_window_system_starts(self):
        with PrivateXServer() as server, tempfile.TemporaryDirectory() as root:
            if server.display is None:
                self.skipTest("Xvfb is not installed or did not start")
            done = self.run_program(root, DISPLAY=server.display, **{TEST_MODE: "1"})
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertIn("Vedir Udedez", done.stdout)
            self.assertNotIn("without windows", done.stderr)
            self.assertIn("Automation test mode is on", done.stderr)


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main()
