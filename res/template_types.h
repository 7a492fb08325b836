// Plain data for dialog templates, accelerators and strings. The platform layer builds
// widgets from it (platform/qt/dialog_builder.h).
#pragma once

#include <string_view>
#include <vector>

namespace orvane {

enum class ControlKind {
    kPushButton,     // BS_PUSHBUTTON
    kDefPushButton,  // BS_DEFPUSHBUTTON
    kGroupBox,       // BS_GROUPBOX
    kComboList,      // ComboBox, CBS_DROPDOWNLIST (no typing)
    kStaticLeft,     // SS_LEFT
    kStaticCenter,   // SS_CENTER
    kStaticRight,    // SS_RIGHT
    kStaticIcon,     // SS_ICON
    kEdit,           // Edit, WS_BORDER, ES_AUTOHSCROLL
    kProgress,       // msctls_progress32, PBS_SMOOTH
};

struct ControlTemplate {
    int id;
    ControlKind kind;
    std::string_view text;  // UTF-8
    int x, y, w, h;         // dialog units
    bool visible = true;
    bool tabStop = false;
};

struct DialogTemplate {
    int id;
    std::string_view caption;  // UTF-8
    int w, h;                  // client size in dialog units
    int fontPoints;
    std::vector<ControlTemplate> controls;  // template order = tab order
};

struct Accelerator {
    int key;      // Qt::Key
    int command;  // command id sent to the dialog
};

}  // namespace orvane
