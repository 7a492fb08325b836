/*
 * Builds one kind of warning box and shows it in two ways: one runs a nested event loop and
 * deletes the box afterwards, the other returns at once and leaves deletion to the close.
 */
#include "platform/qt/message_box.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace orvane {
namespace {

QMessageBox* MakeBox(QWidget* parent, const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Warning, QCoreApplication::applicationName(), text,
                                QMessageBox::Ok, parent);
    // A caption, the window menu and the close button, nothing to minimise or maximise (as a
    // Windows message box).
    box->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Characters such as < and & in a message appear as typed instead of being read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setAccessibleDescription(text);
    return box;
}

}  // namespace

void ShowMessageBox(QWidget* parent, const QString& text) {
    QMessageBox* box = MakeBox(parent, text);
    box->setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    box->exec();
    delete box;
}

QPointer<QMessageBox> ShowModelessMessageBox(const QString& text, std::function<void()> onClosed) {
    QMessageBox* box = MakeBox(nullptr, text);
    box->setWindowModality(Qt::NonModal);
    // Deletion on close turns the returned QPointer null, so a caller can test it before use.
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QDialog::finished, box, [onClosed = std::move(onClosed)] {
        if (onClosed) onClosed();
    });
    box->show();
    return box;
}

}  // namespace orvane
