// Builds a dialog's controls from its template (res/template_types.h), in template order,
// which is also the tab order. Positions and sizes are in dialog units, converted to pixels
// with the base units of the dialog font: x * baseX / 4, y * baseY / 8. User-interface thread.
#pragma once

#include <QDialog>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <map>

#include "res/template_types.h"

namespace orvane {

// The dialog font's base units, in pixels.
struct DialogBaseUnits {
    int x = 1;  // average width of the letters A-Z and a-z
    int y = 1;  // line height
};

// The 9-point sans font that stands in for "MS Shell Dlg".
QFont DialogFont(int points);
DialogBaseUnits BaseUnitsOf(const QFont& font);
QRect DialogUnitsToPixels(const DialogBaseUnits& units, int x, int y, int w, int h);

// The built controls by id. Controls with id -1 (IDC_STATIC) are built but not listed.
class DialogControls {
public:
    QWidget* Item(int id) const;
    template <class T>
    T* ItemAs(int id) const {
        return qobject_cast<T*>(Item(id));
    }
    void Add(int id, QWidget* widget) { m_items[id] = widget; }

private:
    std::map<int, QWidget*> m_items;
};

// Sets the dialog's caption, font and client size, and creates its controls as children.
DialogControls BuildDialog(QDialog& dialog, const DialogTemplate& dialogTemplate);

}  // namespace orvane
