// Feeds arbitrary bytes to the menu reader. Besides the sanitizers' checks: a refusal says
// why; what is read holds the limits (pull-downs, items, depth), has UTF-8 texts only, and
// its macros split into lines without a separator left in them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "menu_file.h"
#include "os/text.h"

namespace {

// Walks the items without recursion, as deep as they go; counts them.
void Check(const std::vector<cadhost::MenuItem>& top, size_t& items) {
  std::vector<std::pair<const std::vector<cadhost::MenuItem>*, int>> pending{{&top, 0}};
  while (!pending.empty()) {
    const auto [list, depth] = pending.back();
    pending.pop_back();
    if (depth > cadhost::kMaxMenuDepth) std::abort();
    for (const cadhost::MenuItem& item : *list) {
      ++items;
      if (!os::IsValidUtf8(item.label) || !os::IsValidUtf8(item.macro)) std::abort();
      for (const std::string& line : cadhost::ParseMacro(item.macro).lines) {
        if (line.find(';') != std::string::npos) std::abort();
      }
      if (!item.children.empty()) pending.emplace_back(&item.children, depth + 1);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string reason;
  const auto menus = cadhost::ParseMenuText(bytes, reason);
  if (!menus) {
    if (reason.empty()) std::abort();
    return 0;
  }
  if (menus->size() > cadhost::kMaxPullDowns) std::abort();
  size_t items = 0;
  for (const cadhost::PullDownMenu& menu : *menus) {
    if (menu.title.empty() || !os::IsValidUtf8(menu.title)) std::abort();
    Check(menu.items, items);
  }
  if (items > cadhost::kMaxMenuItems) std::abort();
  return 0;
}
