/*
 * Prepares Qt once for the dialogs: message filter, quit behaviour, German Qt texts and a check of
 * the dialog font. StartPlatform creates the application if there is none and then runs this
 * setup; a missing translation or font does not stop it.
 */
#include "ui/platform.h"

#include <QApplication>
#include <QFontInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>

#include "modal.h"
#include "ui/dialog_units.h"

namespace ui {
namespace {

QtMessageHandler g_previousHandler = nullptr;

void QuietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains(QStringLiteral("This plugin does not support"))) return;
  if (g_previousHandler) g_previousHandler(type, context, message);
}

}  // namespace

bool InstallTranslations() {
  static QTranslator* translator = nullptr;
  if (translator) return true;
  // The application owns the translator. The static is set only after a successful load, so a
  // failed call can be repeated.
  auto* t = new QTranslator(qApp);
  if (!t->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete t;
    return false;
  }
  QCoreApplication::installTranslator(t);
  translator = t;
  return true;
}

bool CheckDialogFont() {
  // QFontInfo reports the font really used, not the one requested, so it reveals a substitution.
  QFontInfo info(DialogFont("MS Sans Serif", 8));
  if (info.family() == QStringLiteral("DejaVu Sans Condensed")) return true;
  std::fprintf(stderr,
               "Die Dialogschrift DejaVu Sans Condensed fehlt (Paket fonts-dejavu-extra); "
               "die Dialoge werden mit %s gezeigt.\n",
               info.family().toUtf8().constData());
  return false;
}

void PreparePlatform() {
  static bool prepared = false;
  // A second installation would store QuietOffscreen as its own previous handler, and forwarding
  // would then recurse without end.
  if (prepared) return;
  prepared = true;
  g_previousHandler = qInstallMessageHandler(QuietOffscreen);
  // Otherwise closing the last visible dialog would ask the application to quit.
  QApplication::setQuitOnLastWindowClosed(false);
  InstallTranslations();
  CheckDialogFont();
}

QApplication& StartPlatform(int& argc, char** argv) {
  // QApplication keeps referring to argc and argv, so both must stay valid as long as it lives.
  if (!qApp) new QApplication(argc, argv);
  PreparePlatform();
  return *static_cast<QApplication*>(QCoreApplication::instance());
}

void SetDrawingView(std::function<QWidget*()> provider) {
  detail::SetDrawingViewProvider(std::move(provider));
}

}  // namespace ui
