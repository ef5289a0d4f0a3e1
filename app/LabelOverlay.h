// The --labels developer overlay: each visible sprite's picture name drawn over it.
#pragma once
#include <string>

namespace quiltera {

// Installs the overlay on the director (every rendered frame, window and screenshots alike).
// Returns false, with a log line, when the font cannot be opened; the game then runs without it.
bool showLabels(const std::string& fontFile);

}  // namespace quiltera
