// CAboutDlg: the about box (template IDD_ABOUTBOX), run modally from the system menu. Closed
// by its OK button, Enter, Escape or its close box.
#pragma once

#include <QDialog>

namespace orvane {

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* owner);
};

}  // namespace orvane
