// SPDX-License-Identifier: BSD-3-Clause
// bbnrates: reaction rates and thermal history from the command line; see
// `bbnrates --help`.
#include "tool.h"

int main(int argc, char **argv) { return bbn::tool::tool_main(argc, argv); }
