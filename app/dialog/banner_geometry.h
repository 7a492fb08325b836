// Where the banner is drawn: W = the right edge of the window rectangle in client coordinates
// + 20 pixels, H = W / 5.1 (computed in double, truncated). The picture is stretched to
// W x H from the top-left corner; what lies beyond the client area is clipped. Pure
// arithmetic, for both windows.
#pragma once

namespace orvane {

struct BannerExtent {
    int width;
    int height;
    bool operator==(const BannerExtent&) const = default;
};

struct BannerPoint {
    int x;
    int y;
    bool operator==(const BannerPoint&) const = default;
};

BannerExtent BannerSize(int windowRightInClient);

// Where the icon goes in a minimised window: centred, (client - icon + 1) / 2 on each axis.
BannerPoint CentredIconPosition(const BannerExtent& client, const BannerExtent& icon);

}  // namespace orvane
