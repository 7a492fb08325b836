/*
 * Reads the two settings, tests the frequency, asks the module whether it is ready and then sends
 * two frames back to back, judging one reply text for both. Once started, each path ends in the
 * same status, bar and button calls, so the branches only record an outcome.
 */
#include "exchange/write_exchange.h"

#include "exchange/exchange_front_end.h"
#include "exchange/exchange_guard.h"
#include "exchange/exchange_texts.h"
#include "exchange/paced_wait.h"
#include "protocol/frame_marks.h"
#include "protocol/frames.h"
#include "protocol/reply_rules.h"
#include "protocol/setting_rules.h"

namespace orvane {
namespace {

void Finish(WriteResult& result, WriteOutcome outcome, std::string_view status) {
    result.outcome = outcome;
    result.status = status;
}

}  // namespace

WriteResult RunWriteExchange(IExchangeFrontEnd& ui) {
    WriteResult result;
    if (!ui.IsPortOpen() || IsExchangeRunning()) {
        return result;
    }
    const ExchangeRunningScope running;
    ui.BindToOpenConnection();
    ui.EnableExchangeButtons(false);
    ui.SetStatusText("");
    StepProgress(ui, 0, 10, 2);

    // Read after the first stage, whose waits dispatch events, so an edit made during it still
    // counts; later edits do not.
    result.rateText = ui.DataRateText();
    result.frequency = ui.FrequencyText();
    if (!IsFrequencyAllowed(FrequencyValue(result.frequency))) {
        Finish(result, WriteOutcome::kRefused, kWriteRefused);
    } else {
        g_strCommand = BuildQueryFrame("COMMPASS");
        ui.WriteFrame(g_strCommand);
        StepProgress(ui, 10, 50, 20);

        // Taking the text also empties it. The confirmation below needs the whole stripped text to
        // be SUCCESS, so a leftover YES would fail it.
        const std::string ready = ui.TakeReply();
        const std::string rateCode = RateCodeFromText(result.rateText);
        if (IsModuleReady(ready)) {
            g_strCommand = BuildC1C6Frame();
            ui.WriteFrame(g_strCommand);
            g_strCommand = BuildC7Frame(rateCode, result.frequency);
            ui.WriteFrame(g_strCommand);
            StepProgress(ui, 50, 90, 10);
            if (IsWriteConfirmed(ui.TakeReply())) {
                Finish(result, WriteOutcome::kWritten, kWriteSuccess);
            } else {
                Finish(result, WriteOutcome::kNotConfirmed, kWriteNotConfirmed);
            }
        } else {
            // A 1 ms step still lasts one whole 15.625 ms tick, like the 10 ms steps above, so
            // both branches take 40 ticks.
            StepProgress(ui, 50, 90, 1);
            Finish(result, WriteOutcome::kNotReady, kWriteNotReady);
        }
    }
    ui.SetStatusText(result.status);
    ui.SetProgressPos(100);
    ui.EnableExchangeButtons(ui.IsPortOpen());
    return result;
}

}  // namespace orvane
