#include "platform/KeyDownMonitor.h"

#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>
#include <QObject>
#include <vector>

namespace {

struct KdmEntry
{
    KeyDownMonitor::Token token;
    KeyDownMonitor::Handler handler;
};

std::vector<KdmEntry> &kdmEntries()
{
    static std::vector<KdmEntry> entries;
    return entries;
}

KeyDownMonitor::Token g_nextKdmToken = 1;

// Feeds the key presses of every window of the application to the monitors. A press is offered
// once, as early as Qt lets us see it: its shortcut-override query, which comes before menu and
// action shortcuts (as a local monitor comes before key equivalents), else the key press itself.
// The same event then travels on to parent widgets; it is not offered again until a key release.
class KdmEventFilter final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            bool consumed = false;
            if (m_offered && m_offeredKey == key->key() && m_offeredModifiers == key->modifiers()) {
                consumed = m_consumed;
            } else {
                const auto translated = KeyDownMonitor::fromQt(*key);
                if (!translated)
                    return false;
                consumed = KeyDownMonitor::dispatch(*translated);
                m_offered = true;
                m_offeredKey = key->key();
                m_offeredModifiers = key->modifiers();
                m_consumed = consumed;
            }
            if (consumed && event->type() == QEvent::ShortcutOverride)
                key->accept(); // no shortcut fires; the press itself is swallowed below
            return consumed;
        }
        case QEvent::KeyRelease:
            m_offered = false;
            return false;
        default:
            return false;
        }
    }

private:
    bool m_offered = false;
    int m_offeredKey = 0;
    Qt::KeyboardModifiers m_offeredModifiers;
    bool m_consumed = false;
};

void kdmInstallFilter()
{
    static QObject *filter = nullptr;
    QCoreApplication *app = QCoreApplication::instance();
    if (filter || !app)
        return;
    filter = new KdmEventFilter(app);
    app->installEventFilter(filter);
}

} // namespace

