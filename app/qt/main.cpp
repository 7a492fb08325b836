// orvane: the window.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "app/qt/orvane_app.h"
#include "app/qt/qt_dialog_window.h"
#include "platform/qt/quit_signals.h"
#include "platform/qt/template_style.h"

namespace {

// While the QApplication is being made, the toolkit's messages are held back: when it cannot
// reach a display it ends the program with several lines and a core dump; the technician gets
// one line that says what to do instead. Held messages are let through once it has started.
// The toolkit calls the handler from whichever thread logs (its own threads too): both
// variables are read and written under g_startLock.
std::mutex g_startLock;
bool g_starting = true;
std::vector<std::string> g_held;

void OnToolkitMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    std::unique_lock lock(g_startLock);
    if (g_starting && type == QtFatalMsg) {
        std::fputs("orvane: no display found: run it in a desktop session (DISPLAY or "
                   "WAYLAND_DISPLAY set), or use orvanectl in a terminal\n",
                   stderr);
        std::_Exit(1);
    }
    if (g_starting) {
        g_held.push_back(text.toStdString());
        return;
    }
    lock.unlock();
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "orvane 1.0.0\n";
        return 0;
    }
    orvane::QuitSignals quitSignals;  // before any thread starts
    qInstallMessageHandler(OnToolkitMessage);
    QApplication qt(argc, argv);  // the application name is the executable's file name
    {
        const std::lock_guard lock(g_startLock);
        g_starting = false;
        for (const std::string& held : g_held) std::fprintf(stderr, "%s\n", held.c_str());
        g_held.clear();
    }
    // Before any widget, so that no control pays for a style change on the way to the first
    // paint.
    orvane::UseTemplateStyleForApplication();
    if (argc == 3 && std::strcmp(argv[1], "--screenshot") == 0) {
        // For the documentation: the window in its start state, rendered to a PNG file.
        orvane::QtDialogWindow dialog;
        dialog.show();
        return dialog.grab().save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    orvane::COrvaneApp app;
    app.m_quitSignals = &quitSignals;
    if (argc == 3 && std::strcmp(argv[1], "--control-map") == 0) {
        // For tools that click the window from outside: where each control is on the screen.
        app.m_controlMapPath = QString::fromLocal8Bit(argv[2]);
    }
    app.InitInstance();
    return app.m_exitStatus;
}
