/*
 * Gives one marked QLabel its own accessible object and sends events when its text changes.
 * MakeStatusLineAccessible installs a factory and marks the label by object name; when Qt later
 * asks for an interface, the factory matches that name and returns the wrapper. The wrapper keeps
 * no copy of the text, so each query reads the label as it is at that moment.
 */
#include "app/qt/status_line_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

namespace orvane {
namespace {

constexpr char kStatusLineName[] = "orvaneStatusLine";

class StatusLineAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit StatusLineAccessible(QLabel* label)
        : QAccessibleWidget(label, QAccessible::StatusBar) {}

    QString text(QAccessible::Text t) const override {
        switch (t) {
            case QAccessible::Name:
                return QStringLiteral("Status");
            case QAccessible::Description:
            case QAccessible::Value:
                return Text();
            default:
                return QAccessibleWidget::text(t);
        }
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast matters: with two base classes the text interface lies at another address than
        // `this`, and a void* would lose the difference.
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Read-only text: no selection, the caret at the start.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override {
        const QString all = Text();
        start = qBound(0, start, int(all.size()));
        // A negative end means the end of the text, and an end before start is raised to it: for
        // "Ready", (2, -1) gives "ady" and (4, 2) gives an empty string.
        end = end < 0 ? int(all.size()) : qBound(start, end, int(all.size()));
        return all.mid(start, end - start);
    }
    int characterCount() const override { return int(Text().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        (void)offset;
        return {};
    }

private:
    QString Text() const { return static_cast<QLabel*>(widget())->text(); }
};

QAccessibleInterface* StatusLineFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QLabel") && object != nullptr &&
        object->objectName() == QLatin1String(kStatusLineName)) {
        return new StatusLineAccessible(static_cast<QLabel*>(object));
    }
    // Null leaves the object to Qt's other factories.
    return nullptr;
}

}  // namespace

void MakeStatusLineAccessible(QLabel& statusLine) {
    static const bool installed = [] {
        QAccessible::installFactory(StatusLineFactory);
        return true;
    }();
    (void)installed;
    // Set this before the label's interface is first requested: Qt caches interfaces, so a plain
    // one would stay.
    statusLine.setObjectName(QLatin1String(kStatusLineName));
}

void AnnounceStatus(QLabel& statusLine, const QString& before) {
    const QString now = statusLine.text();
    if (now == before) return;
    // The whole old text is replaced from offset 0, even if one character differs.
    QAccessibleTextUpdateEvent text(&statusLine, 0, before, now);
    QAccessible::updateAccessibility(&text);
    QAccessibleEvent description(&statusLine, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&description);
}

}  // namespace orvane
