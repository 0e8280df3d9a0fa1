// SPDX-License-Identifier: BSD-3-Clause
/*
 * bbnrates — the background thermal-history table: loading it from a text
 * file of six columns, searching its columns and interpolating between its
 * rows, with or without a caller-held lookup cursor.
 *
 * The table is held in the units of the loaded file times the column factors
 * (below, at load_cosmo_data): for the bundled standard_history.txt, times in
 * s, temperatures in MeV, dT/dt in keV/s, the rate column (the Hubble rate)
 * in 1/s, the last column as eta/eta_final.
 *
 * The table is unlocked process-wide state: loading and freeing must not
 * overlap with each other or with any interpolation; interpolations may run
 * concurrently.
 *
 * Failures print one line on standard error, beginning with the current
 * ERROR text, and end the process with
 *   1   the file cannot be opened, is not a regular file, or its lines
 *       cannot be counted (a read error); a null file name gives
 *       "<ERROR> Could not open the table file: its name is a null pointer."
 *   80  a row yields fewer than six numbers, or the file ends early
 *   81  memory for the table cannot be had, or the file holds more rows
 *       than an int counts, or (before a number is read; extract_line_number
 *       too, which so never reads on through a file such as
 *       /proc/self/pagemap) a run of more than 65536 characters without
 *       white space, or the C locale for reading the file cannot be set up:
 *       "<ERROR> Could not allocate memory for <rows> rows of file '<name>'."
 *       "<ERROR> Too many lines in file '<name>': more than <INT_MAX>."
 *       (extract_line_number fails the same way on such a file)
 *       "<ERROR> Too long a field in file '<name>': more than 65536
 *        characters without white space."
 *       "<ERROR> Could not set up the C locale to read file '<name>'."
 *   82  interp_cosmo_data with xcol or ycol outside 0..5, tested after the
 *       not-loaded test; nothing outside the table is read:
 *       "<ERROR> Cannot perform interpolation: column index out of range
 *        (xcol = <xcol>, ycol = <ycol>)."
 *   83  interpolation while no table is loaded
 *   84  x before the first value of the searched column, x NaN, or a table
 *       of fewer than two rows
 *   85  x at or beyond the last value of the searched column
 *   86  (the checked forms only) a null result pointer y:
 *       "<ERROR> Cannot perform interpolation: the result pointer y is null."
 *   87  (the cursor forms only) a stale cursor (at cosmo_cursor)
 *
 * Non-fatal forms, for bindings and tools that must outlive a bad file or a
 * value outside the table: the _checked functions do what their fatal forms
 * do but return a status instead of ending the process: 0, or the exit code
 * the fatal form would end with.  The diagnostic line (ERROR text first,
 * with its newline) goes into message, cut to message_size bytes and always
 * terminated; it is "" on success.  message may be null (or message_size 0
 * or less), and then no text is written, whatever the status.
 */
#ifndef BBNRATES_COSMO_H
#define BBNRATES_COSMO_H

#include "bbnrates/util.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The column numbers of the table. */
enum {
    COL_TIME = 0,
    COL_TEMPERATURE = 1,
    COL_DTDT = 2,
    COL_NEUTRINO_TEMPERATURE = 3,
    COL_RATE = 4,
    COL_NB_ETA = 5
};

/* The loaded table, cosmo_data[column][row] (six column pointers), its
 * number of rows, and whether a table is loaded: all zero (null, 0, false)
 * before the first load. */
extern double **cosmo_data;
extern int COSMO_ROWS;
extern bool cosmo_data_loaded;

/* The number of newline characters in the file, which is its number of rows
 * as load_cosmo_data reads them, but for a last line without a newline that
 * the loader reads as one row more (below).  Only a regular file is counted (as at
 * load_cosmo_data); exit 1 ("<ERROR> Could not determine number of lines in
 * file '<name>': ..." with the reason) or 81 on failure. */
int extract_line_number(const char *filename);

