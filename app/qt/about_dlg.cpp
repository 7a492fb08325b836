/*
 * Builds the about box from its template, then sets in code the fixed size, the icon and the OK
 * button's behaviour.
 */
#include "app/qt/about_dlg.h"

#include <QLabel>
#include <QPushButton>

#include "app/qt/app_icon.h"
#include "platform/qt/dialog_builder.h"
#include "res/resources.h"

namespace orvane {

CAboutDlg::CAboutDlg(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("aboutBox"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const DialogTemplate& t = AboutDialogTemplate();
    BuildDialog(*this, t);
    setFixedSize(size());
    // The icon control is the first of the template.
    for (QLabel* label : findChildren<QLabel*>()) {
        // The first label without text gets the icon, so every text label must have its text by
        // now.
        if (label->text().isEmpty()) {
            // The smaller of each side wins: a 40 x 20 label asks for 32 x 20.
            label->setPixmap(AppIcon().pixmap(label->size().boundedTo(QSize(32, 32))));
            break;
        }
    }
    auto* ok = findChild<QPushButton*>(QStringLiteral("control_1"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace orvane
