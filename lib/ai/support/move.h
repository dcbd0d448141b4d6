// Copying and moving whole folders, and what a move to another volume leaves behind.
#pragma once

#include "support/text.h"

namespace ai::path {

// What a move to another volume left of its source after a complete copy: the first entry that
// could not be removed, and why.
struct Remains {
  Text path;
  Text reason;
};

// Both require a free `target`, and throw for one inside `source`. Links within the folder stay
// links. A special file in the folder is not read, not even one put in a file's place while the
// copy runs: the copy throws, naming it, once it has copied the rest. After a failure every file is
// still whole in at least one of the two places.
void copy_folder(const Text& source, const Text& target);
// A move to another volume copies and then removes the source. It throws PermissionError, before
// anything is copied, where the source's parent or one of its folders would refuse to let go of
// an entry. Removing takes only what was copied and is as it was then: what was written, replaced
// or added while the copy ran stays, with the folders that hold it. A file of which another link
// was removed is compared with its copy, since its time of last change of status changed anyway.
// What is mounted inside the source stays whole. A write through a shared memory map changes no
// time and no size, and goes unseen. Where anything stays, or removing fails (a file in use on
// Windows), the copy is complete and the first entry that was left is returned.
std::optional<Remains> move_folder(const Text& source, const Text& target);

}  // namespace ai::path
