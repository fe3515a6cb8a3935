#pragma once
// Thrown by CDataExchange::Fail, caught by UpdateData.

namespace ui::detail {
struct ExchangeFailure {};
}  // namespace ui::detail
