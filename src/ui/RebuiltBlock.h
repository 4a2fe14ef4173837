#pragma once

#include <QString>

class QLayout;
class QWidget;

// A block of a page rebuilt in place: its old widgets cleared, and the keyboard focus kept.
namespace RebuiltBlock {

// Takes every item out of `layout`, nested layouts too. The widgets are hidden at once and deleted
// later: a button of the old row may be delivering the click that led here.
void clear(QLayout *layout);

// Held across a rebuild of `block`. Taken away with its widgets, the focus would pass on through the
// scroll area, which scrolls to wherever the next one is. It goes to the rebuilt block's widget of
// the same name in the same row, else to that row's first button, else nowhere, and the page stays
// where it is.
class KeptFocus
{
public:
    explicit KeptFocus(QWidget *block);
    ~KeptFocus();
    KeptFocus(const KeptFocus &) = delete;
    KeptFocus &operator=(const KeptFocus &) = delete;

private:
    QWidget *m_block;
    QString m_name;
    QString m_row;
    bool m_had = false;
};

} // namespace RebuiltBlock
