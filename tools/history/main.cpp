// Writes the standard thermal-history table; see the usage (--help).
#include <cstdio>

#include "history.h"

int main(int argc, char **argv) {
    return bbn::history::generate_history_command("bbnrates_generate_history", argc - 1, argv + 1,
                                                  stdout, stderr);
}
