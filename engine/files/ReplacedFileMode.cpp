/*
 * Derives a new file's mode from the replaced file's: owner bits only while writing, then the rwx
 * bits kept, or across groups group and others narrowed to what both had, so 0754 gives 0744.
 */
#include "engine/files/ReplacedFileMode.h"

#include <sys/stat.h>

bool ReplacedFileMode::forbidsReplacing(mode_t existing)
{
    return (existing & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

mode_t ReplacedFileMode::whileWriting(mode_t existing)
{
    return existing & S_IRWXU;
}

mode_t ReplacedFileMode::keptPermissions(mode_t existing, bool sameGroup)
{
    if (sameGroup)
        return existing & (S_IRWXU | S_IRWXG | S_IRWXO);
    const mode_t both = (existing >> 3) & existing & S_IRWXO;
    return (existing & S_IRWXU) | (both << 3) | both;
}
