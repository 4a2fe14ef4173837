#include "switcher/AltTabMock.h"

#include "platform/IconTheme.h"

#include <QPainter>
#include <QPen>

#include <limits>

namespace {

QColor mockWhite(double level, double alpha = 1.0)
{
    QColor c;
    c.setRgbF(float(level), float(level), float(level), float(alpha));
    return c;
}

QColor mockRgb(double r, double g, double b, double alpha = 1.0)
{
    QColor c;
    c.setRgbF(float(r), float(g), float(b), float(alpha));
    return c;
}

const QColor kMockRed(0xff, 0x5f, 0x57);
const QColor kMockGreen(0x28, 0xc8, 0x40);
const QColor kMockBlue(0x0a, 0x84, 0xff);

void mockBar(QPainter &p, double x, double y, double w, double h, const QColor &color, double radius = -1)
{
    if (w <= 0)
        return;
    const double r = radius >= 0 ? radius : std::min(h / 2, 4.0);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(x, y, w, h), r, r);
}

} // namespace

namespace AltTabMock {

const QList<AltTabWindow> &windows()
{
    static const QList<AltTabWindow> list = [] {
        struct Row
        {
            quint32 id;
            const char *bundle;
            const char *app;
            const char *title;
            int flag; // 1 minimised, 2 hidden
        };
        const Row rows[] = {
            {1, "com.apple.Safari", "Web Tarayıcısı", "Kuşadası hafta sonu rotası — Harita ve öneriler", 0},
            {2, "com.apple.TextEdit", "Metin Düzenleyici", "Toplantı notları.txt", 0},
            {3, "com.apple.Terminal", "Terminal", "~/projeler/hava-durumu — zsh", 0},
            {4, "com.apple.finder", "Dosyalar", "İndirilenler", 0},
            {5, "com.apple.mail", "E-posta", "Gelen Kutusu — 3 okunmamış", 0},
            {6, "com.apple.Safari", "Web Tarayıcısı", "Tarif: fırında sebzeli bulgur", 0},
            {7, "com.apple.Preview", "Önizleme", "kira-sozlesmesi.pdf", 1},
            {8, "com.apple.iCal", "Takvim", "Ekim 2026", 0},
            {9, "com.apple.Music", "Müzik", "Müzik", 2},
        };
        QList<AltTabWindow> windows;
        for (const Row &row : rows) {
            AltTabWindow w;
            w.id = row.id;
            w.pid = -qint32(row.id);
            w.bundleID = QString::fromUtf8(row.bundle);
            w.appName = QString::fromUtf8(row.app);
            w.title = QString::fromUtf8(row.title);
            w.isMinimized = row.flag == 1;
            w.isAppHidden = row.flag == 2;
            w.display = 0;
            w.zIndex = std::numeric_limits<qint64>::max();
            windows.append(w);
        }
        return windows;
    }();
    return list;
}

const QHash<quint32, Style> &styles()
{
    static const QHash<quint32, Style> table{{1, Style::browser}, {2, Style::document}, {3, Style::terminal},
                                             {4, Style::finder},  {5, Style::mail},     {6, Style::recipe},
                                             {7, Style::pdf},     {8, Style::calendar}, {9, Style::music}};
    return table;
}

QHash<quint32, QImage> thumbnails()
{
    QHash<quint32, QImage> pictures;
    for (auto it = styles().cbegin(); it != styles().cend(); ++it)
        pictures.insert(it.key(), thumbnail(it.value()));
    return pictures;
}

QImage icon(Style style)
{
    const char *name = nullptr;
    switch (style) {
    case Style::browser:
    case Style::recipe:
        name = "web-browser";
        break;
    case Style::document:
        name = "accessories-text-editor";
        break;
    case Style::terminal:
        name = "utilities-terminal";
        break;
    case Style::finder:
        name = "system-file-manager";
        break;
    case Style::mail:
        name = "mail-unread";
        break;
    case Style::pdf:
        name = "document-print-preview";
        break;
    case Style::calendar:
        name = "x-office-calendar";
        break;
    case Style::music:
        name = "multimedia-player";
        break;
    }
    const QImage themed = IconTheme::image(QString::fromLatin1(name), 64);
    return themed.isNull() ? IconTheme::image(QString::fromLatin1(IconTheme::genericApplication), 64) : themed;
}

QHash<qint32, QImage> icons()
{
    QHash<qint32, QImage> byPid;
    for (const AltTabWindow &w : windows())
        byPid.insert(w.pid, icon(styles().value(w.id)));
    return byPid;
}

QImage thumbnail(Style style)
{
    QImage image(640, 400, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const bool dark = style == Style::terminal || style == Style::music;
    const QColor background = mockWhite(dark ? 0.12 : 0.99);
    const QColor line = dark ? mockWhite(1, 0.16) : mockWhite(0, 0.10);
    p.fillRect(image.rect(), background);
    p.fillRect(QRectF(0, 0, 640, 44), mockWhite(dark ? 0.2 : 0.93));
    // The title bar's buttons as window managers here draw them: minimise, maximise and close at
    // its right end, in the bar's own ink.
    const QColor ink = dark ? mockWhite(1, 0.7) : mockWhite(0, 0.55);
    mockBar(p, 558, 27, 12, 2.5, ink, 1);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink, 2));
    p.drawRect(QRectF(584, 16, 12, 12));
    p.drawLine(QPointF(610, 16), QPointF(622, 28));
    p.drawLine(QPointF(622, 16), QPointF(610, 28));
    p.setPen(Qt::NoPen);

