/*
 * Loads the icon once through a function-local static, registering the resource data before any
 * path is read.
 */
#include "app/qt/app_icon.h"

#include "res/resources.h"

namespace orvane {

const QIcon& AppIcon() {
    static const QIcon icon = [] {
        RegisterResourceData();
        QIcon loaded;
        for (const char* path : kIconResources) {
            loaded.addFile(QString::fromLatin1(path));
        }
        return loaded;
    }();
    return icon;
}

}  // namespace orvane
