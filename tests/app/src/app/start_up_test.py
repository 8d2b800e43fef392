#!/usr/bin/env python3
"""The program's start-up, run as a user would start it.

A save or an export interrupted by a crash leaves its staging file (as large
as what it was writing) beside the destination, with a record in the data
folder's staging journal. The next start removes the staging files whose
writer has ended and leaves those of a writer that still runs.

Usage: start_up_test.py PROGRAM
"""
import json
import os
import subprocess
import sys
import tempfile
import unittest

PROGRAM = None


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

            env = dict(os.environ, VEDIRUDEDEZ_DATA_DIR=data, XDG_RUNTIME_DIR=runtime)
            done = subprocess.run([PROGRAM], env=env, capture_output=True, text=True, timeout=60)

            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertIn("Vedir Udedez", done.stdout)
            self.assertFalse(os.path.exists(crashed))
            self.assertTrue(os.path.exists(running))
            self.assertTrue(os.path.exists(unrelated))
            self.assertEqual(sorted(os.listdir(journal)), ["%d-running.montra.json" % os.getpid()])


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main()
