#pragma once

class Preset;
class PresetDirectory;

// Strict orders for sorting the manager's lists: true when a comes before b.
// Directories: by kind, then the maker's packs first, then by name in code-point order.
bool compareDirectories(const PresetDirectory* a, const PresetDirectory* b);
// Presets: the "DEFAULT" entry first, then by name in code-point order; presets of one
// name in the order of their directories (the user's own first), then by file.
bool comparePresets(const Preset* a, const Preset* b);
