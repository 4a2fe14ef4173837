#pragma once

// Launch hook of "--files-keytest".
namespace FilesKeyTest {

void runIfRequested();

} // namespace FilesKeyTest
