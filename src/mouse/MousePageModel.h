#pragma once

#include "mouse/MouseSettings.h"
#include "platform/PointerDevices.h"

#include <QList>
#include <QString>

// The texts and visibility rules of the mouse page and its device cards, as pure functions.
namespace MousePageModel {

struct Tile
{
    QString value;
    QString detail;
    friend bool operator==(const Tile &, const Tile &) = default;
};

// "Olay dönüşümü": whether the tap runs, else why not.
Tile transformTile(bool tapActive, bool trusted);
// "Bağlı cihaz": the count, and mice and trackpads counted apart.
Tile deviceTile(const QList<PointingDeviceInfo> &devices);
// "Ayırt etme": by device or by kind.
Tile attributionTile(bool perDevice);
// The line of the empty device list: the pointing devices the system lists, which get no card
// (their events cannot be rewritten here), or that there are none.
QString noDeviceText(const QList<PointerDevices::Device> &connected);
// The calm line on what stays simulated: everything, or, where the session's pointing devices are
// real, the rewriting of other programs' scroll and button events.
QString simulationText(bool realPointers);
// The optional Input Monitoring card only matters once Accessibility is there.
bool showsInputMonitoringCard(bool trusted, bool inputMonitoring);

// Which rows a card shows for the device's kind and its settings in force.
struct CardRows
{
    bool linesPerNotch = false;
    bool smoothScroll = false;
    bool scrollSpeed = false;
    bool pointerSpeed = false;
    bool acceleration = false;
    bool buttons = false;
    friend bool operator==(const CardRows &, const CardRows &) = default;
};
CardRows cardRows(PointingKind kind, const MouseDeviceSettings &settings);

// Manufacturer (when known), kind and transport, joined by " · ".
QString deviceSubtitle(const PointingDeviceInfo &device);
// The vertical switch's row. On the session's own pointers it turns the driver's natural scrolling
// off, which leaves Linux's own direction, Windows' too; on the simulated session it reverses the
// direction.
QString reverseVerticalTitle(bool realPointers);
QString reverseVerticalDetail(PointingKind kind, bool realPointers = false);
// A card's identity: the model's key plus its location, so identical mice get a card each.
QString cardIdentity(const PointingDeviceInfo &device);
// A section heading in capitals, whatever the locale.
QString sectionTitle(const QString &title);

// "1,0×": one decimal, decimal comma.
QString scrollSpeedLabel(double speed);
// 0…1 as 0…100, halves away from zero.
QString pointerSpeedLabel(double speed);

// The choices of "Çentik başına satır": 0 is "Sistem".
const QList<qint64> &lineChoices();
QString lineChoiceTitle(qint64 lines);

} // namespace MousePageModel
