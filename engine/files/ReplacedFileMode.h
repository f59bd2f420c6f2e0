#pragma once

#include <sys/types.h>

// What a file that a save replaces says about the replacement. A file with no write bit
// at all is a user's way to keep it from change: it is not replaced, whoever saves (root
// too, which the system would let write anything). A file that is replaced keeps the
// permission bits it had, so that a preset kept private stays private, and its new bytes are
// never open to more people than its old ones, not even while they are being written.
namespace ReplacedFileMode
{
bool forbidsReplacing(mode_t existing);
// The bits the new file is created with: its owner's alone, until its group is settled.
mode_t whileWriting(mode_t existing);
// The permission bits the replacement takes over. Where it could not be given the replaced
// file's group, its group bits would reach another group's members: group and others then
// get only what both had.
mode_t keptPermissions(mode_t existing, bool sameGroup = true);
} // namespace ReplacedFileMode
