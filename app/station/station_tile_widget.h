// One bridge's tile in the station window: its port and label, its state word in letters that
// can be read from two metres on a colour that says it (green PASS, red FAIL, amber NO BRIDGE
// and NO SCAN, grey otherwise), what the state says, and its counts. A screen reader gets the
// whole tile as the tile's name, and hears each change (AT-SPI name-changed; MSAA the same).
// User-interface thread.
#pragma once

#include <QFrame>

#include <functional>

#include "line/station_tiles.h"

class QLabel;
class QLineEdit;

namespace orvane {

class StationTileWidget final : public QFrame {
public:
    explicit StationTileWidget(QWidget* parent = nullptr);

    // Shows `tile`; announces the change when what it says changed.
    void Show(const line::Tile& tile);

    // A field under the tile where a barcode scanner types the next module's label: Enter
    // hands the label to `onScan` and empties the field. `port` names the field for a screen
    // reader.
    void AddScanField(const QString& port, std::function<void(const QString& label)> onScan);
    QLineEdit* ScanField() const { return m_scan; }

protected:
    // The state word as large as the tile lets it be.
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitStateWord();

    QLabel* m_title;
    QLabel* m_state;
    QLabel* m_text;
    QLabel* m_counts;
    QLineEdit* m_scan = nullptr;
};

}  // namespace orvane
