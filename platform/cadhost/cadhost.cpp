// cadhost [--load MODULE]... [--script FILE] [--headless] [--config-dir DIR]
//         [--registry FILE] [--help] [--version] [DRAWING.dxf]
#include <iostream>
#include <string>
#include <vector>

#include "host_app.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  cadhost::HostOptions options;
  std::string error;
  if (!cadhost::ParseHostOptions(args, options, error)) {
    std::cerr << "cadhost: " << error << '\n' << cadhost::UsageLine() << '\n';
    // Status 2 marks a bad command line, and its message goes to stderr so that stdout carries
    // just the text asked for.
    return 2;
  }
  // Help is tested before version, so with both set only the help is printed.
  if (options.help) {
    std::cout << cadhost::UsageLine() << "\n\n" << cadhost::OptionsHelp();
    return 0;
  }
  if (options.version) {
    std::cout << cadhost::VersionText() << '\n';
    return 0;
  }
  options.endsProcess = true;
  return cadhost::RunHost(options);
}
