/*
 * Refuses replacing a file with no write bit; otherwise keeps its permission bits.
 */
#include "presets/ReplacedFileMode.h"

#include <sys/stat.h>

bool ReplacedFileMode::forbidsReplacing(mode_t existing)
{
    return (existing & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

mode_t ReplacedFileMode::keptPermissions(mode_t existing)
{
    return existing & (S_IRWXU | S_IRWXG | S_IRWXO);
}
