/*
 * Scans the entries in the order added, so a later duplicate of a message and id is never reached.
 */
#include "platform/event_table.h"

namespace orvane {

void EventTable::Add(DialogMessage message, int id, Handler handler) {
    m_entries.push_back({message, id, std::move(handler)});
}

bool EventTable::Dispatch(DialogMessage message, int id, const MessageArgs& args,
                          intptr_t* result) const {
    for (const Entry& entry : m_entries) {
        if (entry.message == message && entry.id == id) {
            // The handler runs from inside m_entries, so it must not call Add() on this table.
            const intptr_t value = entry.handler(args);
            if (result != nullptr) {
                *result = value;
            }
            return true;
        }
    }
    return false;
}

}  // namespace orvane
