// COrvaneApp: starts the program. InitInstance runs the main dialog modally and returns false
// when it ends, so the program ends with the dialog. Call after the QApplication exists.
#pragma once

#include <QString>

namespace orvane {

class QuitSignals;

class COrvaneApp {
public:
    // When set, the dialog's control map (app/control_map.h) is written there once it shows.
    QString m_controlMapPath;
    // When set, SIGINT, SIGTERM and SIGHUP end the dialog: its port closed the normal way,
    // the boxes it shows closed, and m_exitStatus set to 128 + the signal.
    QuitSignals* m_quitSignals = nullptr;
    int m_exitStatus = 0;

    bool InitInstance();
};

}  // namespace orvane
