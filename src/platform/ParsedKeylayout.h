#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <optional>
#include <utility>

// Held modifier keys as a keyboard-layout file names them; the plain flags are the left keys.
struct KLMods
{
    int rawValue = 0;

    static constexpr int shift = 1;
    static constexpr int rightShift = 2;
    static constexpr int option = 4;
    static constexpr int rightOption = 8;
    static constexpr int control = 16;
    static constexpr int rightControl = 32;
    static constexpr int command = 64;
    static constexpr int caps = 128;

    constexpr KLMods() = default;
    constexpr KLMods(int raw) : rawValue(raw) {}
    constexpr KLMods operator|(KLMods other) const { return KLMods(rawValue | other.rawValue); }
    friend constexpr bool operator==(KLMods, KLMods) = default;

    // Whether a modifier text such as "anyShift caps?" selects for these held keys.
    static bool matches(const QString &keys, KLMods held);
};

// A keyboard-layout file as read back, and the evaluation of key presses against it. The file
// system's input sources are simulated here, so this reader stands in for the system's own.
struct ParsedKeylayout
{
    // Why a read stopped: "kapanmayan etiket", "öznitelik", "modifier", "keyMap index", "key",
    // "action" or "when".
    struct ParseError
    {
        QString reason;
    };

    struct KeyEntry
    {
        std::optional<QString> output;
        std::optional<QString> action;
    };
    struct WhenEntry
    {
        std::optional<QString> output;
        std::optional<QString> next;
    };

    QString name;
    int id = 0;
    QList<std::pair<int, QString>> selects; // (map index, modifier keys) in document order
    int defaultIndex = 0;
    QMap<int, QMap<int, KeyEntry>> maps;
    QMap<QString, QMap<QString, WhenEntry>> actions;
    QMap<QString, QString> terminators;

    // Stops at the first problem; nothing of a failed read is returned.
    static std::optional<ParsedKeylayout> parse(const QString &text, ParseError *error = nullptr);
    static std::optional<QMap<QString, QString>> attributes(const QString &tag, ParseError *error = nullptr);
    static QString decodeEntities(const QString &text);

    int mapIndex(KLMods mods) const;
    // (output, next state)
    std::pair<QString, QString> press(int keyCode, KLMods mods, const QString &state) const;
    // One press from "none"; a dead key gives the skull marker followed by its terminator.
    QString symbol(int keyCode, KLMods mods) const;
    QString type(int firstKey, KLMods firstMods, int secondKey, KLMods secondMods) const;

    static const QString deadMarker; // U+2620
};
