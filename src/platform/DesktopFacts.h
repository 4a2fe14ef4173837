#pragma once

#include <QString>
#include <optional>

// What engines ask of the desktop that needs no picture and no window: whether this program may
// read the screen, and which running application comes from a bundle. Qt Core only, so the
// executable's prints can answer it without the window libraries; the desktop answers it in the
// windowed program.
class DesktopFacts
{
public:
    virtual ~DesktopFacts() = default;

    virtual bool preflightScreenCaptureAccess() const = 0;
    // Whether reading the screen is a permission the user grants at all. Any X11 client may read
    // it: there is nothing to grant there.
    virtual bool screenCapturePermissionExists() const { return false; }
    // The pid of a running application whose bundle (or desktop entry) is at this path.
    virtual std::optional<qint32> runningApplicationAt(const QString &bundlePath) const = 0;
};
