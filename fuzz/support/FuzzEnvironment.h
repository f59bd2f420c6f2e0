#pragma once

// A throw-away home for a fuzz process: HOME, XDG_CONFIG_HOME and XDG_DOCUMENTS_DIR
// point into a fresh temporary folder (removed at exit), the update check is off and
// no display is used, so a run touches neither the user's files nor the network.
#include <filesystem>

namespace vantor::fuzz
{
// Sets the environment up on the first call; returns the temporary home.
const std::filesystem::path& isolatedHome();
} // namespace vantor::fuzz
