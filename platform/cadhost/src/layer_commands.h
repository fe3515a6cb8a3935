#pragma once
// The layers of the current drawing as the host's commands change them: LAYER opens the
// layer dialog, -LAYER changes layers on the command line (for journals and macros), and
// CLAYER sets the current layer. Every change goes through the drawing database's layer
// records inside the running command, so it marks the drawing changed and is saved with it.

#include <cstdint>
#include <string>
#include <vector>

class AcDbDatabase;

namespace cadhost {

void RegisterLayerCommands();

struct LayerState {
  std::string name;
  int color = 7;
  bool off = false;
  bool frozen = false;
  bool locked = false;
};

// The layers of `database` in table order.
std::vector<LayerState> ReadLayers(const AcDbDatabase& database);

enum class LayerChange { On, Off, Freeze, Thaw, Lock, Unlock, Color };

// Changes the layer `name` (case ignored); `color` is for LayerChange::Color. False with a
// German `error` for an unknown layer, a colour outside 1..255, or freezing the current
// layer.
bool ChangeLayer(AcDbDatabase& database, const std::string& name, LayerChange change, int color,
                 std::string& error);
// Makes `name` the current layer; false with `error` for an unknown or frozen layer.
bool SetCurrentLayer(AcDbDatabase& database, const std::string& name, std::string& error);

// Layers that were only switched on or off since the view last showed the drawing: when
// the drawing's change count went from `shown` to its count now by such switches alone
// (and changes of the current layer, which draw nothing), returns true with the layers and
// their new states (off: true), and forgets them.
bool TakeLayerSwitches(const AcDbDatabase& database, uint64_t shown,
                       std::vector<std::pair<std::string, bool>>& switches);

// True when `name` matches `pattern`: '*' any run, '?' one character, case ignored; a
// pattern without wildcards matches a part of the name.
bool LayerFilterMatches(const std::string& pattern, const std::string& name);

}  // namespace cadhost
