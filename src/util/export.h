// SPDX-License-Identifier: BSD-3-Clause
// Marks the definitions of the library's public names.  Everything else is
// compiled with hidden visibility, and the version script keeps the dynamic
// symbol table to exactly the names listed in exports.txt.
#pragma once

// A macro: an attribute cannot be named once otherwise.
#define BBN_EXPORT __attribute__((visibility("default")))
