#pragma once

// The simulated input-source system's built-in Mac layouts get their key-layout data from the
// suite's own tables: U.S. from the Windows U.S. table, Turkish (PC) from Windows Turkish Q, which
// that layout follows.
namespace WinKeysSimulation {

void seedMacLayouts();

} // namespace WinKeysSimulation
