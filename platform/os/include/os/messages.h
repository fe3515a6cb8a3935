#pragma once
// The system's message texts for result codes: what the operating system says about a
// status code in the user's language. Only codes the platform actually produces have a
// text; for every other code the lookup finds nothing, and callers build their own text.

#include <cstdint>
#include <optional>
#include <string>

namespace os {

enum class MessageLanguage { German, English };

// The user's language: the first of LC_ALL, LC_MESSAGES and LANG that is set and not
// empty decides; a value starting with "de" gives German, anything else English.
MessageLanguage UserMessageLanguage();

// The text for `code` in `language`, ending with CR LF as system message texts do, or
// nothing when the system has no text for it. Win32 error numbers are found both as
// themselves (2) and in their HRESULT form (0x80070002).
std::optional<std::string> SystemMessageText(uint32_t code, MessageLanguage language);

// The same in the user's language.
std::optional<std::string> SystemMessageText(uint32_t code);

}  // namespace os
