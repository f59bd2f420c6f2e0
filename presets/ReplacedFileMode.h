#pragma once

#include <sys/types.h>

// What a file that a save replaces says about the replacement. A file with no write bit
// at all is a user's way to keep it from change: it is not replaced, whoever saves (root
// too, which the system would let write anything). A file that is replaced keeps the
// permission bits it had, so that a preset kept private stays private.
namespace ReplacedFileMode
{
bool forbidsReplacing(mode_t existing);
// The permission bits the replacement takes over.
mode_t keptPermissions(mode_t existing);
} // namespace ReplacedFileMode
