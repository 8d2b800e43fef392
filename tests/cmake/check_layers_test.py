#!/usr/bin/env python3
"""The build's structure checks fail on planted violations: the include layering
script (cmake/check_layers.py) and the configure step's unclaimed-file check
(vu_check_claimed in cmake/Areas.cmake)."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(REPO, "cmake"))
import check_layers  # noqa: E402

AREAS = {
    "zk_core": {"dir": "framework/core", "deps": [], "test_deps": []},
    "zk_platform": {"dir": "framework/platform", "deps": ["zk_core"], "test_deps": []},
    "mt_project": {"dir": "app/src/project", "deps": ["zk_platform"], "test_deps": []},
    "mt_file": {"dir": "app/src/project/file", "deps": ["mt_project"], "test_deps": []},
    "mt_media": {"dir": "app/src/media", "deps": ["mt_project"], "test_deps": []},
}

# A small tree that keeps every rule.
CLEAN = {
    "framework/core/Time.h": "#pragma once\n",
    "framework/platform/Json.h": '#pragma once\n#include "framework/core/Time.h"\n',
    "app/src/project/Clip.h": '#pragma once\n#include "framework/platform/Json.h"\n',
    "app/src/project/Clip.cpp": '#include "project/Clip.h"\n',
    "app/src/project/file/ProjectFile.cpp": '#include "project/file/detail/Section.h"\n#include "project/Clip.h"\n',
    "app/src/project/file/detail/Section.h": '#pragma once\n#include "project/Clip.h"\n',
    "app/src/media/Probe.cpp": '#include "project/Clip.h"\n',
    "tests/support/Helper.h": '#pragma once\n#include "project/Clip.h"\n',
    "tests/app/src/project/Clip_test.cpp": '#include "support/Helper.h"\n#include "project/Clip.h"\n',
}


def make_tree(root, files):
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


class LayeringScript(unittest.TestCase):
    def findings(self, extra=None, areas=None):
        with tempfile.TemporaryDirectory() as root:
            files = dict(CLEAN)
            files.update(extra or {})
            make_tree(root, files)
            return check_layers.check(root, areas or AREAS)

    def test_clean_tree_has_no_findings(self):
        self.assertEqual(self.findings(), [])

    def test_planted_violations_are_named(self):
        cases = [
            ("include up the layers",
             {"framework/core/Time.h": '#pragma once\n#include "project/Clip.h"\n'},
             "points up from framework to project"),
            ("include across to a library that is no dependency",
             {"app/src/project/Clip.cpp": '#include "project/Clip.h"\n#include "media/Probe.h"\n',
              "app/src/media/Probe.h": "#pragma once\n"},
             "points up from project to media"),
            ("sibling area not among the dependencies",
             {"app/src/project/file/ProjectFile.cpp": '#include "project/Clip.h"\n',
              "app/src/media/Probe.cpp": '#include "project/file/ProjectFile.h"\n',
              "app/src/project/file/ProjectFile.h": "#pragma once\n"},
             "mt_file is not a dependency of mt_media"),
            ("ambiguous include root",
             {"app/src/framework/core/Time.h": "#pragma once\n"},
             "is ambiguous"),
            ("detail header from outside its folder",
             {"app/src/media/Probe.cpp": '#include "project/file/detail/Section.h"\n'},
             "is internal to app/src/project/file"),
            ("include that resolves nowhere",
             {"app/src/project/Clip.cpp": '#include "project/Missing.h"\n'},
             "resolves under no include root"),
            ("source in a folder that is no area",
             {"app/src/project/stray/Thing.cpp": "int x;\n"},
             "its folder is no area"),
            ("test support included by library code",
             {"app/src/project/Clip.cpp": '#include "support/Helper.h"\n'},
             "resolves under no include root"),
        ]
        for name, extra, expected in cases:
            with self.subTest(name):
                found = self.findings(extra)
                self.assertTrue(any(expected in f for f in found), f"{name}: {found}")

    def test_area_depending_on_a_higher_layer_is_named(self):
        areas = {k: dict(v) for k, v in AREAS.items()}
        areas["zk_platform"] = {"dir": "framework/platform", "deps": ["zk_core", "mt_project"], "test_deps": []}
        found = self.findings(areas=areas)
        self.assertIn("zk_platform (framework) depends on mt_project (project), a higher layer", found)

    def test_the_repository_itself_keeps_the_layers(self):
        areas_file = os.environ.get("VU_AREAS_FILE")
        if not areas_file:
            self.skipTest("VU_AREAS_FILE is not set; the layering test of the build runs this check")
        self.assertEqual(check_layers.check(REPO, check_layers.read_areas(areas_file)), [])


class UnclaimedFileCheck(unittest.TestCase):
    def configure(self, files):
        cmake = shutil.which("cmake")
        if cmake is None:
            self.skipTest("cmake is not installed")
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, files)
            shutil.copytree(os.path.join(REPO, "cmake"), os.path.join(root, "cmake"))
            with open(os.path.join(root, "CMakeLists.txt"), "w", encoding="utf-8") as f:
                f.write("cmake_minimum_required(VERSION 3.25)\n"
                        "project(planted LANGUAGES CXX)\n"
                        "set(VU_BUILD_TESTS OFF)\n"
                        "include(cmake/Areas.cmake)\n"
                        "vu_area(zk_core framework/core)\n"
                        "vu_check_claimed(framework)\n")
            run = subprocess.run([cmake, "-S", root, "-B", os.path.join(root, "build")],
                                 capture_output=True, text=True, timeout=120)
            return run.returncode, run.stdout + run.stderr

    def test_claimed_sources_configure(self):
        code, out = self.configure({"framework/core/Time.cpp": "int t;\n",
                                    "framework/core/detail/Inner.cpp": "int i;\n"})
        self.assertEqual(code, 0, out)

    def test_unclaimed_source_fails_the_configure_step(self):
        code, out = self.configure({"framework/core/Time.cpp": "int t;\n",
                                    "framework/stray/Orphan.cpp": "int o;\n"})
        self.assertNotEqual(code, 0)
        self.assertIn("framework/stray/Orphan.cpp", out)
        self.assertIn("belong to no area", out)


if __name__ == "__main__":
    unittest.main(verbosity=2)
