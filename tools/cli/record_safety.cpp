#include "tools/cli/record_safety.h"

#include <cstdio>

namespace orvane::cli {

std::string RecordPathRefusal(const RecordPathFacts& f) {
    if (!f.regular) return "is not a regular file";
    // A link on the way that another user owns could point the record anywhere (a link in /tmp
    // to /etc). Links of root and of our own are the system's and ours.
    for (const RecordPathFacts::Link& link : f.linksOnTheWay) {
        if (link.uid != 0 && link.uid != f.ourUid) {
            return "lies behind " + link.path + ", a symbolic link of another user (uid " +
                   std::to_string(link.uid) + "); give the real folder";
        }
    }
    const bool ours = f.fileUid == f.ourUid;
    if ((f.fileMode & 02) != 0) {
        return "may be written by anyone (mode " + [&] {
            char text[8];
            std::snprintf(text, sizeof text, "%04o", f.fileMode & 07777);
            return std::string(text);
        }() + "), so the record could be changed behind its back; take the write right of "
              "others away (chmod o-w), or give a different file";
    }
    if (!ours && f.folderSticky && f.folderWorldWritable && f.fileUid != f.folderUid) {
        return "belongs to another user (uid " + std::to_string(f.fileUid) +
               ") in a folder anyone can write to; use a file of your own";
    }
    if (!ours && f.ourUid == 0) {
        return "belongs to another user (uid " + std::to_string(f.fileUid) +
               "), and root does not write into other users' files; use a file of root's own "
               "(or run as that user)";
    }
    if (!ours && f.fileLinks > 1) {
        return "is another user's file with " + std::to_string(f.fileLinks) +
               " names (hard links); use a file of your own";
    }
    return "";
}

}  // namespace orvane::cli
