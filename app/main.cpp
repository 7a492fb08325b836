// orvane: the window.
#include <QApplication>
#include <cstring>
#include <iostream>

#include "app/orvane_app.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "orvane 1.0.0\n";
        return 0;
    }
    QApplication qt(argc, argv);  // the application name is the executable's file name
    orvane::COrvaneApp app;
    app.InitInstance();
    return 0;
}
