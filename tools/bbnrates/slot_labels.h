// SPDX-License-Identifier: BSD-3-Clause
// Names of the rate slots from a user's file (`bbnrates rates --labels`):
// the tool knows the slots by number only.
//
// One slot a line, "SLOT LABEL [UNIT]": a slot from 1 to 100, its label
// (one word, such as d(p,g)3He) and, optionally, the unit of its rate;
// '#' starts a comment; blank lines are skipped; a slot may be named once.
#pragma once

#include <array>
#include <cstdio>
#include <string>

#include "bbnrates/util.h"

namespace bbn::tool {

struct SlotLabel {
    std::string label;  // "" for a slot the file does not name
    std::string unit;
};

class SlotLabels {
  public:
    bool empty() const { return count_ == 0; }
    const SlotLabel &operator[](int slot) const { return labels_[static_cast<std::size_t>(slot)]; }
    // "" or the message why the slot cannot be named so.
    std::string set(int slot, const std::string &label, const std::string &unit);

  private:
    std::array<SlotLabel, RATE_SLOTS> labels_{};
    int count_ = 0;
};

// "LABEL" or "LABEL [UNIT]" of a slot; "" for a slot without a label.
std::string slot_label_text(const SlotLabels &labels, int slot);

// Reads the labels file at `path`: "" with *labels set, or the one-line
// message (naming the file and the line).
std::string read_labels_file(const std::string &path, SlotLabels *labels);

// The same for an open stream; `path` names it in messages.
std::string read_labels_stream(std::FILE *in, const std::string &path, SlotLabels *labels);

}  // namespace bbn::tool
