#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Blank Office Open XML packages: a Word document, an Excel workbook with one empty sheet
// ("Sayfa1") and a PowerPoint presentation with one empty 16:9 slide. Same bytes on every call.
namespace OOXML {

QByteArray docx();
QByteArray xlsx();
QByteArray pptx();

struct Override
{
    QString partName; // with its leading "/"
    QString contentType;
};
struct Relationship
{
    QString id;
    QString type; // short name after the office relationships namespace
    QString target;
};

// The text of "[Content_Types].xml".
QByteArray contentTypes(const QList<Override> &overrides);
// The text of a relationships part.
QByteArray relationships(const QList<Relationship> &relationships);
// One colour of the theme's colour scheme, as an element (no declaration).
QByteArray colorElement(const QString &name, const QString &hex);

} // namespace OOXML
