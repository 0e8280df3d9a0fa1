# SPDX-License-Identifier: BSD-3-Clause
# Sphinx configuration of the HTML documentation that scripts/docs builds:
# the pages of docs/ and the README (MyST Markdown), the Python package's
# API from its numpydoc docstrings, and the C interface from the headers'
# comments (c_api_pages.py).  scripts/docs lays out the source folder and
# runs sphinx-build with warnings as errors.
import os
import sys

CHECKOUT = os.environ["BBNRATES_CHECKOUT"]
sys.path.insert(0, os.path.join(CHECKOUT, "python"))

with open(os.path.join(CHECKOUT, "VERSION"), encoding="ascii") as listing:
    release = listing.readline().strip()
version = release
project = "bbnrates"
author = "the bbnrates developers"
copyright = "2026-2027, the bbnrates developers (BSD-3-Clause)"

extensions = ["myst_parser", "sphinx.ext.autodoc", "numpydoc"]
source_suffix = {".md": "markdown", ".rst": "restructuredtext"}
root_doc = "index"
# the package's own README is its description for pip, not a page here
exclude_patterns = ["python/**", "include/**"]

myst_heading_anchors = 3
myst_enable_extensions = ["dollarmath"]
# a code block whose language Pygments does not know is shown as text
highlight_language = "none"

autodoc_member_order = "bysource"
autodoc_default_options = {"members": True, "show-inheritance": False}
numpydoc_show_class_members = False
numpydoc_class_members_toctree = False

html_theme = "alabaster"
html_title = f"bbnrates {release}"
html_static_path = []
