# SPDX-License-Identifier: BSD-3-Clause
# Sourced by the build and test scripts: makes sure the Debian packages they
# need are installed.  As root it installs what is missing with apt-get;
# otherwise it stops and prints the command to run.
bbn_need_packages() {
    local missing=()
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "installing: ${missing[*]}" >&2
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq >/dev/null
        apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    else
        echo "missing packages; install them with:" >&2
        echo "  sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
}

BBN_BUILD_PACKAGES=(cmake make g++ libc6-dev)
# gfortran and pkgconf build the hosts that the consumer tests build against
# an installed tree.  python3 with python3-numpy and python3-matplotlib runs
# the Python package's tests, its numpy paths and its figures;
# python3-distributed runs its Monte Carlo scan on a local Dask cluster;
# python3-pytest and python3-hypothesis run the package's tests, and pip,
# setuptools and wheel its install test (pip install ./python); python3-mpmath
# the scripts that regenerate the exp and cbrt tables and the rate references.
# locales lets the tests generate a decimal-comma locale (de_DE.UTF-8) to
# read the table under.  man-db renders the installed manual page.
# clang-format-14 runs scripts/format in its own test (scripts.format).
BBN_TEST_PACKAGES=(libgtest-dev libgmock-dev gfortran pkgconf python3 python3-numpy python3-matplotlib
                   python3-distributed python3-pytest python3-hypothesis python3-pip
                   python3-setuptools python3-wheel python3-mpmath locales man-db clang-format-14)
# The cross-build for 64-bit ARM and its run under user-mode emulation
# (scripts/portability): Debian's cross compilers, qemu-user, GoogleTest's
# sources (googletest, built there with the cross compiler) and clang for the
# build with another compiler.
BBN_PORTABILITY_PACKAGES=(g++-aarch64-linux-gnu qemu-user googletest clang)
# abigail-tools (abidw, abidiff) compares the library's ABI with the baseline
# of its release (scripts/abi).
BBN_ABI_PACKAGES=(abigail-tools)
# Sphinx with myst-parser (the Markdown pages) and numpydoc (the Python
# docstrings) builds the HTML documentation (scripts/docs); numpy and
# matplotlib let autodoc import the package's modules.
BBN_DOCS_PACKAGES=(python3 python3-sphinx python3-myst-parser python3-numpydoc python3-numpy
                   python3-matplotlib)
