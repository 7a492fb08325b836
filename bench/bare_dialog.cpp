// A bare Qt 6 dialog built the same way as the main window, for window_start_bench to compare
// against: the same kinds and numbers of controls (buttons, two drop-down lists with 50 and 2
// items, an edit, labels, group boxes, a progress bar) at fixed positions, the same font, the
// same size, run modally. No template, no resources, no port code.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Bare dialog"));
    QFont font(QStringLiteral("Sans Serif"), 9);
    font.setStyleHint(QFont::SansSerif);
    dialog.setFont(font);
    dialog.resize(353, 301);
    auto place = [](QWidget* w, int x, int y, int width, int height) {
        w->setGeometry(x, y, width, height);
    };
    for (const char* text : {"CLOSE", "OPEN", "CLOSE", "READ [F1]", "WRITE [F2]"}) {
        static int y = 100;
        place(new QPushButton(QString::fromLatin1(text), &dialog), 240, y += 30, 87, 28);
    }
    place(new QGroupBox(QStringLiteral("  Connection  "), &dialog), 10, 85, 332, 61);
    place(new QGroupBox(QStringLiteral("  Setting  "), &dialog), 12, 175, 330, 59);
    auto* ports = new QComboBox(&dialog);
    for (int n = 1; n <= 50; ++n) ports->addItem(QStringLiteral("COM%1").arg(n));
    place(ports, 77, 110, 84, 26);
    auto* rates = new QComboBox(&dialog);
    rates->addItems({QStringLiteral("512"), QStringLiteral("1200")});
    place(rates, 84, 199, 77, 26);
    for (const char* text : {"comport", "baud-rate", "Frequency", ""}) {
        static int y = 110;
        place(new QLabel(QString::fromLatin1(text), &dialog), 20, y += 20, 60, 17);
    }
    place(new QLineEdit(QStringLiteral("4575750"), &dialog), 245, 197, 80, 28);
    place(new QProgressBar(&dialog), 14, 238, 327, 10);
    return dialog.exec();
}
