// SPDX-License-Identifier: BSD-3-Clause
// The thermal-history table of the commands: where the bundled one lives,
// loading through the library without ending the process, and reading it.
#pragma once

#include <string>

#include "bbnrates/host.h"
#include "options.h"
#include "tool.h"

namespace bbn::tool {

// k * 1e9 K in MeV: T9 = T[MeV] / mev_per_t9.  The library holds the photon
// and neutrino temperatures in MeV.
constexpr double mev_per_t9 = HOST_MEV_PER_T9;

constexpr const char *bundled_table_name = "standard_history.txt";

// The bundled tables by the names --history takes: "standard" (the default,
// instantaneous neutrino decoupling) and "precise" (gradual decoupling and
// the QED plasma, N_eff = 3.0442).  The file name, or null for another name.
const char *bundled_table_file(const std::string &name);

// The table a command reads: its FILE argument, the bundled table that
// `--history NAME` names ("standard" or "precise"; any other text is the
// path of a table), or the standard one.  "" and *path, or the message.
std::string chosen_table(const Arguments &arguments, std::string *path);

// The bundled table, found in this order:
//   1. $BBNRATES_DATA_DIR/standard_history.txt, when the variable is set and
//      not empty (used as it is, whether the file exists or not);
//   2. ../share/bbnrates/standard_history.txt beside the executable's folder,
//      when that file exists (an installed tool);
//   3. the data/ folder of the source tree the tool was built from.
// `data_dir` is the variable's value (null when unset), `executable` the
// path of the running program ("" when unknown).
// `file` names the bundled table looked for (the standard one by default).
std::string bundled_table_path(const char *data_dir, const std::string &executable,
                               const char *file = bundled_table_name);

// The same for this process: its environment and /proc/self/exe.
std::string bundled_table_path(const char *file = bundled_table_name);

// Loads `path` into the library's table; 0, or exit_table with one line
// "bbnrates <command>: " on `err` and then the library's reason when it
// refuses the file (library_error), and a second line of table_row_hint, or, for a table of fewer
// than two rows (the library loads an empty file, or one whose lines do not end in a newline, as a
// table of 0 rows), what the file looks like (empty, carriage returns for line ends, a last line
// without its newline); such a table is freed again.  A table that loads with a last line the
// library left unread (no newline, and not six numbers) gets a warning line on `err`.
int load_table(const std::string &path, Streams streams, const char *command);

// For a table the library refuses: the first line that is no row of six
// numbers, by number and text, and for a '#' line that the table has no
// comments; "" when every line is a row (or the file cannot be read).
std::string table_row_hint(const std::string &path);

// Whether the regular file `path`, loaded as a table of `rows` rows, ends
// in a line without a newline that holds more than white space and that
// the library did not read as a row (its rows are then its newlines).
bool last_line_ignored(const std::string &path, int rows);

// What a table file of fewer than two rows looks like, for that message.
std::string short_table_cause(const std::string &path, int rows, bool last_line_ignored);

// Column ycol of the loaded table at value x of column xcol (the library's
// columns and units); false with the library's diagnostic line in *message
// when the library refuses (x outside the table).
bool interpolate(int xcol, int ycol, double x, double *y, std::string *message);

}  // namespace bbn::tool
