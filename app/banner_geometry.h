// Where the banner is drawn: W = the right edge of the window rectangle in client coordinates
// + 20 pixels, H = W / 5.1 (computed in double, truncated). The picture is stretched to
// W x H from the top-left corner; what lies beyond the client area is clipped.
#pragma once

#include <QPoint>
#include <QSize>

namespace orvane {

QSize BannerSize(int windowRightInClient);

// Where the icon goes in a minimised window: centred, (client - icon + 1) / 2 on each axis.
QPoint CentredIconPosition(const QSize& client, const QSize& icon);

}  // namespace orvane
