// SPDX-License-Identifier: BSD-3-Clause
/* The loader where the C locale it reads numbers in cannot be had (newlocale
 * fails, as POSIX allows for want of memory): the load is refused with code
 * 81 and its message, rather than numbers read in the host's locale.  The
 * host's newlocale stands in for the C library's; the load runs in a child,
 * as the library ends the process on the failure. */
#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <locale.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bbnrates.h"

locale_t newlocale(int mask, const char *name, locale_t base) {
    (void)mask;
    (void)name;
    (void)base;
    errno = ENOMEM;
    return (locale_t)0;
}

int main(int argc, char **argv) {
    if (argc != 2) return 2;
    int out[2];
    if (pipe(out) != 0) return 2;
    const pid_t child = fork();
    if (child < 0) return 2;
    if (child == 0) {
        dup2(out[1], STDERR_FILENO);
        load_cosmo_data(argv[1]);
        _exit(0);
    }
    close(out[1]);
    char text[512] = "";
    size_t got = 0;
    ssize_t n;
    while (got < sizeof text - 1 && (n = read(out[0], text + got, sizeof text - 1 - got)) > 0) {
        got += (size_t)n;
    }
    text[got] = '\0';
    int status = 0;
    waitpid(child, &status, 0);
    char expected[512];
    snprintf(expected, sizeof expected,
             "ERROR  : Could not set up the C locale to read file '%s'.\n", argv[1]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 81 || strcmp(text, expected) != 0) {
        fprintf(stderr, "the load without the C locale gave status %d and \"%s\"\n", status, text);
        return 1;
    }
    puts("a load without the C locale is refused with code 81");
    return 0;
}
