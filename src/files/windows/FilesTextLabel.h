#pragma once

#include <QString>

class QLabel;

// A label of the file manager's panels: the system font at a pixel size, semibold or regular,
// in the text colour or the secondary one.
QLabel *filesTextLabel(const QString &text, int pixels, bool semibold, bool secondary);
