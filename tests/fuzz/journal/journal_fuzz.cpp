// Feeds arbitrary bytes to the journal reader and replays them on the host's command line.
// Besides the sanitizers' checks: every event comes from a later line than the one before,
// no typed line or action holds a line end, and the replay ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cad/editor.h"
#include "cad/hostui.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto journal = cadhost::JournalFromBytes(bytes);
  int lastLine = 0;
  for (cadhost::InputEvent event = journal->Next(); event.kind != cadhost::InputEvent::End;
       event = journal->Next()) {
    if (event.lineNumber <= lastLine) std::abort();
    lastLine = event.lineNumber;
    if (event.text.find_first_of("\r\n") != std::string::npos) std::abort();
  }
  // The replay: no command is registered, so every typed line fails the journal at once and
  // the loop ends.
  cadhost::CommandLine& line = cadhost::CommandLine::Instance();
  line.SetOutputSink([](std::string_view) {}, false);
  line.ClearTranscript();
  line.SetInput(cadhost::JournalFromBytes(bytes));
  cadhost::RunCommandLoop();
  line.SetInput(nullptr);
  return 0;
}
