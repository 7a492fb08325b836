// The stable outcome codes of an operation, as orvanectl's --json, the record, the summaries
// and the reports carry them. A code never changes its meaning; new ones may be added. Pure;
// any thread. (tools/cli/outcome_code.h gives an operation its code.)
//
//   read               READ gave a data-rate code and a seven-digit frequency
//   incomplete         READ's reply passed its checks but the values are not whole
//   verified           WRITE confirmed and the read-back holds what was sent
//   written            WRITE confirmed, no read-back asked for (--no-verify)
//   verify-mismatch    WRITE confirmed, the read-back holds other values
//   verify-incomplete  WRITE confirmed, the read-back's values are not whole
//   verify-no-reply    WRITE confirmed, the read-back failed its checks
//   verify-gap         station: WRITE confirmed and the read-back held the values, but the
//                      module missed the PORT? before it (it answered PORT? before): it may
//                      have been swapped, so it is not counted as verified
//   refused            the frequency was refused before the port was touched
//   not-ready          no YES to COMMPASS?          (window: "<!> Please confirm 'Zuv'")
//   not-confirmed      no SUCCESS after C7          ("<!> Failed to Receive success"), and
//                      the read-back (when it ran) does not hold the values sent
//   written-unconfirmed  no SUCCESS after C7, but the read-back holds the values sent: the
//                      module was programmed (a success, not a module to replace)
//   no-reply           READ's reply did not begin with SOH ("<!> Please confirm 'Zuv")
//   not-a-module       READ's reply lacked ZEZOZID  ("<!> Not a RF Moudle")
//   data-error         READ's reply held no data    ("<!> Data Error")
//   port-open-error    the port did not open        ("Port Open Error")
//   removed            the device went away before the operation could end well
//   interrupted        Ctrl-C, SIGTERM or SIGHUP ended it
//   record-error       the record could not take the attempt's line; nothing was sent
//   no-result          a worker ended without saying how its port went
#pragma once

#include <string_view>

namespace orvane::line {

// The codes that count as success: read, verified, written, written-unconfirmed.
bool IsSuccessCode(std::string_view code);

}  // namespace orvane::line
