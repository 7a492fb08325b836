// Where each bridge of a station stands: a sequence of the events a station reports, and what
// each port's tile says after each; counts per tile and for the line; events for ports the
// plan does not hold.
#include "line/station_tiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::line {
namespace {

// Tiles keep the order of the plan, so the tests reach COM3 as Tiles()[0] and COM4 as Tiles()[1].
// The last string of each entry is what the tile text shows as the values to program.
StationTiles TwoBridges() {
    return StationTiles({{"COM3", "line-3", "1200 / 420.0000"}, {"COM4", "", "512 / 457.5750"}});
}

// The two flags are ok and interrupted, in that order. A passed tile's text shows the planned
// values, a failed one's shows the message.
TileModule Passed(int number) { return {number, true, false, "verified", "success, verified"}; }
TileModule Failed(int number) {
    return {number, false, false, "not-ready", "<!> Please confirm 'Zuv'"};
}

TEST(StationTiles, EachEventLeavesTheTileSayingWhereItsBridgeStands) {
    StationTiles tiles = TwoBridges();
    // The steps run in order on the same tiles, and each text depends on what came before, so they
    // cannot be reordered. "programming" carries no number: the tile shows one more than the last
    // module ended, #2 after "pass 1". The failure message is kept for "still-in 2", and the last
    // module, #3, is remembered across the "no-bridge" step.
    const struct {
        const char* event;  // a state word, "pass N" or "fail N" or "stop N"
        TileState state;
        const char* word;
        const char* text;
    } steps[] = {
        {"waiting", TileState::kWaiting, "WAITING", "waiting for a module"},
        {"programming", TileState::kProgramming, "PROGRAMMING", "#1 programming 1200 / 420.0000"},
        {"pass 1", TileState::kPassed, "PASS", "#1 1200 / 420.0000 verified - replace the module"},
        {"remove", TileState::kPassed, "PASS", "#1 1200 / 420.0000 verified - replace the module"},
        {"waiting", TileState::kWaiting, "WAITING", "waiting for a module (last: #1 PASS)"},
        {"programming", TileState::kProgramming, "PROGRAMMING", "#2 programming 1200 / 420.0000"},
        {"fail 2", TileState::kFailed, "FAIL", "#2 <!> Please confirm 'Zuv' - replace the module"},
        {"still-in 2", TileState::kStillIn, "FAIL",
         "#2 is still in the bridge: pull it out to go on (<!> Please confirm 'Zuv')"},
        {"other", TileState::kProgramming, "PROGRAMMING",
         "another module is in the bridge: programming it"},
        {"stop 3", TileState::kInterrupted, "INTERRUPTED", "#3 interrupted - check the module"},
        {"no-bridge /dev/ttyUSB0: no such device", TileState::kNoBridge, "NO BRIDGE",
         "the port does not open; waiting for it (/dev/ttyUSB0: no such device)"},
        {"waiting", TileState::kWaiting, "WAITING", "waiting for a module (last: #3 INTERRUPTED)"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.event);
        const std::string event = step.event;
        // rfind with position 0 matches only at the start of the word. The prefixes are five
        // characters with their space, so substr(5) leaves the number: "pass 1" gives 1.
        if (event.rfind("pass ", 0) == 0) {
            EXPECT_TRUE(tiles.ModuleEnded("COM3", Passed(std::stoi(event.substr(5)))));
        } else if (event.rfind("fail ", 0) == 0) {
            EXPECT_TRUE(tiles.ModuleEnded("COM3", Failed(std::stoi(event.substr(5)))));
        } else if (event.rfind("stop ", 0) == 0) {
            EXPECT_TRUE(tiles.ModuleEnded(
                "COM3", {std::stoi(event.substr(5)), false, true, "interrupted", "interrupted"}));
        } else {
            // The result is not checked, because some steps, such as "remove" after a pass, leave
            // the tile as it was.
            tiles.State("COM3", event);
        }
        const Tile& tile = tiles.Tiles()[0];
        EXPECT_EQ(tile.state, step.state);
        EXPECT_STREQ(TileStateWord(tile.state), step.word);
        EXPECT_EQ(TileText(tile), step.text);
        // COM4 is sent no event in this test, so it has to keep the state it began with.
        EXPECT_EQ(tiles.Tiles()[1].state, TileState::kWaiting) << "the other bridge moved";
    }
    EXPECT_EQ(tiles.Tiles()[0].passed, 1);
    EXPECT_EQ(tiles.Tiles()[0].failed, 2) << "a failed and an interrupted module";
}

// Module numbers run per bridge, so both ports have a #1, and the line's totals are sums over the
// tiles: 1 + 2 passed, 0 + 1 failed.
TEST(StationTiles, CountsPerBridgeAndForTheLine) {
    StationTiles tiles = TwoBridges();
    tiles.ModuleEnded("COM3", Passed(1));
    tiles.ModuleEnded("COM4", Passed(1));
    tiles.ModuleEnded("COM4", Failed(2));
    tiles.ModuleEnded("COM4", Passed(3));
    EXPECT_EQ(tiles.Tiles()[0].passed, 1);
    EXPECT_EQ(tiles.Tiles()[1].passed, 2);
    EXPECT_EQ(tiles.Tiles()[1].failed, 1);
    EXPECT_EQ(tiles.Passed(), 3);
    EXPECT_EQ(tiles.Failed(), 1);
    // The text speaks of the last module only; the failure of #2 remains in the count.
    EXPECT_EQ(TileText(tiles.Tiles()[1]), "#3 512 / 457.5750 verified - replace the module");
}

// State and ModuleEnded return whether a tile changed, so a front end can tell from false that
// there is nothing to redraw.
TEST(StationTiles, WhatIsNotOnThePlanOrNoStateChangesNothing) {
    StationTiles tiles = TwoBridges();
    EXPECT_FALSE(tiles.State("COM9", "programming"));
    EXPECT_FALSE(tiles.ModuleEnded("COM9", Passed(1)));
    // A tile starts out waiting, before any event has come.
    EXPECT_FALSE(tiles.State("COM3", "waiting")) << "already waiting";
    EXPECT_FALSE(tiles.State("COM3", "remove"));
    EXPECT_FALSE(tiles.State("COM3", "something new"));
    EXPECT_TRUE(tiles.State("COM3", "no-bridge busy"));
    // The state stays the same, but the detail is part of what the tile shows, so a new reason
    // counts as a change.
    EXPECT_TRUE(tiles.State("COM3", "no-bridge held by minicom")) << "another reason";
    // Counts move only when a module ends on a planned port; the pass reported for COM9 went
    // nowhere.
    EXPECT_EQ(tiles.Passed() + tiles.Failed(), 0);
}

}  // namespace
}  // namespace orvane::line
