// The program's arguments as UTF-8 text, the program name first. On POSIX they are what main()
// got; on Windows they are read from the wide-character command line, so that a path outside
// the system's code page is not turned into "?" on the way in. Main thread, at start.
#pragma once

#include <string>
#include <vector>

namespace orvane {

std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace orvane
