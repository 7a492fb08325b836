/*
 * Draws one tile as four stacked labels, with an optional scan field below them. Show sets all the
 * texts, the band's colour and the spoken name from one line::Tile, and keeps no copy of it. The
 * size of the state word depends only on the widget's size, so it is worked out in resizeEvent and
 * not in Show. A scanned label leaves through the callback given to AddScanField; the tile itself
 * knows nothing of the station process.
 */
#include "app/station/station_tile_widget.h"

#include <QColor>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/station/station_front.h"

namespace orvane {
namespace {

// Gives the colour as "#rrggbb" for the style sheet: kGood's 0x1b, 0x7f, 0x2a becomes "#1b7f2a".
QString Background(line::TileState state) {
    const station::ToneColour colour = station::ColourOf(line::ToneOf(state));
    return QColor(colour.red, colour.green, colour.blue).name();
}

QLabel* Label(QWidget* parent, int pointSize, bool bold) {
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

StationTileWidget::StationTileWidget(QWidget* parent)
    : QFrame(parent),
      m_title(Label(this, 20, true)),
      m_state(Label(this, 56, true)),
      m_text(Label(this, 14, false)),
      m_counts(Label(this, 18, true)) {
    setFrameShape(QFrame::Box);
    setFocusPolicy(Qt::TabFocus);  // a screen reader's user reaches each tile with Tab
    m_state->setAutoFillBackground(true);
    // Any tile size: the word is fitted to the tile (FitStateWord), never the tile to the word.
    m_state->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_state->setMinimumHeight(40);
    // A long label or message wraps onto more lines and does not widen its tile at the cost of the
    // others in the row.
    for (QLabel* label : {m_title, m_text, m_counts}) {
        label->setWordWrap(true);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    // The only stretch in the layout, so the state band takes the spare height.
    layout->addWidget(m_state, 1);
    layout->addWidget(m_text);
    layout->addWidget(m_counts);
}

// Call at most once for a tile: m_scan holds one field, and a second would be added below the
// first.
void StationTileWidget::AddScanField(const QString& port,
                                     std::function<void(const QString& label)> onScan) {
    m_scan = new QLineEdit(this);
    QFont font = m_scan->font();
    font.setPointSize(16);
    m_scan->setFont(font);
    m_scan->setPlaceholderText(QStringLiteral("scan the next module's label here"));
    m_scan->setAccessibleName(QStringLiteral("Scan for %1").arg(port));
    m_scan->setMaxLength(128);
    layout()->addWidget(m_scan);
    // The text is taken and the field emptied before onScan runs, so the next scan starts clean
    // whatever the callback does. A blank label empties the field too but is not passed on.
    connect(m_scan, &QLineEdit::returnPressed, this, [this, onScan = std::move(onScan)] {
        const QString label = m_scan->text().trimmed();
        m_scan->clear();
        if (!label.isEmpty()) onScan(label);
    });
}

void StationTileWidget::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    FitStateWord();
}

// Tries 96 points and goes down by 2 until the longest word fits in 90% of the band's width and
// 80% of its height: a band of 400 by 100 pixels leaves 360 by 80. If nothing fits, the last size
// tried, 10, is used.
void StationTileWidget::FitStateWord() {
    // The longest word any state shows, so that a tile's letters keep one size.
    static const QString kLongest = QStringLiteral("PROGRAMMING");
    const int width = m_state->width() * 9 / 10;
    const int height = m_state->height() * 8 / 10;
    QFont font = m_state->font();
    for (int size = 96; size > 8; size -= 2) {
        font.setPointSize(size);
        const QFontMetrics metrics(font);
        if (metrics.horizontalAdvance(kLongest) <= width && metrics.height() <= height) break;
    }
    // Setting an unchanged font would only cost another layout and repaint at each resize step.
    if (font != m_state->font()) m_state->setFont(font);
}

// Safe to call with an unchanged tile: the same texts and name are set again, and no announcement
// follows.
void StationTileWidget::Show(const line::Tile& tile) {
    m_title->setText(QString::fromStdString(tile.label.empty() ? tile.port
                                                               : tile.port + "  " + tile.label));
    m_state->setText(QString::fromLatin1(line::TileStateWord(tile.state)));
    m_state->setStyleSheet(QStringLiteral("color: white; background: %1;")
                               .arg(Background(tile.state)));
    m_text->setText(QString::fromStdString(line::TileText(tile)));
    m_counts->setText(QString::number(tile.passed) + " passed   " + QString::number(tile.failed) +
                      " failed");
    // Qt tells the screen reader (NameChanged) when the name differs.
    setAccessibleName(QString::fromStdString(station::SpokenTile(tile)));
}

}  // namespace orvane
