// cadhost [--load MODULE]... [--script FILE] [--headless] [--config-dir DIR]
//         [--registry FILE] [DRAWING.dxf]
#include <iostream>
#include <string>
#include <vector>

#include "host_app.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  cadhost::HostOptions options;
  std::string error;
  if (!cadhost::ParseHostOptions(args, options, error)) {
    std::cerr << "cadhost: " << error << '\n'
              << "Aufruf: cadhost [--load MODUL]... [--script JOURNAL] [--headless]"
                 " [--config-dir ORDNER] [--registry DATEI] [ZEICHNUNG.dxf]\n";
    return 2;
  }
  return cadhost::RunHost(options);
}
