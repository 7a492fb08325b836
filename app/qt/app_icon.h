// IDR_MAINFRAME: the program's icon in all its sizes, decoded on first use and kept for the
// program's life. User-interface thread.
#pragma once

#include <QIcon>

namespace orvane {

const QIcon& AppIcon();

}  // namespace orvane
