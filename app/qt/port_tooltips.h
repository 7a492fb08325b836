// Tooltips on the port combo's items: the device each COM name maps to right now (and its
// description), refreshed whenever the user opens or hovers over the combo.
#pragma once

#include <QString>

#include "serial/port_names.h"

class QComboBox;

namespace orvane {

// One item's tooltip: the device path (and the variable that set it) and the description, as
// rich text that shows them exactly, control bytes escaped.
QString PortTooltip(const PortMapping& mapping);

void RefreshPortTooltips(QComboBox* combo);
// Refreshes the tooltips before the combo reacts to a click, a key or a tooltip request.
void InstallPortTooltips(QComboBox* combo);

}  // namespace orvane
