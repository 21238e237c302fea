#!/usr/bin/env python3
"""The layer check over small made-up trees."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import layers  # noqa: E402

ORDER = "# lowest first\nbase: the floor\n\nmid: on the floor\ntop: on both\n"
GAMEPLAY = "world: the field\n(top): the scene\n"


def run(files, internal=ORDER, gameplay=None):
    """The status and the printed findings of the check over a tree of files."""
    with tempfile.TemporaryDirectory() as repo:
        orders = {"docs/layers/internal.txt": internal, "docs/layers/gameplay.txt": gameplay}
        for path, text in list(files.items()) + list(orders.items()):
            if text is None:
                continue
            full = os.path.join(repo, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as fh:
                fh.write(text)
        out, err = io.StringIO(), io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
            status = layers.main(["--repo", repo])
        return status, err.getvalue()


BASE = {"internal/base/a.hpp": "#pragma once\n", "internal/mid/m.hpp": "#pragma once\n"}


class LayersTest(unittest.TestCase):
    def test_trees(self):
        cases = [
            ("downward includes pass",
             {"internal/top/t.cpp": '#include "internal/mid/m.hpp"\n#include "internal/base/a.hpp"\n'}, 0, []),
            ("an include of a folder above fails with file, line and both folders",
             {"internal/base/b.cpp": '#include <vector>\n#include "internal/mid/m.hpp"\n'}, 1,
             ["internal/base/b.cpp:2: base includes internal/mid/m.hpp of mid, which lies above base"]),
            ("a path from the including file's folder is read too",
             {"internal/base/b.cpp": '#include "../mid/m.hpp"\n'}, 1, ["base includes internal/mid/m.hpp of mid"]),
            ("an include of an unlisted folder fails",
             {"internal/new/n.hpp": "", "internal/mid/c.cpp": '#include "internal/new/n.hpp"\n'}, 1,
             ["internal/mid/c.cpp:1: mid includes internal/new/n.hpp of new, which docs/layers/internal.txt does not list"]),
            ("tests and test data may include anything",
             {"internal/base/b_test.cpp": '#include "internal/mid/m.hpp"\n',
              "internal/base/testdata/x.cpp": '#include "internal/mid/m.hpp"\n'}, 0, []),
            ("an include of a file that is no source of the tree is not read",
             {"internal/base/b.cpp": '#include "fork/x/y.hpp"\n#include "internal/mid/gone.hpp"\n'}, 0, []),
        ]
        for name, files, status, messages in cases:
            with self.subTest(name):
                got, err = run({**BASE, **files})
                self.assertEqual(got, status, err)
                for m in messages:
                    self.assertIn(m, err)

    def test_gameplay_order_is_read_when_present(self):
        files = {"internal/scenes/gameplay/world/w.hpp": '#include "internal/scenes/gameplay/scene.hpp"\n',
                 "internal/scenes/gameplay/scene.hpp": '#include "internal/scenes/gameplay/world/w.hpp"\n',
                 "internal/top/t.hpp": ""}
        internal = ORDER + "scenes: the scenes\n"
        self.assertEqual(run(files, internal)[0], 0)
        status, err = run(files, internal, GAMEPLAY)
        self.assertEqual(status, 1)
        self.assertIn("internal/scenes/gameplay/world/w.hpp:1: world includes internal/scenes/gameplay/scene.hpp "
                      "of (top), which lies above world in docs/layers/gameplay.txt", err)

    def test_bad_orders(self):
        for name, internal in [("missing", None), ("a folder twice", "base: a\nbase: b\n"),
                               ("a line without its text", "base\n")]:
            with self.subTest(name):
                self.assertEqual(run(BASE, internal)[0], 2)


if __name__ == "__main__":
    unittest.main()
