// Benchmark of opening the configuration dialog until its title block tab is shown, on two
// drawings: the DXF benchmark drawing (about 200,000 entities, one title block candidate
// inserted 2,000 times) and a drawing of 5,000 block definitions with attributes, each
// inserted once. The title block tab fills its lists from every candidate's last insertion.
// Beside it, in the same run, the peer: the same lists filled with one search of the list
// per added tag and list (a tag is added unless an entry equals it), the way a list without
// an index of its entries does it. Prints both times and their ratio.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "cad/dxf/drawing.h"
#include "cad/dbopened.h"
#include "config/config_dialog.h"
#include "drawing/title_data.h"
#include "drawing_builder.h"
#include "host/combo_box_utils.h"
#include "host/drawing_utils.h"
#include "resources/zelvant_resources.h"
#include "settings/export_settings.h"
#include "ui/journal.h"
#include "ui/platform.h"
#include "ui/resources.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The peer's filling of the title block tab's lists: for every candidate its name, then the
// tags of its last insertion, each added to each list after a search of that list.
void FillListsWithSearchPerTag(CTitleBlockTab& tab) {
  auto list = [&tab](int id) { return dynamic_cast<CComboBox*>(tab.GetDlgItem(id)); };
  CComboBox* blocks = list(249);
  std::vector<CComboBox*> tagLists = {list(250), list(251), list(247), list(253), list(248),
                                      list(225)};
  AcDbObjectIdArray ids;
  ForEachTitleBlockCandidate(acdbHostApplicationServices()->workingDatabase(),
                             [&](const AcDbBlockTableRecord& record) {
                               AddComboStringOnce(*blocks, record.name());
                               CollectLastInsertionAttributeIds(record, ids);
                             });
  for (const AcDbObjectId id : ids) {
    AcDbOpened<AcDbAttribute> attribute(id, AcDb::kForRead);
    if (attribute.status() != Acad::eOk) continue;
    const std::string tag = TakeHostText(attribute->tag());
    for (CComboBox* box : tagLists) AddComboStringOnce(*box, tag);
  }
}

// Cancels the dialog as soon as it is shown, after taking the time and running `atShown`.
class CancelWhenShown : public ui::JournalSource {
 public:
  explicit CancelWhenShown(std::function<void()> atShown) : atShown_(std::move(atShown)) {}
  bool IsJournal() const override { return true; }
  ui::JournalEvent Next() override {
    if (!shown_) {
      shown_ = true;
      openSeconds = Since(start);
      if (atShown_) atShown_();
    }
    ui::JournalEvent event;
    event.kind = ui::JournalEvent::Escape;
    return event;
  }
  void Fail(const ui::JournalEvent&, const std::string& reason) override {
    std::fprintf(stderr, "%s\n", reason.c_str());
  }
  Clock::time_point start = Clock::now();
  double openSeconds = 0;

 private:
  std::function<void()> atShown_;
  bool shown_ = false;
};

struct Result {
  double openSeconds = 0;
  double peerFillSeconds = 0;
  double ownFillSeconds = 0;
  int blockEntries = 0;
  int tagEntries = 0;
};

Result OpenOnTitleBlockTab(bool withPeer) {
  Result result;
  int tabIndex = 1;
  CConfigDialog* opened = nullptr;
  CancelWhenShown journal([&] {
    CTitleBlockTab& tab = opened->titleBlockTab;
    auto count = [&tab](int id) { return dynamic_cast<CComboBox*>(tab.GetDlgItem(id))->GetCount(); };
    result.blockEntries = count(249);
    result.tagEntries = count(250);
    Clock::time_point start = Clock::now();
    if (withPeer) {
      tab.ClearLists();
      FillListsWithSearchPerTag(tab);
      result.peerFillSeconds = Since(start);
    }
    tab.ClearLists();
    start = Clock::now();
    tab.ListTitleBlocks();
    result.ownFillSeconds = Since(start);
  });
  ui::SetJournalSource(&journal);
  journal.start = Clock::now();
  {
    CConfigDialog dialog(nullptr, zelvant::kConfigDialogTitle, tabIndex, "");
    opened = &dialog;
    dialog.DoModal();
  }
  ui::SetJournalSource(nullptr);
  result.openSeconds = journal.openSeconds;
  return result;
}

// 5,000 block definitions, each with two shared tags and one of its own, inserted once.
std::unique_ptr<AcDbDatabase> ManyTitleBlocks(int count) {
  DrawingBuilder builder;
  for (int i = 0; i < count; ++i) {
    const std::string own = "TAG" + std::to_string(i);
    const AcDbObjectId block = builder.AddBlock("BLOCK" + std::to_string(i), {"ZNR", "BEN1", own});
    builder.Insert(block, {{"ZNR", "1"}, {"BEN1", "Teil"}, {own, "x"}});
  }
  return builder.Release();
}

void Print(const char* drawing, const Result& r) {
  std::printf("%-34s %8.3f s  (%d blocks, %d tags)\n", drawing, r.openSeconds, r.blockEntries,
              r.tagEntries);
  std::printf("  %-32s %8.3f s\n", "lists, own filling", r.ownFillSeconds);
  std::printf("  %-32s %8.3f s   ratio %.1f\n", "lists, peer: search per tag", r.peerFillSeconds,
              r.ownFillSeconds > 0 ? r.peerFillSeconds / r.ownFillSeconds : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s BENCH_DXF_SCRIPTS WORK_DIR PYTHON [CANDIDATES [nopeer]]\n",
                 argv[0]);
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each line as soon as it is measured
  const std::string scripts = argv[1], work = argv[2], python = argv[3];
  const int candidates = argc > 4 ? std::atoi(argv[4]) : 5000;
  const bool withPeer = !(argc > 5 && std::string(argv[5]) == "nopeer");
  ui::StartPlatform(argc, argv);
  void* instance = RegisterZelvantResources();
  if (instance == nullptr) return 1;
  const ui::ResourceOverride resources(ui::ModuleFromInstance(instance));
  GetExportSettings().TitleBlockname = "";

  std::filesystem::create_directories(work);
  const std::string drawingPath = work + "/bench.dxf";
  if (!std::filesystem::exists(drawingPath)) {
    const std::string command = python + " " + scripts + "/make_bench_drawing.py " + drawingPath;
    if (std::system(command.c_str()) != 0) return 1;
  }
  dxf::ReadResult read = dxf::ReadDrawingFile(drawingPath);
  if (!read.drawing) {
    std::fprintf(stderr, "%s\n", read.reason.c_str());
    return 1;
  }
  acdbHostApplicationServices()->setWorkingDatabase(read.drawing->database());
  std::printf("opening the configuration dialog on its title block tab (goal: under 0.5 s)\n");
  Print("bench.dxf (200,000 entities)", OpenOnTitleBlockTab(withPeer));

  const std::unique_ptr<AcDbDatabase> many = ManyTitleBlocks(candidates);
  acdbHostApplicationServices()->setWorkingDatabase(many.get());
  const std::string name = std::to_string(candidates) + " title block candidates";
  Print(name.c_str(), OpenOnTitleBlockTab(withPeer));
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  return 0;
}
