/*
 * Keeps one flag that the scope object sets and clears without counting, so two scopes must never
 * overlap.
 */
#include "exchange/exchange_guard.h"

namespace orvane {
namespace {

bool g_exchangeRunning = false;  // user-interface thread only

}  // namespace

bool IsExchangeRunning() { return g_exchangeRunning; }

ExchangeRunningScope::ExchangeRunningScope() { g_exchangeRunning = true; }
ExchangeRunningScope::~ExchangeRunningScope() { g_exchangeRunning = false; }

}  // namespace orvane
