// The words of a line typed to a simulator (a TNC command, a front-panel
// action), upper-cased so that they are read in any case, split at blanks,
// tabs and carriage returns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sim {

std::vector<std::string> command_words(std::string_view line);

}  // namespace sim