namespace KeyDownMonitor {

Token add(Handler handler)
{
    kdmInstallFilter();
    const Token token = g_nextKdmToken++;
    kdmEntries().push_back({token, std::move(handler)});
    return token;
}

void remove(Token token)
{
    auto &entries = kdmEntries();
    std::erase_if(entries, [token](const KdmEntry &e) { return e.token == token; });
}

int count()
{
    return int(kdmEntries().size());
}

bool dispatch(const KeyDownEvent &event)
{
    // A handler may add or remove monitors; walk over a copy of the tokens.
    std::vector<Token> tokens;
    for (const auto &e : kdmEntries())
        tokens.push_back(e.token);
    for (Token token : tokens) {
        Handler handler;
        for (const auto &e : kdmEntries()) {
            if (e.token == token)
                handler = e.handler;
        }
        if (handler && handler(event))
            return true;
    }
    return false;
}

std::optional<quint32> macKeyCodeForX11(quint32 x11KeyCode)
{
    // X11 key codes are the kernel's evdev codes plus 8; both name physical keys, like macOS codes.
    static const QHash<quint32, quint32> table = {
        {1, 53},    {2, 18},    {3, 19},    {4, 20},    {5, 21},    {6, 23},    {7, 22},    {8, 26},
        {9, 28},    {10, 25},   {11, 29},   {12, 27},   {13, 24},   {14, 51},   {15, 48},   {16, 12},
        {17, 13},   {18, 14},   {19, 15},   {20, 17},   {21, 16},   {22, 32},   {23, 34},   {24, 31},
        {25, 35},   {26, 33},   {27, 30},   {28, 36},   {30, 0},    {31, 1},    {32, 2},    {33, 3},
        {34, 5},    {35, 4},    {36, 38},   {37, 40},   {38, 37},   {39, 41},   {40, 39},   {41, 50},
        {43, 42},   {44, 6},    {45, 7},    {46, 8},    {47, 9},    {48, 11},   {49, 45},   {50, 46},
        {51, 43},   {52, 47},   {53, 44},   {57, 49},   {59, 122},  {60, 120},  {61, 99},   {62, 118},
        {63, 96},   {64, 97},   {65, 98},   {66, 100},  {67, 101},  {68, 109},  {86, 10},   {87, 103},
        {88, 111},  {96, 76},   {102, 115}, {103, 126}, {104, 116}, {105, 123}, {106, 124}, {107, 119},
        {108, 125}, {109, 121}, {111, 117}, {183, 105}, {184, 107}, {185, 113},
    };
    if (x11KeyCode < 8)
        return std::nullopt;
    const auto it = table.constFind(x11KeyCode - 8);
    if (it == table.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<quint32> macKeyCodeForQtKey(int qtKey)
{
    static const QHash<int, quint32> table = {
        {Qt::Key_A, 0},          {Qt::Key_S, 1},          {Qt::Key_D, 2},
        {Qt::Key_F, 3},          {Qt::Key_H, 4},          {Qt::Key_G, 5},
        {Qt::Key_Z, 6},          {Qt::Key_X, 7},          {Qt::Key_C, 8},
        {Qt::Key_V, 9},          {Qt::Key_B, 11},         {Qt::Key_Q, 12},
        {Qt::Key_W, 13},         {Qt::Key_E, 14},         {Qt::Key_R, 15},
        {Qt::Key_Y, 16},         {Qt::Key_T, 17},         {Qt::Key_1, 18},
        {Qt::Key_2, 19},         {Qt::Key_3, 20},         {Qt::Key_4, 21},
        {Qt::Key_6, 22},         {Qt::Key_5, 23},         {Qt::Key_Equal, 24},
        {Qt::Key_9, 25},         {Qt::Key_7, 26},         {Qt::Key_Minus, 27},
        {Qt::Key_8, 28},         {Qt::Key_0, 29},         {Qt::Key_BracketRight, 30},
        {Qt::Key_O, 31},         {Qt::Key_U, 32},         {Qt::Key_BracketLeft, 33},
        {Qt::Key_I, 34},         {Qt::Key_P, 35},         {Qt::Key_Return, 36},
        {Qt::Key_L, 37},         {Qt::Key_J, 38},         {Qt::Key_Apostrophe, 39},
        {Qt::Key_K, 40},         {Qt::Key_Semicolon, 41}, {Qt::Key_Backslash, 42},
        {Qt::Key_Comma, 43},     {Qt::Key_Slash, 44},     {Qt::Key_N, 45},
        {Qt::Key_M, 46},         {Qt::Key_Period, 47},    {Qt::Key_Tab, 48},
        {Qt::Key_Backtab, 48},   {Qt::Key_Space, 49},     {Qt::Key_QuoteLeft, 50},
        {Qt::Key_Backspace, 51}, {Qt::Key_Escape, 53},    {Qt::Key_Enter, 76},
        {Qt::Key_F5, 96},        {Qt::Key_F6, 97},        {Qt::Key_F7, 98},
        {Qt::Key_F3, 99},        {Qt::Key_F8, 100},       {Qt::Key_F9, 101},
        {Qt::Key_F11, 103},      {Qt::Key_F13, 105},      {Qt::Key_F14, 107},
        {Qt::Key_F10, 109},      {Qt::Key_F12, 111},      {Qt::Key_F15, 113},
        {Qt::Key_Home, 115},     {Qt::Key_PageUp, 116},   {Qt::Key_Delete, 117},
        {Qt::Key_F4, 118},       {Qt::Key_End, 119},      {Qt::Key_F2, 120},
        {Qt::Key_PageDown, 121}, {Qt::Key_F1, 122},       {Qt::Key_Left, 123},
        {Qt::Key_Right, 124},    {Qt::Key_Down, 125},     {Qt::Key_Up, 126},
    };
    const auto it = table.constFind(qtKey);
    if (it == table.constEnd())
        return std::nullopt;
    return *it;
}

quint64 flagsFromQt(Qt::KeyboardModifiers modifiers)
{
    quint64 flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= KeyDownEvent::shiftFlag;
    if (modifiers & Qt::ControlModifier)
        flags |= KeyDownEvent::controlFlag;
    if (modifiers & Qt::AltModifier)
        flags |= KeyDownEvent::optionFlag;
    if (modifiers & Qt::MetaModifier)
        flags |= KeyDownEvent::commandFlag;
    if (modifiers & Qt::KeypadModifier)
        flags |= KeyDownEvent::numericPadFlag;
    return flags;
}

std::optional<KeyDownEvent> fromQt(const QKeyEvent &event)
{
    std::optional<quint32> code = macKeyCodeForX11(event.nativeScanCode());
    if (!code)
        code = macKeyCodeForQtKey(event.key());
    if (!code)
        return std::nullopt;
    return KeyDownEvent{*code, flagsFromQt(event.modifiers()), event.text()};
}

} // namespace KeyDownMonitor
