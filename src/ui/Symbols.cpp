#include "ui/Symbols.h"

#include "platform/IconTheme.h"

#include "ui/KitPaint.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>
#include <cmath>
#include <mutex>

namespace {

// Symbol name -> theme icon (without "-symbolic"); an empty value means drawn here.
const QHash<QString, QString> &symbolsTable()
{
    static const QHash<QString, QString> table{
        // module symbols
        {QStringLiteral("chart.bar.xaxis"), QString()},
        {QStringLiteral("folder"), QStringLiteral("folder")},
        // The theme's desktop is its plain folder, the file manager's mark.
        {QStringLiteral("dock.rectangle"), QString()},
        {QStringLiteral("rectangle.stack"), QStringLiteral("focus-windows")},
        {QStringLiteral("rectangle.split.2x1"), QStringLiteral("view-dual")},
        {QStringLiteral("computermouse"), QStringLiteral("input-mouse")},
        {QStringLiteral("computermouse.fill"), QStringLiteral("input-mouse")},
        {QStringLiteral("rectangle.and.hand.point.up.left.fill"), QStringLiteral("input-touchpad")},
        {QStringLiteral("speaker.wave.2"), QStringLiteral("audio-volume-high")},
        {QStringLiteral("keyboard"), QStringLiteral("input-keyboard")},
        {QStringLiteral("xmark"), QString()},
        {QStringLiteral("contextualmenu.and.cursorarrow"), QStringLiteral("open-menu")},
        {QStringLiteral("square.grid.3x3.square"), QStringLiteral("view-app-grid")},
        {QStringLiteral("hand.raised"), QStringLiteral("preferences-system-privacy")},
        {QStringLiteral("stethoscope"), QStringLiteral("applications-science")},
        {QStringLiteral("dollarsign.square"), QString()},
        // page kit and main window
        {QStringLiteral("square.grid.2x2.fill"), QStringLiteral("view-grid")},
        {QStringLiteral("clock"), QStringLiteral("document-open-recent")},
        {QStringLiteral("checkmark"), QString()},
        {QStringLiteral("checkmark.circle.fill"), QString()},
        {QStringLiteral("circle.fill"), QString()},
        {QStringLiteral("shippingbox"), QStringLiteral("package-x-generic")},
        {QStringLiteral("hand.raised.fill"), QStringLiteral("preferences-system-privacy")},
        {QStringLiteral("lock.shield.fill"), QStringLiteral("security-high")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("dialog-warning")},
        {QStringLiteral("arrow.uturn.backward.circle.fill"), QStringLiteral("edit-undo")},
        {QStringLiteral("cpu"), QStringLiteral("computer")},
        {QStringLiteral("memorychip"), QStringLiteral("drive-harddisk-solidstate")},
        {QStringLiteral("gearshape"), QStringLiteral("emblem-system")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("edit-find")},
        {QStringLiteral("arrow.clockwise"), QStringLiteral("view-refresh")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("edit-copy")},
        {QStringLiteral("plus"), QStringLiteral("list-add")},
        // the context-menu page
        {QStringLiteral("plus.square.on.square"), QStringLiteral("tab-new")},
        {QStringLiteral("chevron.left.forwardslash.chevron.right"), QStringLiteral("text-x-generic")},
        {QStringLiteral("scissors"), QStringLiteral("edit-cut")},
        {QStringLiteral("eye"), QStringLiteral("view-reveal")},
        {QStringLiteral("line.3.horizontal"), QStringLiteral("list-drag-handle")},
        {QStringLiteral("puzzlepiece.extension.fill"), QStringLiteral("application-x-addon")},
        {QStringLiteral("checkmark.seal.fill"), QStringLiteral("emblem-ok")},
        {QStringLiteral("doc.badge.plus"), QStringLiteral("document-new")},
        {QStringLiteral("minus.circle"), QStringLiteral("list-remove")},
        {QStringLiteral("minus"), QStringLiteral("list-remove")},
        {QStringLiteral("trash"), QStringLiteral("user-trash")},
        {QStringLiteral("info.circle"), QString()}, // the theme's information icon is a bulb
        {QStringLiteral("power"), QStringLiteral("system-shutdown")},
        {QStringLiteral("terminal"), QStringLiteral("utilities-terminal")},
        {QStringLiteral("lock.fill"), QStringLiteral("changes-prevent")},
        {QStringLiteral("camera"), QStringLiteral("camera-web")},
        {QStringLiteral("mic"), QStringLiteral("audio-input-microphone")},
        {QStringLiteral("person.crop.circle"), QStringLiteral("avatar-default")},
        {QStringLiteral("calendar"), QStringLiteral("x-office-calendar")},
        {QStringLiteral("photo"), QStringLiteral("image-x-generic")},
        {QStringLiteral("location"), QStringLiteral("find-location")},
        {QStringLiteral("display"), QStringLiteral("video-display")},
        {QStringLiteral("externaldrive"), QStringLiteral("drive-harddisk")},
        {QStringLiteral("list.bullet"), QStringLiteral("view-list")},
        {QStringLiteral("square.and.arrow.up"), QStringLiteral("send-to")},
        {QStringLiteral("star.fill"), QStringLiteral("starred")},
        {QStringLiteral("chevron.left"), QStringLiteral("go-previous")},
        {QStringLiteral("chevron.right"), QStringLiteral("go-next")},
        {QStringLiteral("arrow.up"), QStringLiteral("go-up")},
        // window snapping
        {QStringLiteral("arrow.left"), QStringLiteral("go-previous")},
        {QStringLiteral("arrow.right"), QStringLiteral("go-next")},
        {QStringLiteral("arrow.uturn.backward"), QStringLiteral("edit-undo")},
        {QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("view-refresh")},
        // environment variables
        {QStringLiteral("arrow.down"), QStringLiteral("go-down")},
        {QStringLiteral("eye.slash"), QStringLiteral("view-conceal")},
        {QStringLiteral("folder.fill"), QStringLiteral("folder")},
        {QStringLiteral("lock"), QStringLiteral("system-lock-screen")},
        {QStringLiteral("list.bullet.indent"), QStringLiteral("format-indent-more")},
        {QStringLiteral("square.and.arrow.up.on.square"), QStringLiteral("document-send")},
        {QStringLiteral("exclamationmark.circle"), QStringLiteral("dialog-warning")},
        // privacy permissions
        {QStringLiteral("exclamationmark.lock.fill"), QStringLiteral("security-low")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("dialog-warning")},
        {QStringLiteral("questionmark.circle"), QStringLiteral("dialog-question")},
        {QStringLiteral("app.dashed"), QStringLiteral("application-x-executable")},
        {QStringLiteral("ellipsis"), QStringLiteral("view-more-horizontal")},
        {QStringLiteral("arrow.counterclockwise"), QStringLiteral("document-revert")},
        {QStringLiteral("arrow.up.forward.app"), QStringLiteral("send-to")},
        {QStringLiteral("arrow.up.forward"), QStringLiteral("go-next")},
        // A screen: the theme's record button alone is a bare dot.
        {QStringLiteral("rectangle.dashed.badge.record"), QStringLiteral("video-display")},
        {QStringLiteral("accessibility"), QStringLiteral("preferences-desktop-accessibility")},
        {QStringLiteral("cursorarrow.click.2"), QStringLiteral("input-mouse")},
        {QStringLiteral("gearshape.2"), QStringLiteral("applications-system")},
        {QStringLiteral("checklist"), QStringLiteral("view-list-bullet")},
        {QStringLiteral("photo.badge.plus"), QStringLiteral("image-x-generic")},
        {QStringLiteral("menubar.dock.rectangle"), QStringLiteral("user-desktop")},
        {QStringLiteral("doc"), QStringLiteral("x-office-document")},
        {QStringLiteral("arrow.down.circle"), QStringLiteral("folder-download")},
        {QStringLiteral("network"), QStringLiteral("network-workgroup")},
        {QStringLiteral("externaldrive.badge.plus"), QStringLiteral("media-removable")},
        {QStringLiteral("icloud"), QStringLiteral("weather-overcast")},
        {QStringLiteral("app.badge"), QStringLiteral("system-software-install")},
        {QStringLiteral("square.stack.3d.up"), QStringLiteral("application-x-addon")},
        {QStringLiteral("hammer"), QStringLiteral("applications-engineering")},
        {QStringLiteral("music.note"), QStringLiteral("audio-x-generic")},
        {QStringLiteral("waveform"), QStringLiteral("audio-input-microphone")},
        {QStringLiteral("dot.radiowaves.left.and.right"), QStringLiteral("bluetooth")},
        {QStringLiteral("house"), QStringLiteral("user-home")},
        {QStringLiteral("moon"), QStringLiteral("weather-clear-night")},
        {QStringLiteral("lock.doc"), QStringLiteral("security-medium")},
        {QStringLiteral("shield.lefthalf.filled"), QStringLiteral("security-high")},
        // system checks
        {QStringLiteral("doc.text"), QStringLiteral("text-x-generic")},
        {QStringLiteral("key"), QStringLiteral("dialog-password")},
        {QStringLiteral("signature"), QStringLiteral("document-edit")},
        {QStringLiteral("internaldrive"), QStringLiteral("drive-harddisk")},
        {QStringLiteral("checkmark.shield"), QStringLiteral("security-high")},
        {QStringLiteral("mug"), QString()},
        {QStringLiteral("point.topleft.down.to.point.bottomright.curvepath"), QString()},
        {QStringLiteral("arrow.triangle.branch"), QString()},
        {QStringLiteral("textformat"), QString()},
        {QStringLiteral("exclamationmark"), QString()},
        {QStringLiteral("lightbulb"), QString()},
        // installed programs
        {QStringLiteral("bag.fill"), QStringLiteral("system-software-install")},
        {QStringLiteral("sparkle.magnifyingglass"), QStringLiteral("system-search")},
        {QStringLiteral("checkmark.seal"), QStringLiteral("emblem-ok")},
        {QStringLiteral("chevron.down"), QStringLiteral("go-down")},
        {QStringLiteral("mug.fill"), QString()},
        {QStringLiteral("applelogo"), QString()},
        {QStringLiteral("arrow.down.circle.fill"), QString()},
        {QStringLiteral("arrow.right.circle"), QString()},
        // SDK versions
        {QStringLiteral("largecircle.fill.circle"), QStringLiteral("radio-checked")},
        {QStringLiteral("circle"), QStringLiteral("radio")},
        {QStringLiteral("switch.2"), QString()},
        {QStringLiteral("cup.and.saucer.fill"), QString()},
        {QStringLiteral("hexagon.fill"), QString()},
        {QStringLiteral("hare.fill"), QString()},
        {QStringLiteral("diamond.fill"), QString()},
        {QStringLiteral("square.stack.3d.up.fill"), QString()},
        // startup items
        {QStringLiteral("person.crop.circle.badge.clock"), QStringLiteral("preferences-system-time")},
        {QStringLiteral("questionmark.folder"), QStringLiteral("dialog-question")},
        {QStringLiteral("doc.text.magnifyingglass"), QStringLiteral("system-search")},
        {QStringLiteral("ellipsis.circle"), QStringLiteral("view-more")},
        // file-manager windows
        {QStringLiteral("sidebar.left"), QStringLiteral("sidebar-show")},
        {QStringLiteral("sidebar.right"), QStringLiteral("sidebar-show-right")},
        {QStringLiteral("square.grid.2x2"), QStringLiteral("view-grid")},
        {QStringLiteral("pin"), QStringLiteral("view-pin")},
        {QStringLiteral("film"), QString()}, // the theme's camera is cut at its left edge
        {QStringLiteral("macwindow"), QString()}, // the theme's is a hollow square
        {QStringLiteral("macwindow.badge.plus"), QStringLiteral("window-new")},
        {QStringLiteral("doc.on.clipboard"), QStringLiteral("edit-paste")},
        {QStringLiteral("arrow.right.doc.on.clipboard"), QStringLiteral("edit-paste")},
        {QStringLiteral("pencil"), QStringLiteral("document-edit")},
        {QStringLiteral("link"), QStringLiteral("insert-link")},
        {QStringLiteral("arrowshape.turn.up.right"), QStringLiteral("mail-forward")},
        {QStringLiteral("arrow.up.arrow.down"), QStringLiteral("view-sort-ascending")},
        {QStringLiteral("doc.richtext"), QStringLiteral("x-office-document")},
        {QStringLiteral("doc.richtext.fill"), QStringLiteral("x-office-document")},
        {QStringLiteral("doc.text.fill"), QStringLiteral("text-x-generic")},
        {QStringLiteral("chart.bar.doc.horizontal"), QStringLiteral("x-office-spreadsheet")},
        {QStringLiteral("play.rectangle"), QStringLiteral("video-x-generic")},
        {QStringLiteral("text.alignleft"), QStringLiteral("format-justify-left")},
        {QStringLiteral("eject.fill"), QStringLiteral("media-eject")},
        {QStringLiteral("externaldrive.fill"), QStringLiteral("drive-harddisk")},
        {QStringLiteral("folder.badge.plus"), QStringLiteral("folder-new")},
        {QStringLiteral("square.on.square"), QStringLiteral("edit-copy")},
        {QStringLiteral("wifi.exclamationmark"), QStringLiteral("network-wireless-offline")},
        // window switcher and quit-on-close
        {QStringLiteral("arrow.down.right.and.arrow.up.left"), QStringLiteral("view-restore")},
        {QStringLiteral("rectangle.on.rectangle"), QStringLiteral("window-restore")},
        {QStringLiteral("leaf"), QStringLiteral("emoji-nature")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("object-select")},
    };
    return table;
}

std::mutex g_symbolsMutex;
QString g_symbolsRoot;

QString symbolsFindFile(const QString &root, const QString &name, int pixels)
{
    return IconTheme::findFile(root, name + QStringLiteral("-symbolic.symbolic.png"), pixels);
}

// The SDK languages' marks and the default-version switch; false for any other symbol.
bool symbolsDrawSdk(QPainter &p, const QString &symbol, const QRectF &r, const QColor &color)
{
    const qreal w = r.width();
    auto pt = [&](qreal x, qreal y) { return QPointF(r.left() + x * w, r.top() + y * r.height()); };
    auto box = [&](qreal x0, qreal y0, qreal x1, qreal y1) { return QRectF(pt(x0, y0), pt(x1, y1)); };
    QPainterPath path;
    if (symbol == QLatin1String("hexagon.fill")) {
        path.moveTo(pt(0.5, 0.06));
        path.lineTo(pt(0.88, 0.28));
        path.lineTo(pt(0.88, 0.72));
        path.lineTo(pt(0.5, 0.94));
        path.lineTo(pt(0.12, 0.72));
        path.lineTo(pt(0.12, 0.28));
        path.closeSubpath();
    } else if (symbol == QLatin1String("diamond.fill")) {
        path.moveTo(pt(0.5, 0.06));
        path.lineTo(pt(0.9, 0.5));
        path.lineTo(pt(0.5, 0.94));
        path.lineTo(pt(0.1, 0.5));
        path.closeSubpath();
    } else if (symbol == QLatin1String("cup.and.saucer.fill")) {
        path.addRoundedRect(box(0.16, 0.26, 0.68, 0.74), w * 0.1, w * 0.1);
        QPainterPath handle;
        handle.addEllipse(box(0.56, 0.34, 0.88, 0.62));
        QPainterPath hole;
        hole.addEllipse(box(0.64, 0.41, 0.80, 0.55));
        path = path.united(handle.subtracted(hole));
        path.addRoundedRect(box(0.06, 0.80, 0.84, 0.90), w * 0.05, w * 0.05);
    } else if (symbol == QLatin1String("hare.fill")) {
        path.addEllipse(box(0.10, 0.48, 0.72, 0.88));
        path.addEllipse(box(0.56, 0.40, 0.90, 0.70));
        QPainterPath ear;
        ear.addEllipse(QRectF(-w * 0.07, -w * 0.22, w * 0.14, w * 0.44));
        for (const auto &[x, angle] : {std::pair{0.66, 18.0}, std::pair{0.76, 32.0}}) {
            QTransform t;
            t.translate(pt(x, 0.26).x(), pt(x, 0.26).y());
            t.rotate(angle);
            path.addPath(t.map(ear));
        }
        path.addEllipse(box(0.04, 0.54, 0.18, 0.68));
        path.setFillRule(Qt::WindingFill);
    } else if (symbol == QLatin1String("square.stack.3d.up.fill")) {
        auto layer = [&](qreal y) {
            QPainterPath l(pt(0.5, y));
            l.lineTo(pt(0.92, y + 0.18));
            l.lineTo(pt(0.5, y + 0.36));
            l.lineTo(pt(0.08, y + 0.18));
            l.closeSubpath();
            return l;
        };
        // Each lower layer shows as a band under the one above.
        path = layer(0.46).subtracted(layer(0.30)).subtracted(layer(0.30).translated(0, w * 0.04));
        path = path.united(layer(0.30).subtracted(layer(0.14).translated(0, w * 0.04)));
        path = path.united(layer(0.14));
    } else if (symbol == QLatin1String("switch.2")) {
        p.setRenderHint(QPainter::Antialiasing);
        const qreal stroke = std::max<qreal>(1.0, w * 0.09);
        p.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(pt(0.08, 0.3), pt(0.92, 0.3));
        p.drawLine(pt(0.08, 0.7), pt(0.92, 0.7));
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawEllipse(pt(0.32, 0.3), w * 0.15, w * 0.15);
        p.drawEllipse(pt(0.68, 0.7), w * 0.15, w * 0.15);
        return true;
    } else {
        return false;
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path, color);
    return true;
}

// The system checks' symbols the theme lacks; false for any other name.
bool symbolsDrawDoctor(QPainter &p, const QString &symbol, const QRectF &r, const QColor &color)
{
    const qreal w = r.width();
    auto pt = [&](qreal x, qreal y) { return QPointF(r.left() + x * w, r.top() + y * r.height()); };
    const QPen line(color, std::max<qreal>(1.0, w * 0.09), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setBrush(Qt::NoBrush);
    p.setPen(line);
    if (symbol == QLatin1String("info.circle")) {
        p.drawEllipse(r.adjusted(w * 0.08, w * 0.08, -w * 0.08, -w * 0.08));
        p.setPen(QPen(color, w * 0.11, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(pt(0.5, 0.46), pt(0.5, 0.72));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(pt(0.5, 0.31), w * 0.065, w * 0.065);
    } else if (symbol == QLatin1String("exclamationmark")) {
        p.setPen(QPen(color, w * 0.16, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(pt(0.5, 0.18), pt(0.5, 0.58));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(pt(0.5, 0.82), w * 0.09, w * 0.09);
    } else if (symbol == QLatin1String("mug")) {
        QPainterPath cup(pt(0.14, 0.30));
        cup.lineTo(pt(0.66, 0.30));
        cup.lineTo(pt(0.62, 0.80));
        cup.quadTo(pt(0.62, 0.86), pt(0.56, 0.86));
        cup.lineTo(pt(0.24, 0.86));
        cup.quadTo(pt(0.18, 0.86), pt(0.18, 0.80));
        cup.closeSubpath();
        p.drawPath(cup);
        p.drawArc(QRectF(pt(0.56, 0.40), QSizeF(w * 0.30, r.height() * 0.28)), 90 * 16, -180 * 16);
        p.drawLine(pt(0.32, 0.12), pt(0.32, 0.20));
        p.drawLine(pt(0.48, 0.12), pt(0.48, 0.20));
    } else if (symbol == QLatin1String("point.topleft.down.to.point.bottomright.curvepath")) {
        p.setBrush(color);
        p.drawEllipse(pt(0.20, 0.20), w * 0.08, w * 0.08);
        p.drawEllipse(pt(0.80, 0.80), w * 0.08, w * 0.08);
        p.setBrush(Qt::NoBrush);
        QPainterPath curve(pt(0.20, 0.32));
        curve.cubicTo(pt(0.20, 0.75), pt(0.80, 0.25), pt(0.80, 0.68));
        p.drawPath(curve);
    } else if (symbol == QLatin1String("arrow.triangle.branch")) {
        p.drawLine(pt(0.34, 0.88), pt(0.34, 0.20));
        QPainterPath branch(pt(0.34, 0.62));
        branch.cubicTo(pt(0.34, 0.42), pt(0.70, 0.46), pt(0.70, 0.20));
        p.drawPath(branch);
        for (const qreal x : {0.34, 0.70}) {
            QPainterPath head(pt(x - 0.12, 0.30));
            head.lineTo(pt(x, 0.14));
            head.lineTo(pt(x + 0.12, 0.30));
            p.drawPath(head);
        }
    } else if (symbol == QLatin1String("textformat")) {
        QFont f = KitPaint::font(w * 0.62, QFont::DemiBold);
        f.setPixelSize(std::max(1, int(w * 0.62)));
        p.setFont(f);
        p.setPen(color);
        p.drawText(r, Qt::AlignCenter, QStringLiteral("Aa"));
    } else if (symbol == QLatin1String("lightbulb")) {
        p.drawEllipse(QRectF(pt(0.24, 0.08), QSizeF(w * 0.52, r.height() * 0.52)));
        p.drawLine(pt(0.38, 0.58), pt(0.40, 0.72));
        p.drawLine(pt(0.62, 0.58), pt(0.60, 0.72));
        p.drawLine(pt(0.38, 0.76), pt(0.62, 0.76));
        p.drawLine(pt(0.42, 0.90), pt(0.58, 0.90));
    } else {
        return false;
    }
    return true;
}

// The file manager's symbols the theme draws poorly; false for any other name.
bool symbolsDrawFiles(QPainter &p, const QString &symbol, const QRectF &r, const QColor &color)
{
    const qreal w = r.width();
    const qreal h = r.height();
    auto pt = [&](qreal x, qreal y) { return QPointF(r.left() + x * w, r.top() + y * h); };
    QPainterPath path;
    if (symbol == QLatin1String("film")) {
        // A strip with its frame and the holes down both sides, inside the square on every side.
        path.addRoundedRect(QRectF(pt(0.12, 0.08), pt(0.88, 0.92)), w * 0.1, w * 0.1);
        QPainterPath cut;
        cut.addRect(QRectF(pt(0.36, 0.18), pt(0.64, 0.82)));
        for (const qreal y : {0.18, 0.44, 0.70})
            for (const qreal x : {0.19, 0.71})
                cut.addRect(QRectF(pt(x, y), pt(x + 0.10, y + 0.12)));
        path = path.subtracted(cut);
    } else if (symbol == QLatin1String("macwindow")) {
        // A window: a solid title bar over an outlined body.
        const QRectF frame(pt(0.06, 0.12), pt(0.94, 0.88));
        path.addRoundedRect(frame, w * 0.12, w * 0.12);
        const qreal stroke = std::max<qreal>(1.0, w * 0.09);
        QPainterPath body;
        body.addRect(QRectF(QPointF(frame.left() + stroke, pt(0, 0.40).y()),
                            QPointF(frame.right() - stroke, frame.bottom() - stroke)));
        path = path.subtracted(body);
    } else {
        return false;
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path, color);
    return true;
}

// Draws `symbol`; false when it is none of the drawn ones and a placeholder was drawn instead.
bool symbolsDraw(QPainter &p, const QString &symbol, const QRectF &r, const QColor &color)
{
    if (symbolsDrawSdk(p, symbol, r, color) || symbolsDrawFiles(p, symbol, r, color))
        return true;
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = r.width();
    QPen pen(color, std::max<qreal>(1.0, w * 0.11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    auto pt = [&](qreal x, qreal y) { return QPointF(r.left() + x * w, r.top() + y * r.height()); };
    if (symbol == QLatin1String("circle.fill")) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(r.adjusted(w * 0.2, w * 0.2, -w * 0.2, -w * 0.2));
    } else if (symbol == QLatin1String("checkmark")) {
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        QPainterPath path(pt(0.18, 0.52));
        path.lineTo(pt(0.40, 0.74));
        path.lineTo(pt(0.82, 0.28));
        p.drawPath(path);
    } else if (symbol == QLatin1String("checkmark.circle.fill")) {
        QPainterPath circle;
        circle.addEllipse(r.adjusted(w * 0.06, w * 0.06, -w * 0.06, -w * 0.06));
        QPainterPath check(pt(0.28, 0.52));
        check.lineTo(pt(0.44, 0.68));
        check.lineTo(pt(0.73, 0.35));
        QPainterPathStroker stroker;
        stroker.setWidth(w * 0.12);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        p.fillPath(circle.subtracted(stroker.createStroke(check)), color);
    } else if (symbol == QLatin1String("xmark")) {
        p.setPen(QPen(color, w * 0.14, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(pt(0.25, 0.25), pt(0.75, 0.75));
        p.drawLine(pt(0.75, 0.25), pt(0.25, 0.75));
    } else if (symbol == QLatin1String("chart.bar.xaxis")) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        const qreal bw = w * 0.16;
        p.drawRoundedRect(QRectF(pt(0.16, 0.50), QSizeF(bw, r.height() * 0.30)), bw * 0.3, bw * 0.3);
        p.drawRoundedRect(QRectF(pt(0.42, 0.22), QSizeF(bw, r.height() * 0.58)), bw * 0.3, bw * 0.3);
        p.drawRoundedRect(QRectF(pt(0.68, 0.38), QSizeF(bw, r.height() * 0.42)), bw * 0.3, bw * 0.3);
        p.setPen(QPen(color, w * 0.08, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(pt(0.10, 0.88), pt(0.90, 0.88));
    } else if (symbol == QLatin1String("dock.rectangle")) {
        // A screen with a bar of small windows along its bottom edge.
        p.setPen(QPen(color, std::max<qreal>(1.0, w * 0.08)));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(pt(0.08, 0.16), pt(0.92, 0.84)), w * 0.10, w * 0.10);
        QPainterPath bar;
        bar.addRoundedRect(QRectF(pt(0.08, 0.62), pt(0.92, 0.84)), w * 0.06, w * 0.06);
        QPainterPath windows;
        for (const qreal x : {0.22, 0.43, 0.64})
            windows.addRect(QRectF(pt(x, 0.68), QSizeF(w * 0.14, r.height() * 0.10)));
        p.fillPath(bar.subtracted(windows), color);
    } else if (symbol == QLatin1String("dollarsign.square")) {
        p.setPen(QPen(color, w * 0.08));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(w * 0.1, w * 0.1, -w * 0.1, -w * 0.1), w * 0.18, w * 0.18);
        QFont f = KitPaint::font(w * 0.58, QFont::Bold);
        f.setPixelSize(std::max(1, int(w * 0.58)));
        p.setFont(f);
        p.setPen(color);
        p.drawText(r, Qt::AlignCenter, QStringLiteral("$"));
    } else if (symbol == QLatin1String("mug.fill")) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(pt(0.14, 0.26), pt(0.70, 0.86)), w * 0.08, w * 0.08);
        p.setPen(QPen(color, w * 0.10));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(pt(0.62, 0.38), pt(0.86, 0.66)), w * 0.10, w * 0.10);
    } else if (symbol == QLatin1String("applelogo")) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        QPainterPath body;
        body.addEllipse(QRectF(pt(0.16, 0.30), pt(0.56, 0.90)));
        body.addEllipse(QRectF(pt(0.44, 0.30), pt(0.84, 0.90)));
        QPainterPath bite;
        bite.addEllipse(QRectF(pt(0.70, 0.42), pt(0.94, 0.66)));
        p.drawPath(body.simplified().subtracted(bite));
        QPainterPath leaf(pt(0.50, 0.26));
        leaf.quadTo(pt(0.50, 0.08), pt(0.68, 0.06));
        leaf.quadTo(pt(0.68, 0.24), pt(0.50, 0.26));
        p.drawPath(leaf);
    } else if (symbol == QLatin1String("arrow.down.circle.fill") ||
               symbol == QLatin1String("arrow.right.circle")) {
        const bool down = symbol.startsWith(QLatin1String("arrow.down"));
        QPainterPath circle;
        circle.addEllipse(r.adjusted(w * 0.06, w * 0.06, -w * 0.06, -w * 0.06));
        QPainterPath arrow = down ? QPainterPath(pt(0.5, 0.26)) : QPainterPath(pt(0.26, 0.5));
        arrow.lineTo(down ? pt(0.5, 0.72) : pt(0.72, 0.5));
        arrow.moveTo(down ? pt(0.31, 0.54) : pt(0.54, 0.31));
        arrow.lineTo(down ? pt(0.5, 0.73) : pt(0.73, 0.5));
        arrow.lineTo(down ? pt(0.69, 0.54) : pt(0.54, 0.69));
        QPainterPathStroker stroker;
        stroker.setWidth(w * 0.11);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        if (down) {
            p.fillPath(circle.subtracted(stroker.createStroke(arrow)), color);
        } else {
            p.setPen(QPen(color, w * 0.09));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(r.adjusted(w * 0.1, w * 0.1, -w * 0.1, -w * 0.1));
            p.fillPath(stroker.createStroke(arrow), color);
        }
    } else if (symbolsDrawDoctor(p, symbol, r, color)) {
    } else {
        // A symbol nobody mapped: a quiet rounded square keeps the layout intact.
        p.setPen(QPen(color, std::max<qreal>(1.0, w * 0.09)));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(w * 0.18, w * 0.18, -w * 0.18, -w * 0.18), w * 0.14, w * 0.14);
        return false;
    }
    return true;
}

} // namespace

QString Symbols::themeRoot()
{
    std::lock_guard lock(g_symbolsMutex);
    if (g_symbolsRoot.isEmpty()) {
        const QString found = IconTheme::root();
        g_symbolsRoot = found.isEmpty() ? QStringLiteral("/usr/share/icons/Adwaita") : found;
    }
    return g_symbolsRoot;
}

void Symbols::setThemeRoot(const QString &path)
{
    std::lock_guard lock(g_symbolsMutex);
    g_symbolsRoot = path;
}

QString Symbols::themeName(const QString &symbol)
{
    const QString base = symbolsTable().value(symbol);
    return base.isEmpty() ? QString() : base + QStringLiteral("-symbolic");
}

bool Symbols::hasPicture(const QString &symbol)
{
    if (!themeFile(symbol, 16).isEmpty())
        return true;
    QImage scratch(16, 16, QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    QPainter p(&scratch);
    return symbolsDraw(p, symbol, QRectF(0, 0, 16, 16), Qt::black);
}

QStringList Symbols::knownSymbols()
{
    QStringList names = symbolsTable().keys();
    names.sort();
    return names;
}

QString Symbols::themeFile(const QString &symbol, int pixels)
{
    const QString base = symbolsTable().value(symbol);
    if (base.isEmpty())
        return {};
    return symbolsFindFile(themeRoot(), base, pixels);
}

QPixmap Symbols::pixmap(const QString &symbol, const QColor &color, qreal points, qreal devicePixelRatio)
{
    const int px = std::max(1, int(std::ceil(points * devicePixelRatio)));
    static QHash<QString, QImage> cache; // main thread only, as every view
    const QString key = themeRoot() + QLatin1Char('#') + symbol + QLatin1Char('@') + QString::number(px);
    QImage mask = cache.value(key);
    if (mask.isNull()) {
        const QString file = themeFile(symbol, px);
        QImage loaded = file.isEmpty() ? QImage() : IconTheme::readPicture(file, px);
        mask = QImage(px, px, QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        QPainter p(&mask);
        if (!loaded.isNull()) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(0, 0, px, px), loaded);
        } else {
            symbolsDraw(p, symbol, QRectF(0, 0, px, px), Qt::black);
        }
        p.end();
        cache.insert(key, mask);
    }
    QImage tinted = mask.copy();
    {
        QPainter p(&tinted);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(tinted.rect(), color);
    }
    QPixmap out = QPixmap::fromImage(tinted);
    out.setDevicePixelRatio(devicePixelRatio);
    return out;
}

QIcon Symbols::icon(const QString &symbol, const QColor &color, qreal points, const QColor &selected)
{
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        icon.addPixmap(pixmap(symbol, color, points, ratio));
        if (selected.isValid())
            icon.addPixmap(pixmap(symbol, selected, points, ratio), QIcon::Selected);
    }
    return icon;
}