    switch (style) {
    case Style::browser:
    case Style::recipe: {
        mockBar(p, 150, 10, 340, 24, Qt::white, 6);
        mockBar(p, 30, 64, 580, 150,
                style == Style::browser ? mockRgb(0.2, 0.55, 0.85) : mockRgb(0.93, 0.55, 0.25), 10);
        if (style == Style::browser) {
            mockBar(p, 60, 120, 220, 70, mockRgb(0.35, 0.75, 0.45), 30);
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(380, 100, 14, 14));
        }
        for (double x : {30.0, 226.0, 422.0})
            mockBar(p, x, 232, 184, 120, line, 10);
        break;
    }
    case Style::document: {
        mockBar(p, 60, 70, 260, 16, mockWhite(0, 0.75));
        const int widths[] = {500, 470, 520, 300, 0, 510, 480, 400, 0, 500, 450, 220};
        for (int i = 0; i < 12; ++i)
            mockBar(p, 60, 104 + 22 * i, widths[i], 9, line);
        break;
    }
    case Style::terminal: {
        const int widths[] = {90, 380, 300, 420, 90, 250, 330, 160, 90, 410, 280, 190, 90};
        for (int i = 0; i < 13; ++i)
            mockBar(p, 24, 62 + 24 * i, widths[i], 10, i % 4 == 0 ? mockRgb(0.35, 0.85, 0.45) : mockWhite(0.85, 0.8));
        break;
    }
    case Style::finder: {
        p.fillRect(QRectF(0, 44, 150, 356), mockWhite(0.95));
        for (int i = 0; i < 6; ++i)
            mockBar(p, 16, 70 + 28 * i, 100, 10, line);
        for (int row = 0; row < 2; ++row) {
            for (double x : {180.0, 290.0, 400.0, 510.0}) {
                const double y = row == 0 ? 80 : 210;
                mockBar(p, x, y, 70, 56, mockRgb(0.38, 0.68, 0.96), 8);
                mockBar(p, x - 5, y + 66, 80, 9, line);
            }
        }
        break;
    }
    case Style::mail: {
        p.fillRect(QRectF(0, 44, 230, 356), mockWhite(0.96));
        QColor band = kMockBlue;
        band.setAlphaF(0.85f);
        mockBar(p, 8, 52, 214, 52, band, 8);
        for (int i = 0; i < 6; ++i) {
            mockBar(p, 20, 62 + 56 * i, 150, 9, i == 0 ? QColor(Qt::white) : line);
            mockBar(p, 20, 80 + 56 * i, 190, 7, i == 0 ? mockWhite(1, 0.7) : line);
        }
        mockBar(p, 260, 70, 240, 14, mockWhite(0, 0.7));
        for (int i = 0; i < 8; ++i)
            mockBar(p, 260, 104 + 22 * i, 340, 8, line);
        mockBar(p, 260, 280, 180, 8, line);
        break;
    }
    case Style::pdf: {
        p.fillRect(QRectF(0, 44, 640, 356), mockWhite(0.85));
        mockBar(p, 200, 60, 240, 330, Qt::white, 2);
        for (int i = 0; i < 12; ++i)
            mockBar(p, 220, 84 + 22 * i, i == 5 || i == 11 ? 120 : 200, 7, line);
        break;
    }
    case Style::calendar: {
        mockBar(p, 24, 58, 120, 16, kMockRed);
        QColor cell = line;
        cell.setAlphaF(0.05f);
        QColor event = kMockBlue;
        event.setAlphaF(0.25f);
        QColor green = kMockGreen;
        green.setAlphaF(0.30f);
        for (int row = 0; row < 5; ++row) {
            for (int column = 0; column < 7; ++column) {
                const double x = 24 + 85 * column;
                const double y = 92 + 58 * row;
                mockBar(p, x, y, 80, 53, cell, 4);
                if ((row * 7 + column) % 5 == 2)
                    mockBar(p, x + 6, y + 22, 60, 12, event);
                if (column == 4)
                    mockBar(p, x + 6, y + 36, 50, 12, green);
            }
        }
        break;
    }
    case Style::music: {
        p.fillRect(QRectF(0, 44, 170, 356), mockWhite(0.18));
        int i = 0;
        for (double hue : {0.85, 0.73, 0.61, 0.49})
            mockBar(p, 200 + 108 * i++, 70, 96, 96, QColor::fromHsvF(float(hue), 0.6f, 0.8f), 8);
        break;
    }
    }
    return image;
}

} // namespace AltTabMock
