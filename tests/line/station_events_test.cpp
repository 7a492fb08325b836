// A station's event stream as a front end reads it: events with and without a detail, an
// operation object as orvanectl prints it, the summary, and lines that are none of these.
#include "line/station_events.h"

#include <gtest/gtest.h>

namespace orvane::line {
namespace {

using Kind = StationOutputLine::Kind;

// State and detail come back joined by one space, "still-in" and "4" as "still-in 4", which is the
// form the station tiles take their events in.
TEST(StationEvents, EventsCarryTheirStateAndDetail) {
    const StationOutputLine still = ReadStationOutputLine(
        R"({"schema":1,"entry":"event","run":"00112233445566778899aabbccddeeff",)"
        R"("time":"2027-01-04T10:00:00.000Z","port":"COM3","label":"left","state":"still-in",)"
        R"("detail":"4"})");
    EXPECT_EQ(still.kind, Kind::kEvent);
    EXPECT_EQ(still.port, "COM3");
    EXPECT_EQ(still.state, "still-in 4");
    // Without a detail the state stands alone, with no trailing space; run, time and label may be
    // absent too.
    const StationOutputLine waiting = ReadStationOutputLine(
        R"({"schema":1,"entry":"event","port":"/dev/ttyUSB0","state":"waiting"})");
    EXPECT_EQ(waiting.kind, Kind::kEvent);
    EXPECT_EQ(waiting.state, "waiting");
}

// The line's attempt becomes the module's number and its outcome the module's code. An outcome of
// "interrupted" also sets the interrupted flag, which tells a stopped module from a failed one, as
// both have ok false.
TEST(StationEvents, AnOperationSaysHowItsModuleEnded) {
    const StationOutputLine failed = ReadStationOutputLine(
        R"({"schema":1,"entry":"operation","run":"00112233445566778899aabbccddeeff",)"
        R"("attempt":7,"port":"COM4","unit":"A-7","outcome":"not-ready","ok":false,)"
        R"("message":"<!> Please confirm 'Zuv'\u001b[2J","exitStatus":1})");
    ASSERT_EQ(failed.kind, Kind::kOperation);
    EXPECT_EQ(failed.port, "COM4");
    EXPECT_EQ(failed.unit, "A-7");
    EXPECT_EQ(failed.module.number, 7);
    EXPECT_FALSE(failed.module.ok);
    EXPECT_FALSE(failed.module.interrupted);
    EXPECT_EQ(failed.module.code, "not-ready");
    EXPECT_EQ(failed.module.message, "<!> Please confirm 'Zuv'\x1b[2J") << "bytes kept as given";
    const StationOutputLine stopped = ReadStationOutputLine(
        R"({"entry":"operation","attempt":2,"port":"COM4","outcome":"interrupted","ok":false})");
    EXPECT_TRUE(stopped.module.interrupted);
}

TEST(StationEvents, TheSummaryAndWhatIsNoneOfThem) {
    EXPECT_EQ(ReadStationOutputLine(R"({"entry":"summary","exitStatus":143})").exitStatus, 143);
    // Each text breaks one thing: no JSON object, an entry kind that is not reported, a missing
    // port or ok, or a field of the wrong type, such as attempt "1" or state 7. A wrong type
    // rejects the whole line instead of falling back to a default.
    for (const char* other : {"", "not json", "[1,2]", R"({"entry":"attempt","port":"COM3"})",
                              R"({"entry":"event","state":"waiting"})",
                              R"({"entry":"operation","attempt":"1","port":"COM3","ok":true})",
                              R"({"entry":"operation","attempt":1,"port":"COM3"})",
                              R"({"entry":"event","port":"COM3","state":7})"}) {
        EXPECT_EQ(ReadStationOutputLine(other).kind, Kind::kOther) << other;
    }
}

}  // namespace
}  // namespace orvane::line
