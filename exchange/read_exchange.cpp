/*
 * Sends two frames in turn, drops the answer to the first and judges the answer to the second in
 * stages, where the first failing check decides the outcome. The paced waits between these steps
 * are what let reply bytes arrive. The read frame stays in g_strCommand afterwards.
 */
#include "exchange/read_exchange.h"

#include "exchange/exchange_front_end.h"
#include "exchange/exchange_guard.h"
#include "exchange/exchange_texts.h"
#include "exchange/paced_wait.h"
#include "protocol/frame_marks.h"
#include "protocol/frames.h"
#include "protocol/setting_rules.h"

namespace orvane {
namespace {

// Runs the checks in order, pacing the bar between them; fills `result`.
void Judge(IExchangeFrontEnd& ui, std::string collected, ReadResult& result) {
    ReadReplyJudge judge(std::move(collected));
    if (!judge.HeadCheck()) {
        result.outcome = ReadOutcome::kNoReply;
        result.status = kReadNoReply;
        return;
    }
    StepProgress(ui, 70, 85, 1);
    if (!judge.HeaderCheck()) {
        result.outcome = ReadOutcome::kNotModule;
        result.status = kReadNotModule;
        return;
    }
    StepProgress(ui, 85, 95, 1);
    if (!judge.DataCheck()) {
        result.outcome = ReadOutcome::kNoData;
        result.status = kReadNoData;
        return;
    }
    result.outcome = ReadOutcome::kRead;
    result.fields = judge.Fields();
    result.rateText = RateTextFromCode(result.fields.rateCode);
    result.resultText = "Baud-rate : " + result.rateText + " / Frequency : " +
                        result.fields.megahertz + "." + result.fields.subMegahertz;
}

}  // namespace

ReadResult RunReadExchange(IExchangeFrontEnd& ui) {
    ReadResult result;
    // Must come before the scope, whose destructor would clear the flag of an exchange already
    // running.
    if (!ui.IsPortOpen() || IsExchangeRunning()) {
        return result;
    }
    const ExchangeRunningScope running;
    ui.BindToOpenConnection();
    ui.EnableExchangeButtons(false);
    ui.SetStatusText("");

    g_strCommand = BuildQueryFrame("PORT");
    ui.WriteFrame(g_strCommand);
    StepProgress(ui, 0, 30, 6);
    // Left in place, it would stand in front of the reply taken below.
    ui.EmptyReply();  // the answer to PORT? is dropped unread

    g_strCommand = BuildReadFrame();
    ui.WriteFrame(g_strCommand);
    StepProgress(ui, 30, 70, 10);

    // The reply is taken once, before the paced stages in Judge(), so bytes arriving during those
    // are not judged.
    Judge(ui, ui.TakeReply(), result);
    if (result.outcome == ReadOutcome::kRead) {
        // The bar stays at 94, the last position Judge() set, until the user has seen the box.
        ui.ShowResultBox(result.resultText);
    } else {
        ui.SetStatusText(result.status);
    }
    ui.SetProgressPos(100);
    ui.EnableExchangeButtons(ui.IsPortOpen());
    return result;
}

}  // namespace orvane
