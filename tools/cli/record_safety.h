// Whether a record file may be written into, from what the system says of it and of the path
// to it: the rule a careful administrator applies before a program writes into a file another
// user could have prepared for it. Pure; the platform's record code gathers the facts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvane::cli {

struct RecordPathFacts {
    uint32_t ourUid = 0;  // the effective user the program writes as
    // The file as opened.
    bool regular = true;
    uint32_t fileUid = 0;
    uint32_t fileMode = 0644;  // the permission bits
    uint32_t fileLinks = 1;    // hard links
    // The folder holding it.
    uint32_t folderUid = 0;
    bool folderSticky = false;
    bool folderWorldWritable = false;
    // Symbolic links met on the way to the folder (each folder of the path that is a link),
    // with their owners.
    struct Link {
        std::string path;
        uint32_t uid = 0;
    };
    std::vector<Link> linksOnTheWay;
};

// Empty when the record may be used; otherwise why not, worded to follow "it ..." ("is not a
// regular file", ...), with what to do.
std::string RecordPathRefusal(const RecordPathFacts& facts);

}  // namespace orvane::cli
