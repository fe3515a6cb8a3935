/*
 * Turns the result code of a late-bound call into either a returned value or a thrown
 * AutomationError.
 */
#include "sheet/automation.h"

namespace sheet {

Variant Call(const Ref<Dispatch>& object, DispId id, InvokeKind kind,
             std::span<const Variant> args) {
  if (!object) throw AutomationError(hr::kPointer);
  Variant result;
  ExceptionInfo exception;
  const HResult code = object->Invoke(id, kind, args, &result, &exception);
  // Only negative codes are failures, so a success code other than kOk returns the result as well.
  if (!Failed(code)) return result;
  if (code != hr::kException) throw AutomationError(code);
  const HResult reported = Failed(exception.code) ? exception.code : hr::kException;
  throw AutomationError(reported, ErrorInfo{std::move(exception.source),
                                            std::move(exception.description)});
}

}  // namespace sheet
