/*
 * Works out pixel sizes and positions for OnPaint, keeping no state between calls.
 */
#include "app/banner_geometry.h"

#include <QPoint>

namespace orvane {

QSize BannerSize(int windowRightInClient) {
    const int width = windowRightInClient + 20;
    // A right edge of 500 gives 520 / 5.1 = 101.96, so 101.
    const int height = static_cast<int>(static_cast<double>(width) / 5.1);
    return {width, height};
}

QPoint CentredIconPosition(const QSize& client, const QSize& icon) {
    return {(client.width() - icon.width() + 1) / 2, (client.height() - icon.height() + 1) / 2};
}

}  // namespace orvane
