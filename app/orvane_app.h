// COrvaneApp: starts the program. InitInstance runs the main dialog modally and returns false
// when it ends, so the program ends with the dialog. Call after the QApplication exists.
#pragma once

namespace orvane {

class COrvaneApp {
public:
    bool InitInstance();
};

}  // namespace orvane
