#include "platform/qt/message_box.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace orvane {

void ShowMessageBox(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), text,
                    QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.setAccessibleDescription(text);
    box.exec();
}

}  // namespace orvane
