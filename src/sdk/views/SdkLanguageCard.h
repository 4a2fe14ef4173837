#pragma once

#include "sdk/SdkLanguage.h"
#include "ui/Panel.h"

#include <QColor>

class SdkPanel;

// One language of the SDK panel: title with the active chip and the two menus, then the
// default radio rows (or the empty line), then the .NET note or the source's own command.
// Built whole from the stores; the panel builds a new one on every change.
class SdkLanguageCard : public Panel
{
    Q_OBJECT

public:
    SdkLanguageCard(SdkPanel &panel, SdkLanguage lang, QWidget *parent = nullptr);

    static QColor tint(SdkLanguage lang);

private:
    QWidget *buildHeader(SdkPanel &panel, SdkLanguage lang);
};
