/*
 * Turns the code of a failed automation call into readable text and prints the report on the
 * command line. ComErrorMessage asks the system first and uses FallbackMessage only when the
 * system has no text for the code.
 */
#include <cinttypes>
#include <cstdio>
#include <string>

#include "cad/ads.h"
#include "export/export_page.h"
#include "os/messages.h"

namespace {

// The first code of the range in which automation servers number their own errors.
constexpr uint32_t kDispatchErrorBase = 0x80040200;
constexpr uint32_t kDispatchErrorLast = 0x8004FFFF;

std::string FallbackMessage(uint32_t code) {
  char text[32];
  if (code >= kDispatchErrorBase && code <= kDispatchErrorLast) {
    // The offset from the base is the server's own number: 0x80040205 gives "IDispatch error #5".
    // The largest offset, 0xFDFF, fits 16 bits. The base itself gives 0 and falls through to the
    // unknown error text.
    const auto number = static_cast<uint16_t>(code - kDispatchErrorBase);
    if (number != 0) {
      std::snprintf(text, sizeof text, "IDispatch error #%d", static_cast<int>(number));
      return text;
    }
  }
  std::snprintf(text, sizeof text, "Unknown error 0x%0" PRIX32, code);
  return text;
}

}  // namespace

std::string ComErrorMessage(sheet::HResult code) {
  const auto bits = static_cast<uint32_t>(code);
  std::optional<std::string> text = os::SystemMessageText(bits);
  if (!text) return FallbackMessage(bits);
  // System texts end with CR LF; the report prints them on one line.
  if (text->size() > 1 && text->back() == '\n') {
    // The line feed has to go first to expose the carriage return before it; line breaks inside
    // the text stay.
    text->pop_back();
    if (!text->empty() && text->back() == '\r') text->pop_back();
  }
  return *text;
}

void ReportComError(const sheet::AutomationError& error) {
  acutPrintf("\nOops - hit an error!");
  acutPrintf("\nCode = %08" PRIx32, static_cast<uint32_t>(error.Code()));
  acutPrintf("\nCode meaning = %s", ComErrorMessage(error.Code()).c_str());
  acutPrintf("\nSource = %s", error.Source().c_str());
  acutPrintf("\nDescription = %s\n", error.Description().c_str());
}
