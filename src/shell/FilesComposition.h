#pragma once

class FilesEngine;
class FilesWindows;

// The file manager's engine and window registry, one each per program, built at the first use
// with the facilities installed then (main installs the dialogs first), over the program's
// settings, pasteboard and notification center. Apart from the module
// services: the file manager's self-tests and launch flags run without those.
namespace FilesComposition {

// Name conflicts of its jobs are asked through the installed dialogs.
FilesEngine &engine();
FilesWindows &windows();

} // namespace FilesComposition
