// Tooltips on the port combo's items: the device each COM name maps to right now (and its
// description), refreshed whenever the user opens or hovers over the combo.
#pragma once

class QComboBox;

namespace orvane {

void RefreshPortTooltips(QComboBox* combo);
// Refreshes the tooltips before the combo reacts to a click, a key or a tooltip request.
void InstallPortTooltips(QComboBox* combo);

}  // namespace orvane