/* Reads the host's text file of six columns, one row per newline character,
 * into memory that the library owns, multiplying each column by its unit
 * factor as it is read:
 *
 *   column                      factor                  held in memory
 *   0 COL_TIME                  1 (stored as read)      time
 *   1 COL_TEMPERATURE           0.001                   photon temperature
 *   2 COL_DTDT                  1.5192674479961275e18   its rate of change
 *   3 COL_NEUTRINO_TEMPERATURE  0.001                   neutrino temperature
 *   4 COL_RATE                  1.5192674479961276e21   a rate (no accessor)
 *   5 COL_NB_ETA                1e-9                    baryon-density ratio
 *
 * (the two large factors are 1/hbar in keV s and in MeV s).  Every row is
 * read with fscanf "%lf %lf %lf %lf %lf %lf" and the rest of its line skipped
 * with "%*[^\n]\n", so numbers are whatever "%lf" accepts (hex floats, inf,
 * nan), a short row takes its missing numbers from the next line, a header
 * or blank line fails, and extra columns and carriage returns are ignored.
 * A last line without a newline is read as the last row when it yields six
 * numbers as a row would (the same conversions); anything else there
 * (garbage, a DOS end-of-file byte, a partial row, white space) is left
 * unread, and a file that ends in a newline is read by its newlines alone.
 * The numbers are read in the C
 * locale (a decimal point, whatever LC_NUMERIC the host has set), which the
 * loader sets for its own thread during the read only (uselocale) and then
 * restores: a table reads the same under every locale, and the host's
 * locale, global or per thread, is left as it was.
 *
 * Only a regular file is loaded or counted.  A pipe or FIFO (/dev/stdin on a
 * pipe included), a device such as /dev/zero or a terminal, or a directory
 * is refused before a byte of it is read, with exit code 1 and the open
 * failure's line naming what it is, e.g.
 *   "<ERROR> Could not open file '/dev/zero': a character device, not a
 *    regular file."
 * (extract_line_number: "<ERROR> Could not determine number of lines in
 * file '<name>': ..." with the same reason).  A directory opens for reading
 * and it is the count of its lines that fails: the loader too gives the
 * count's line, with the system's text,
 *   "<ERROR> Could not determine number of lines in file '<name>': Is a
 *    directory."
 * A socket cannot be opened at all:
 * its line gives the system's reason.  The type is taken from the file as
 * opened, and the loader counts and reads that one opened file.
 *
 * Exit 1, 80 or 81 on failure (above).  A load while a table is loaded
 * releases the earlier table first; a failing load leaves nothing allocated
 * or open.  Every load gives the table a new generation (see cosmo_cursor). */
void load_cosmo_data(const char *filename);

/* load_cosmo_data returning its status (the non-fatal forms, above).
 * filename must not be null: a null one is status 1.  A failed load leaves
 * no table loaded. */
int load_cosmo_data_checked(const char *filename, char *message, int message_size);

/* Releases the table; a free with no table loaded does nothing, so no block
 * is released twice. */
void free_cosmo_data(void);

/* 0 for an ascending column, 1 for a descending one, told from its first two
 * values. */
int determine_sort_order(const double *column, int rows);

/* The row i with x between column[i] and column[i+1], by bisection, on
 * ascending or descending columns (as determine_sort_order tells), or -1. */
int find_index(const double *column, int rows, double x);

/* Brackets x in column xcol by bisection (find_index) and returns column
 * ycol on the power law through the two bracketing rows i, i+1, anchored at
 * the upper one:
 *   y = s * y1 * (x / b)^p,  p = ln(y1 / y0) / ln(b / a),
 * with a, b = X[i], X[i+1] and s = -1 when both y values are negative (the
 * power law then runs through their magnitudes), else +1.  Exit 82-85 on
 * failure (above). */
double interp_cosmo_data(int xcol, int ycol, double x);

/* interp_cosmo_data into *y, returning its status (the non-fatal forms,
 * above).  y must not be null: a null one is status 86, tested first, and
 * nothing is looked up.  *y is written only on success. */
int interp_cosmo_data_checked(int xcol, int ycol, double x, double *y, char *message,
                              int message_size);

