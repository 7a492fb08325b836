// Receive latency: from the simulator's write of a byte to the byte drained from the ring on
// the consumer thread (median and 99th percentile over 500 samples). Idle CPU: the process's
// CPU time while a port stays open and quiet for 10 s, then for 5 s after its device hung up.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "bench/bench_stats.h"
#include "serial/comm_port.h"
#include "serial/port_notify.h"
#include "tools/sim/sim_module.h"

namespace {

using Clock = std::chrono::steady_clock;

class Signal : public orvane::IPortNotify {
public:
    bool PostPortReceived() override {
        std::lock_guard lock(m_mutex);
        ++m_posts;
        m_cv.notify_all();
        return true;
    }
    void PostWatcherMessage(std::string) override {}
    void PostPortHangUp() override {}
    void WaitPost(int seen) {
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [&] { return m_posts > seen; });
    }
    int Posts() {
        std::lock_guard lock(m_mutex);
        return m_posts;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_posts = 0;
};

}  // namespace

int main() {
    orvane::sim::SimOptions options;
    options.pace = false;
    orvane::sim::SimModule module(options);
    if (!module.Start()) return 1;
    Signal signal;
    g_hNotifyWnd.store(&signal, std::memory_order_release);
    orvane::CCommPort port;
    if (!port.Open(module.SlavePath(), 9600, 8, orvane::TWOSTOPBITS, orvane::NOPARITY)) return 1;

    std::vector<double> latencies;
    for (int i = 0; i < 500; ++i) {
        const int seen = signal.Posts();
        const auto sent = Clock::now();
        module.SendRaw("x");
        std::string text;
        while (text.empty()) {
            signal.WaitPost(seen);
            port.RxDrainInto(text);
        }
        latencies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
    }
    std::printf("receive latency (sim write -> drained): median %.0f us, p99 %.0f us\n",
                orvane::bench::Percentile(latencies, 50), orvane::bench::Percentile(latencies, 99));

    const double cpuBefore = orvane::bench::ProcessCpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const double cpu = orvane::bench::ProcessCpuSeconds() - cpuBefore;
    std::printf("idle open port: %.1f ms CPU over 10 s (%.3f%%)\n", cpu * 1000, cpu / 10 * 100);

    // A port whose device has gone: the watcher reports the hang-up once and then must only
    // wait for Close, not spin.
    module.HangUp();
    const double hungBefore = orvane::bench::ProcessCpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const double hung = orvane::bench::ProcessCpuSeconds() - hungBefore;
    std::printf("port open after a hang-up: %.1f ms CPU over 5 s (%.3f%%)\n", hung * 1000,
                hung / 5 * 100);
    port.Close();
    g_hNotifyWnd.store(nullptr, std::memory_order_release);
    return 0;
}
