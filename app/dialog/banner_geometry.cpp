/*
 * Does the banner and icon arithmetic on plain structs, without Qt types.
 */
#include "app/dialog/banner_geometry.h"

namespace orvane {

BannerExtent BannerSize(int windowRightInClient) {
    const int width = windowRightInClient + 20;
    const int height = static_cast<int>(static_cast<double>(width) / 5.1);
    return {width, height};
}

BannerPoint CentredIconPosition(const BannerExtent& client, const BannerExtent& icon) {
    // An odd gap puts the extra pixel left and top: 37 - 32 gives 3.
    return {(client.width - icon.width + 1) / 2, (client.height - icon.height + 1) / 2};
}

}  // namespace orvane
