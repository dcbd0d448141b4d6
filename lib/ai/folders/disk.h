// Where paths really lead, and moving or copying one folder without harm.
#pragma once

#include "support/text.h"

namespace ai::disk {

// Whether joining `name` to a folder could lead anywhere but into it: "..", a separator or a drive.
// Windows' rules hold on every platform, so that a plan means the same everywhere.
bool leads_elsewhere(const Text& name);

// The absolute path with the links of its parents resolved: where the entry itself lies, even when
// it is a link.
Text location(const Text& path);

// Whether the two paths have one location. A link and what it leads to have two.
bool same_place(const Text& one, const Text& other);

// Whether `path` leads to `folder` or into it, all links followed. Neither needs to exist.
bool leads_into(const Text& folder, const Text& path);

// `wanted`, or else the first of `wanted`_1, `wanted`_2, ... under which there is nothing, not even
// a dangling link.
Text free_path(const Text& wanted);

// Both require a free `target`, and throw for one inside `source`. Links within the folder stay
// links. After a failure every file is still whole in at least one of the two places.
void copy_folder(const Text& source, const Text& target);
void move_folder(const Text& source, const Text& target);

}  // namespace ai::disk
