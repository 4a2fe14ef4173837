#pragma once

#include "doctor/DoctorCheck.h"

#include <QDateTime>

namespace DoctorFormat {

// The report: heading, machine and date line, bold summary, the table, and the fixes of the
// checks that need action.
QString markdown(const QList<DoctorCheck> &checks, const QString &machine, const QDateTime &date);

} // namespace DoctorFormat
