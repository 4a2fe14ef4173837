#pragma once

#include <QString>
#include <cstdint>

// A memory amount as the task manager shows it: binary units, labelled MB below 1000 of them and
// GB from there on, with a point as the decimal mark whatever the locale.
QString formatMemoryBytes(std::uint64_t bytes);