/* A lookup cursor.  An integrator asks for times and temperatures in order,
 * each close to the one before; a cursor remembers where the last lookup
 * landed, so the next one tries that bracket and its neighbours before it
 * bisects the whole column.  The host owns the cursor: generation is the
 * load it was last used with, bracket[c] find_index's row of its last lookup
 * in column c (COL_TIME ...).
 *
 * A cursor initialised to zero (cosmo_cursor c = {0}; in C, {} in C++) is
 * ready: its first lookup bisects and sets it.  One cursor serves every
 * column, so one per thread is enough; it must not be shared by threads
 * that look up at the same time (each thread keeps its own; the table
 * itself is only read).  The brackets are hints: any values give the same
 * results, and nothing outside the table is read; a generation other than 0
 * and the current load's makes the cursor stale.  A lookup in the bracket of
 * the last one in its column, or next to it, costs a few comparisons; any
 * other bisects as the calls without a cursor do.
 *
 * Every load gives the table a new generation.  A cursor last used with an
 * earlier table (freed, or replaced by a load since) is stale, and a lookup
 * through it fails, after the checks of y, of the load and of the columns,
 * with code 87 and
 *   "<ERROR> Cannot perform interpolation: the cursor was set on a table
 *    that has since been freed or reloaded."
 * and leaves the cursor as it was; set it to zero to use it again.  (With
 * the table freed and none loaded the lookup fails with 83 first, as
 * without a cursor.)  A lookup that passes those checks sets the cursor to
 * the current table and the row it found, also when x then fails with 84 or
 * 85.
 *
 * The shortcut is taken only in a column the loader found strictly
 * monotone (every value after the one before in the column's direction, no
 * NaN): there the bracket of x is unique, so the rows near the last one
 * give find_index's row whenever they hold x.  Other columns, and a table
 * the host installed through the globals itself, are bisected every time.
 * The loader's finding is that of the values it read: a host that writes
 * into a column of the loaded table (cosmo_data is writable) and then
 * searches that column must reload it, or use the calls without a cursor. */
typedef struct cosmo_cursor {
    unsigned long long generation;
    int bracket[6];
} cosmo_cursor;

/* interp_cosmo_data, interp_cosmo_data_checked and the host's forwards
 * (bbnrates/wrapper.h) with a cursor: the same bracket, the same value to
 * the bit, the same failures with the same codes and messages, in the same
 * order, and 87 for a stale cursor.  The checked form returns the status (0
 * or the code) and fills message as interp_cosmo_data_checked does; the
 * others end the process on failure.  A null cursor is no cursor: the call
 * is the stateless one. */
double interp_cosmo_data_cursor(cosmo_cursor *cursor, int xcol, int ycol, double x);
int interp_cosmo_data_cursor_checked(cosmo_cursor *cursor, int xcol, int ycol, double x, double *y,
                                     char *message, int message_size);
double bdf_time_cursor(cosmo_cursor *cursor, double x);
double bdf_temperature_cursor(cosmo_cursor *cursor, double x);
double bdf_neutrino_temperature_cursor(cosmo_cursor *cursor, double x);
double bdf_nb_eta_cursor(cosmo_cursor *cursor, double x);

/* The accessors: interp_cosmo_data between the columns
 *   accessor               forward                   x column  y column
 *   time(T)                bdf_time                  1         0
 *   temperature(t)         bdf_temperature           0         1
 *   neutrino_temperature   bdf_neutrino_temperature  0         3
 *   dTdt(t)                (none)                    0         2
 *   nb_eta_final_ratio(t)  bdf_nb_eta                0         5
 * (for the bundled table: time in s at a temperature in MeV, temperatures in
 * MeV and dT/dt in keV/s at a time in s, the last column as eta/eta_final).
 * dTdt(t) through a cursor is interp_cosmo_data_cursor(cursor, COL_TIME,
 * COL_DTDT, t).
 *
 * The table's time(T) shares its name with the C library's time(), so this
 * header leaves it out: a host calls bdf_time, and may include <time.h>,
 * <ctime>, <chrono>, <thread> or <iostream> before or after this header.
 * time stays exported under its name, for dlsym and for bindings that name
 * the symbol.  A unit that never sees the C library's time() (the library's
 * own, or an old host without <time.h>) may define BBNRATES_TABLE_TIME before
 * this header to have the declaration double time(double).  Such a host
 * resolves its calls of time() by link order: with the C library linked
 * first (-Wl,--push-state,--no-as-needed,-lc,--pop-state -lbbnrates, as the
 * CMake package and bbnrates.pc link) they reach the C library's clock;
 * bdf_time is always the table's, since the library's own calls reach its
 * own definitions, also in a process that holds the C library's time or a
 * host's max/min (dlopen).  BBNRATES_NO_TIME, once needed beside <time.h>,
 * is still accepted and changes nothing. */
#if defined(BBNRATES_TABLE_TIME) && !defined(BBNRATES_NO_TIME)
double time(double x);
#endif
double temperature(double x);
double neutrino_temperature(double x);
double dTdt(double x);
double nb_eta_final_ratio(double x);

#ifdef __cplusplus
}
#endif

#endif
