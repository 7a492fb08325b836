#include "tools/cli/console_writer.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace orvane::cli {

struct ConsoleWriter::State {
    explicit State(std::FILE* to) : stream(to) {}

    std::FILE* stream;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> lines;  // guarded by mutex
    std::string progress;           // guarded by mutex; empty: none waiting
    bool writing = false;           // guarded by mutex: the thread holds taken text
    bool stopping = false;          // guarded by mutex
    std::thread thread;

    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return stopping || !lines.empty() || !progress.empty(); });
            if (lines.empty() && progress.empty()) return;  // stopping, all written
            std::string text;
            while (!lines.empty()) {
                text += lines.front();
                lines.pop_front();
            }
            text += progress;
            progress.clear();
            writing = true;
            lock.unlock();
            // A line in one write: MinGW-w64's runtime hands an unbuffered stream its text a
            // character at a time (one console call each) unless it comes in one piece.
            std::fwrite(text.data(), 1, text.size(), stream);
            std::fflush(stream);
            lock.lock();
            writing = false;
            changed.notify_all();
        }
    }
};

ConsoleWriter::ConsoleWriter(std::FILE* stream) : m_state(std::make_unique<State>(stream)) {
    m_state->thread = std::thread([state = m_state.get()] { state->Run(); });
}

ConsoleWriter::~ConsoleWriter() {
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->changed.notify_all();
    m_state->thread.join();
}

ConsoleWriter& ConsoleWriter::Stderr() {
    static ConsoleWriter writer(stderr);
    return writer;
}

void ConsoleWriter::Line(std::string text) {
    {
        const std::lock_guard lock(m_state->mutex);
        // A progress drawing waiting goes before the line it was drawn before.
        if (!m_state->progress.empty()) {
            m_state->lines.push_back(std::move(m_state->progress));
            m_state->progress.clear();
        }
        m_state->lines.push_back(std::move(text));
    }
    m_state->changed.notify_all();
}

void ConsoleWriter::Progress(std::string text) {
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->progress = std::move(text);
    }
    m_state->changed.notify_all();
}

void ConsoleWriter::Flush() {
    std::unique_lock lock(m_state->mutex);
    m_state->changed.wait(lock, [this] {
        return m_state->lines.empty() && m_state->progress.empty() && !m_state->writing;
    });
}

}  // namespace orvane::cli
