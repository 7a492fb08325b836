// orvane: the window.
#include <QApplication>
#include <cstring>
#include <iostream>

#include "app/qt/orvane_app.h"
#include "app/qt/qt_dialog_window.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "orvane 1.0.0\n";
        return 0;
    }
    QApplication qt(argc, argv);  // the application name is the executable's file name
    if (argc == 3 && std::strcmp(argv[1], "--screenshot") == 0) {
        // For the documentation: the window in its start state, rendered to a PNG file.
        orvane::QtDialogWindow dialog;
        dialog.show();
        return dialog.grab().save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    orvane::COrvaneApp app;
    if (argc == 3 && std::strcmp(argv[1], "--control-map") == 0) {
        // For tools that click the window from outside: where each control is on the screen.
        app.m_controlMapPath = QString::fromLocal8Bit(argv[2]);
    }
    app.InitInstance();
    return 0;
}
