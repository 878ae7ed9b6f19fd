#!/usr/bin/env python3
"""Runs scripts/include-graph on small source trees made here."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "include-graph")


def run_on(files, folders=("core",)):
    """Writes {path: text} under a fresh root and runs the script on the folders."""
    with tempfile.TemporaryDirectory(prefix="include-graph-") as root:
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as file:
                file.write(text)
        result = subprocess.run([sys.executable, SCRIPT, "--root", root, *folders],
                                capture_output=True, text=True, check=False)
        return result.returncode, result.stdout


# An item whose loading lives in a source of its own that needs the run context, which needs the item. The item's
# header declares a struct before the class: every class of a header counts, not only the first.
ITEM_AND_CONTEXT = {
    "core/Item.h": "#pragma once\nstruct TItemFacts {\n    int size;\n};\n\nclass TItem final {\npublic:\n"
                   "    explicit TItem(int size);\n    void Load();\n};\n",
    "core/Item.cpp": '#include "core/Item.h"\n',
    "core/ItemLoading.cpp": '#include "core/Item.h"\n#include "core/Context.h"\n\nvoid TItem::Load() {}\n',
    "core/Context.h": "#pragma once\nclass TItem;\nstruct TContext {\n    TItem* item;\n};\n",
    "core/Context.cpp": '#include "core/Context.h"\n#include "core/Item.h"\n',
}


class IncludeGraphTest(unittest.TestCase):
    def test_a_source_counts_with_the_class_whose_members_it_defines(self):
        code, output = run_on(ITEM_AND_CONTEXT)
        self.assertEqual(code, 1, output)
        self.assertIn("include cycle of 2 modules: core/Context core/Item", output)

    def test_a_source_that_defines_only_a_constructor_counts_with_its_class(self):
        files = dict(ITEM_AND_CONTEXT)
        files["core/ItemLoading.cpp"] = '#include "core/Item.h"\n#include "core/Context.h"\n\nTItem::TItem(int size) {}\n'
        code, output = run_on(files)
        self.assertEqual(code, 1, output)
        self.assertIn("include cycle of 2 modules: core/Context core/Item", output)

    def test_a_source_with_a_header_of_its_own_name_stays_with_it(self):
        # Box.cpp defines more of the item's members than of its own class, yet it is core/Box: were it taken
        # for core/Item, its include of Box.h would close a loop with Box.h's include of Item.h.
        files = {
            "core/Item.h": "#pragma once\nclass TItem final {\npublic:\n    void Show();\n    void Hide();\n};\n",
            "core/Item.cpp": '#include "core/Item.h"\n',
            "core/Box.h": '#pragma once\n#include "core/Item.h"\nstruct TBox {\n    TItem item;\n    void Fill();\n};\n',
            "core/Box.cpp": '#include "core/Box.h"\n\nvoid TItem::Show() {}\nvoid TItem::Hide() {}\n'
                            "void TBox::Fill() {}\n",
        }
        code, output = run_on(files)
        self.assertEqual(code, 0, output)
        self.assertIn("core/: no include cycle", output)

    def test_a_header_that_defines_a_nested_type_of_a_class_counts_with_it(self):
        # The runner's sources share its state through a header of their own, which must see the class to define
        # the state nested in it. A class it defines inside that state changes nothing; a header that names the
        # class only in a comment or a forward declaration stays a module of its own, and its loop is found.
        files = {
            "core/Runner.h": "#pragma once\nclass TRunner {\n    struct TState;\n    void Run();\n};\n",
            "core/Runner.cpp": '#include "core/Runner.h"\n#include "core/RunnerParts.h"\n\n'
                                  "void TRunner::Run() {}\n",
            "core/RunnerParts.h": '#pragma once\n#include "core/Runner.h"\n\nstruct TRunner::TState {\n'
                                     "    struct TFolder {\n        int count;\n    };\n};\n",
            "core/RunLoop.cpp": '#include "core/Runner.h"\n#include "core/RunnerParts.h"\n\n'
                                   "void TRunner::Loop() {}\n",
        }
        code, output = run_on(files, ("core",))
        self.assertEqual(code, 0, output)
        self.assertIn("core/: no include cycle", output)

        files["core/RunnerParts.h"] = ('#pragma once\n#include "core/Runner.h"\n\n// struct TRunner::TState {\n'
                                          "struct TFolder {\n    int count;\n};\n")
        code, output = run_on(files, ("core",))
        self.assertEqual(code, 1, output)
        self.assertIn("include cycle of 2 modules: core/Runner core/RunnerParts", output)

    def test_no_cycle_once_the_loop_is_broken(self):
        files = dict(ITEM_AND_CONTEXT)
        files["core/Context.cpp"] = '#include "core/Context.h"\n'
        # A source that defines no member of a class drawn stays a module of its own.
        files["core/main.cpp"] = '#include "core/Context.h"\n#include "core/Item.h"\n\nint main() { return 0; }\n'
        code, output = run_on(files)
        self.assertEqual(code, 0, output)
        self.assertIn("core/: no include cycle", output)


class IncludeResolutionTest(unittest.TestCase):
    def test_a_quoted_include_is_looked_for_beside_the_including_file_first(self):
        # DateTexts.h names base/Numbers.h from the source root: there is no base/base/Numbers.h beside it.
        numbers_and_dates = {
            "base/Numbers.h": '#pragma once\n#include "DateTexts.h"\nint Parse();\n',
            "base/DateTexts.h": '#pragma once\n#include "base/Numbers.h"\nint Format();\n',
        }
        in_a_subfolder = {
            "base/Numbers.h": '#pragma once\n#include "detail/Digits.h"\n',
            "base/detail/Digits.h": '#pragma once\n#include "../Numbers.h"\n',
        }
        cases = [
            ("the same folder", numbers_and_dates, 1,
             "base/: include cycle of 2 modules: base/DateTexts base/Numbers"),
            ("a subfolder and back up", in_a_subfolder, 1,
             "base/: include cycle of 2 modules: base/Numbers base/detail/Digits"),
        ]
        for label, files, expected_code, expected_text in cases:
            with self.subTest(label):
                code, output = run_on(files, ("base",))
                self.assertEqual(code, expected_code, output)
                self.assertIn(expected_text, output)


# Two modules of the tag language that include each other, as the script's list of allowed cycles names them.
PATTERN_AND_REGISTRY = {
    "tags/PreparedTags.h": "#pragma once\nclass TPreparedTags {\n    void Evaluate();\n};\n",
    "tags/PreparedTags.cpp": '#include "tags/PreparedTags.h"\n#include "tags/TagParser.h"\n',
    "tags/TagParser.h": '#pragma once\n#include "tags/PreparedTags.h"\nclass TTagParser {\n};\n',
}


class AllowedCycleTest(unittest.TestCase):
    def test_only_the_allowed_cycles_pass_in_every_folder(self):
        two_modules = {"metadata/A.h": '#pragma once\n#include "metadata/B.h"\n',
                       "metadata/B.h": '#pragma once\n#include "metadata/A.h"\n'}
        grown = dict(PATTERN_AND_REGISTRY)
        grown["tags/TagParser.h"] = '#pragma once\n#include "tags/TagValues.h"\nclass TTagParser {\n};\n'
        grown["tags/TagValues.h"] = '#pragma once\n#include "tags/PreparedTags.h"\n'
        cut = dict(PATTERN_AND_REGISTRY)
        cut["tags/TagParser.h"] = "#pragma once\nclass TTagParser {\n};\n"
        cases = [
            ("a cycle outside core/ and gui/", two_modules, "metadata", 1,
             "metadata/: include cycle of 2 modules: metadata/A metadata/B"),
            ("an allowed cycle, with its reason", PATTERN_AND_REGISTRY, "tags", 0,
             "include cycle (allowed) of 2 modules: tags/PreparedTags tags/TagParser\n    because "),
            ("an allowed cycle that took in another module", grown, "tags", 1,
             "tags/: include cycle of 3 modules: tags/PreparedTags tags/TagParser tags/TagValues"),
            ("an allowed cycle that is gone", cut, "tags", 1,
             "allowed include cycle not found (drop its entry): tags/PreparedTags tags/TagParser"),
            ("an allowed cycle of a folder not drawn", cut, "core", 0, "core/: no include cycle"),
        ]
        for label, files, folder, expected_code, expected_text in cases:
            with self.subTest(label):
                code, output = run_on(files, (folder,))
                self.assertEqual(code, expected_code, output)
                self.assertIn(expected_text, output)

if __name__ == "__main__":
    unittest.main()
