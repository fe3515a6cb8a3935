// Writes the pictures of the module's templates as PNG files into a folder:
//   ui_picture_templates docs/pictures
#include <QApplication>
#include <QDir>
#include <cstdio>

#include "resources/zelvant_resources.h"
#include "template_pictures.h"
#include "ui/platform.h"
#include "ui/resources.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Aufruf: ui_picture_templates ORDNER\n");
    return 2;
  }
  // Must come before the platform starts, since Qt chooses its platform plugin when the
  // application object is created. The last argument 0 keeps a value already set by the caller.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication& app = ui::StartPlatform(argc, argv);
  (void)app;
  void* instance = RegisterZelvantResources();
  if (!instance) return 1;
  // Templates, strings and images are looked up in the current module, so this must precede taking
  // the pictures.
  ui::SetCurrentResourceModule(ui::ModuleFromInstance(instance));
  QDir().mkpath(argv[1]);
  for (const auto& [name, picture] : zelvanttest::TakeTemplatePictures()) {
    QString file = QDir(argv[1]).filePath(QString::fromStdString(name) + ".png");
    if (!picture.save(file, "PNG")) return 1;
    std::printf("%s\n", file.toUtf8().constData());
  }
  UnregisterZelvantResources(instance);
  return 0;
}
