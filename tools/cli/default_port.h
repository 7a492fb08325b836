// Which port orvanectl uses when no --port is given. COM1 is, on most PCs, a built-in serial
// port (on a server, the console), so it is never taken blindly:
//   1. the one COM name that the environment maps explicitly (ORVANE_COM<n>, as orvane-sim
//      sets for the program it starts);
//   2. otherwise the one USB serial bridge present whose USB ids are those of a known bridge
//      (tools/cli/known_bridges.h); another USB serial device (a GPS receiver, a modem) is
//      only listed.
// With none or several of the kind that decides, there is no choice: nothing is written, and
// the message lists the candidates with --port examples. Pure: any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "serial/port_names.h"

namespace orvane::cli {

struct DefaultPort {
    std::optional<std::string> port;  // the COM name to use
    std::string message;              // when there is none: why, and what to give instead
};

// `mappings` as ListPortMappings gives them; `command` is the subcommand, for the examples.
DefaultPort ChooseDefaultPort(const std::vector<PortMapping>& mappings,
                              const std::string& command);

}  // namespace orvane::cli
