#pragma once

#include "platform/LaunchFlag.h"

#include <vector>

// Every launch flag of the program, grouped by the module it belongs to, in the order usage
// lists them. A flag read anywhere is a row here; the command line is checked against it.
namespace LaunchFlagTable {

const std::vector<LaunchFlagGroup> &groups();

} // namespace LaunchFlagTable
