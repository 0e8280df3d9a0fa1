"""The package of this checkout on the path, also without PYTHONPATH."""

import support  # noqa: F401  (puts the package on the path)

from hypothesis import settings

# no example database in the source tree: every run starts from the same seeds' search
settings.register_profile("bbnrates", database=None)
settings.load_profile("bbnrates")
