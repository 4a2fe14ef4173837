#pragma once

// The major version of the operating system the program believes it runs on. This machine is
// not the target system, so it reports the version the pages are written for (15); tests set it.
namespace SystemVersion {

int major();
void setMajor(int version);
void reset();

} // namespace SystemVersion
