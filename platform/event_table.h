// A dialog's event table: (message, control id) to handler, looked up in the order the
// entries were added; the first match handles the message. User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace orvane {

enum class DialogMessage {
    kSysCommand,     // system menu command; wParam = command code
    kPaint,
    kQueryDragIcon,
    kClicked,        // BN_CLICKED from control `id`
    kEditChange,     // EN_CHANGE from control `id`
    kPortReceived,   // WM_PORT_RECEIVED
    kCommand,        // accelerator command `id`
};

struct MessageArgs {
    uint32_t wParam = 0;
    intptr_t lParam = 0;
};

class EventTable {
public:
    using Handler = std::function<intptr_t(const MessageArgs&)>;

    // id: the control or command id; 0 for messages that have none.
    void Add(DialogMessage message, int id, Handler handler);

    // Runs the first matching handler. Returns false when no entry matches.
    bool Dispatch(DialogMessage message, int id, const MessageArgs& args = {},
                  intptr_t* result = nullptr) const;

private:
    struct Entry {
        DialogMessage message;
        int id;
        Handler handler;
    };
    std::vector<Entry> m_entries;
};

}  // namespace orvane
