#pragma once

#include <QString>

#include <optional>

// What the new-document code reports to the user.
class NewFileError
{
public:
    enum class Kind { notADirectory, needsApp, writeFailed };

    static NewFileError notADirectory(const QString &path) { return {Kind::notADirectory, path}; }
    static NewFileError needsApp(const QString &bundleID) { return {Kind::needsApp, bundleID}; }
    static NewFileError writeFailed(const QString &message) { return {Kind::writeFailed, message}; }

    Kind kind() const { return m_kind; }
    // The path, bundle identifier or message the error carries.
    const QString &payload() const { return m_payload; }
    // The Turkish text shown to the user.
    QString localizedDescription() const;

    bool operator==(const NewFileError &) const = default;

private:
    NewFileError(Kind kind, QString payload) : m_kind(kind), m_payload(std::move(payload)) { }

    Kind m_kind;
    QString m_payload;
};

// The path of what was created, or the error that stopped it.
class NewFileResult
{
public:
    NewFileResult(QString path) : m_path(std::move(path)) { } // NOLINT: implicit on purpose
    NewFileResult(NewFileError error) : m_error(std::move(error)) { } // NOLINT

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    const QString &path() const { return m_path; }
    const std::optional<NewFileError> &error() const { return m_error; }

private:
    QString m_path;
    std::optional<NewFileError> m_error;
};
