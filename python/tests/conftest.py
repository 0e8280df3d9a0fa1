"""The package of this checkout on the path, also without PYTHONPATH."""

import support  # noqa: F401  (puts the package on the path)
