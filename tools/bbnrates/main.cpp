// bbnrates: reaction rates and thermal history from the command line; see
// `bbnrates --help`.
#include <cstdio>

#include "tool.h"

int main(int argc, char **argv) {
    return bbn::tool::run_tool(argc - 1, argv + 1, {stdout, stderr});
}
