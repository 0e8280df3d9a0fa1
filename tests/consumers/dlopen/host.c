// SPDX-License-Identifier: BSD-3-Clause
/* A host that loads an installed bbnrates at run time by its SONAME, as
 * ctypes and plug-in hosts do, with no header and no link-time dependency:
 * every name of the exports list resolves, in its version node, and from
 * the installed file.
 *
 * usage: dlopen_host EXPORTS INSTALLED_LIBRARY
 *   EXPORTS            the list of exported names, one a line, # comments,
 *                      a line [NODE] before the names of each version node
 *   INSTALLED_LIBRARY  the installed file that libbbnrates.so.1 must be */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int failures = 0;

static void check(int ok, const char *what) {
    if (!ok) {
        fprintf(stderr, "FAILED: %s\n", what);
        failures++;
    }
}

/* Every name of the list resolves in lib, in its version node, to a symbol of the file at
 * `expected`; returns how many names there were. */
static int resolve_all(void *lib, const char *exports, const char *expected) {
    FILE *list = fopen(exports, "r");
    if (list == NULL) {
        perror(exports);
        exit(2);
    }
    char line[256];
    char node[256] = "";
    int names = 0;
    while (fgets(line, sizeof line, list) != NULL) {
        line[strcspn(line, " \t\r\n")] = '\0';
        if (line[0] == '\0' || line[0] == '#') continue;
        if (line[0] == '[') { /* [NODE]: the version node of the names below */
            snprintf(node, sizeof node, "%.*s", (int)strcspn(line + 1, "]"), line + 1);
            continue;
        }
        names++;
        void *symbol = dlvsym(lib, line, node);
        Dl_info where;
        char *found = NULL;
        if (symbol != NULL && dladdr(symbol, &where) != 0) found = realpath(where.dli_fname, NULL);
        if (found == NULL || strcmp(found, expected) != 0) {
            fprintf(stderr, "FAILED: %s resolves to %s\n", line, found ? found : dlerror());
            failures++;
        }
        free(found);
    }
    fclose(list);
    return names;
}

int main(int argc, char **argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s EXPORTS INSTALLED_LIBRARY\n", argv[0]);
        return 2;
    }
    char *expected = realpath(argv[2], NULL);
    if (expected == NULL) {
        perror(argv[2]);
        return 2;
    }
    void *lib = dlopen("libbbnrates.so.1", RTLD_NOW | RTLD_LOCAL);
    if (lib == NULL) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    check(resolve_all(lib, argv[1], expected) > 30, "the exports list names every entry point");

    /* A few calls through the resolved names, on the C signatures. */
    void (*rate_pn)(int, double *, double *, double, double, double) =
        (void (*)(int, double *, double *, double, double, double))dlsym(lib, "rate_pn");
    double (*factorial)(int) = (double (*)(int))dlsym(lib, "factorial");
    int (*load_checked)(const char *, char *, int) =
        (int (*)(const char *, char *, int))dlsym(lib, "load_cosmo_data_checked");
    const char **error_prefix = (const char **)dlsym(lib, "ERROR");
    const _Bool *use_color = (const _Bool *)dlsym(lib, "use_color");
    if (!rate_pn || !factorial || !load_checked || !error_prefix || !use_color) {
        fprintf(stderr, "FAILED: the entry points used below\n");
        return 1;
    }

    double f[101] = {0}, r[101] = {0};
    rate_pn(1, f, r, 2.0, 2.0, 880.0);
    check(fabs(f[1] / (1.0006 * 0.0016702) - 1.0) <= 5e-5, "high n->p rate at T9 = 2");
    check(factorial(7) == 5040.0, "7! is 5040");
    check(!*use_color, "use_color is false");

    check(strcmp(*error_prefix, "ERROR  :") == 0, "ERROR starts as \"ERROR  :\"");
    *error_prefix = "plug-in:";
    char message[512];
    check(load_checked("no/such/table.txt", message, sizeof message) == 1 &&
              strcmp(message,
                     "plug-in: Could not open file 'no/such/table.txt': No such file or "
                     "directory.\n") == 0,
          "a missing table fails with 1 and the host's ERROR prefix");

    dlclose(lib);
    free(expected);
    if (failures) fprintf(stderr, "%d checks failed\n", failures);
    return failures != 0;
}
