// COrvaneApp: starts the program. InitInstance runs the main dialog modally and returns false
// when it ends, so the program ends with the dialog. Call after the QApplication exists.
#pragma once

#include <QString>

namespace orvane {

class COrvaneApp {
public:
    // When set, the dialog's control map (app/control_map.h) is written there once it shows.
    QString m_controlMapPath;

    bool InitInstance();
};

}  // namespace orvane
