#include "ui/help.h"

#include "cad/documents.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <cstdio>
#include <cstdlib>

namespace ui {
namespace {

// A popup text next to a control; closes at the next key or mouse press anywhere.
class Popup : public QLabel {
 public:
  explicit Popup(const QString& text) : QLabel(text, nullptr, Qt::ToolTip | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWordWrap(true);
    setMaximumWidth(360);
    setMargin(6);
    setStyleSheet("QLabel { background: #ffffe1; color: black; border: 1px solid black; }");
    qApp->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress) close();
    return false;
  }
};

class BuiltInViewer : public HelpViewer {
 public:
  QWidget* ShowPopup(QWidget* control, const QString& text) override {
    auto* popup = new Popup(text);
    popup->adjustSize();
    QPoint at = control ? control->mapToGlobal(QPoint(0, control->height() + 2)) : QPoint(0, 0);
    popup->move(at);
    popup->show();
    return popup;
  }
};

struct HelpState {
  HelpViewerLookup lookup = [] { return std::make_unique<BuiltInViewer>(); };
  bool looked = false;
  std::unique_ptr<HelpViewer> viewer;
  QPointer<QWidget> popup;
  QString popupText;
  QPointer<QTextBrowser> window;
  std::string topicFile;
};

HelpState& state() {
  static HelpState s;
  return s;
}

HelpViewer* Viewer() {
  HelpState& s = state();
  if (!s.looked) {
    s.looked = true;
    s.viewer = s.lookup ? s.lookup() : nullptr;
  }
  return s.viewer.get();
}

// "FILE::/inner/path" -> the file inside the help folder.
std::string InnerFile(const std::string& helpFile, std::string inner) {
  while (!inner.empty() && (inner[0] == '/' || inner[0] == '\\')) inner.erase(0, 1);
  QFileInfo info(QString::fromStdString(helpFile));
  if (info.isFile()) {
    std::fprintf(stderr, "Die Hilfedatei %s ist eine kompilierte Hilfe; diese Plattform liest "
                 "nur den Hilfeordner gleichen Namens.\n", helpFile.c_str());
    return {};
  }
  return helpFile + "/" + inner;
}

bool ParseNumber(const QString& text, uint32_t& number) {
  bool ok = false;
  qulonglong v = text.trimmed().toULongLong(&ok, 0);
  if (!ok || v > 0xFFFFFFFFull) return false;
  number = static_cast<uint32_t>(v);
  return true;
}

// When the dialog that owns the help window goes (it hides before it is destroyed), the help
// window moves to the dialog's own owner, so the user can read on.
class OwnerWatch : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

OwnerWatch& TheOwnerWatch() {
  static OwnerWatch* const watch = new OwnerWatch;  // lives as long as the program
  return *watch;
}

// The window a help window belongs to: the topmost modal dialog, else the host's window.
QWidget* HelpOwner() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  auto* view = static_cast<QWidget*>(acedGetAcadDwgView());
  return view ? view->window() : nullptr;
}

// Right of the owner when there is room, else left of it, always inside the screen.
void PlaceBeside(QWidget& window, const QWidget* owner) {
  QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect room = screen->availableGeometry();
  QRect frame(QPoint(0, 0), window.size().boundedTo(room.size()));
  if (owner != nullptr) {
    const QRect beside = owner->frameGeometry();
    frame.moveTopLeft(QPoint(beside.right() + 8, beside.top()));
    if (frame.right() > room.right()) frame.moveRight(beside.left() - 8);
  } else {
    frame.moveCenter(room.center());
  }
  frame.moveLeft(std::clamp(frame.left(), room.left(), room.right() - frame.width() + 1));
  frame.moveTop(std::clamp(frame.top(), room.top(), room.bottom() - frame.height() + 1));
  window.resize(frame.size());
  window.move(frame.topLeft());
}

}  // namespace

void SetHelpViewerLookup(HelpViewerLookup lookup) {
  HelpState& s = state();
  s.lookup = lookup ? std::move(lookup) : HelpViewerLookup([] { return std::make_unique<BuiltInViewer>(); });
  s.looked = false;
  s.viewer.reset();
}

std::optional<std::string> ReadPopupText(const std::string& path, uint32_t number) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
  constexpr qint64 kMaxSize = 16 * 1024 * 1024;
  if (file.size() > kMaxSize) return std::nullopt;
  const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
  bool inTopic = false;
  QStringList text;
  for (const QString& raw : lines) {
    QString line = raw;
    line.remove('\r');
    if (line.startsWith(".topic")) {
      if (inTopic) break;
      uint32_t n = 0;
      inTopic = ParseNumber(line.mid(6), n) && n == number;
      continue;
    }
    if (inTopic) text << line;
  }
  if (!inTopic) return std::nullopt;
  return text.join('\n').trimmed().toStdString();
}

QWidget* HtmlHelp(QWidget* caller, const std::string& address, uint32_t command,
                  const uint32_t* data) {
  if (command != HH_TP_HELP_WM_HELP && command != HH_TP_HELP_CONTEXTMENU) return nullptr;
  // A new request replaces the popup of the last one.
  if (state().popup) state().popup->close();
  HelpViewer* viewer = Viewer();
  if (!viewer || !caller || !data) return nullptr;
  int controlId = caller->property("ui_control_id").toInt();
  uint32_t number = 0;
  for (const uint32_t* pair = data; pair[0] != 0 || pair[1] != 0; pair += 2) {
    if (static_cast<int>(pair[0]) == controlId) {
      number = pair[1];
      break;
    }
  }
  if (number == 0) return nullptr;
  size_t split = address.find("::");
  if (split == std::string::npos) return nullptr;
  std::string path = InnerFile(address.substr(0, split), address.substr(split + 2));
  auto text = path.empty() ? std::nullopt : ReadPopupText(path, number);
  if (!text) return nullptr;
  HelpState& s = state();
  if (s.popup) s.popup->close();
  s.popup = viewer->ShowPopup(caller, QString::fromStdString(*text));
  s.popupText = QString::fromStdString(*text);
  return s.popup;
}

bool OwnerWatch::eventFilter(QObject* watched, QEvent* event) {
  QPointer<QTextBrowser>& help = state().window;
  if (event->type() != QEvent::Hide || !help || help->parentWidget() != watched) return false;
  auto* dialog = static_cast<QWidget*>(watched);
  QWidget* next = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
  const QRect frame = help->geometry();
  help->setParent(next, Qt::Window);
  help->setGeometry(frame);
  help->show();
  return false;
}

bool ShowHelpTopic(const std::string& helpFile, const std::string& topic) {
  std::string inner = topic;
  if (QFileInfo(QString::fromStdString(inner)).suffix().isEmpty()) inner += ".htm";
  std::string path = InnerFile(helpFile, inner);
  if (path.empty() || !QFileInfo::exists(QString::fromStdString(path))) return false;
  HelpState& s = state();
  // A modal dialog blocks every window but its own: the help window belongs to the dialog
  // it is asked from (the topmost modal one), else to the host's main window, so that it
  // takes clicks while the dialog stays open and closes with its owner.
  QWidget* owner = HelpOwner();
  if (s.window && s.window->parentWidget() != owner) {
    s.window->setParent(owner, Qt::Window);
    PlaceBeside(*s.window, owner);
  }
  if (owner != nullptr && owner->isModal()) owner->installEventFilter(&TheOwnerWatch());
  if (!s.window) {
    s.window = new QTextBrowser(owner);  // owned by its window, or deleted when closed
    s.window->setWindowFlag(Qt::Window);
    s.window->setAttribute(Qt::WA_DeleteOnClose);
    s.window->setObjectName(QStringLiteral("helpWindow"));
    s.window->resize(640, 480);
    PlaceBeside(*s.window, owner);
  }
  s.window->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
  s.window->setWindowTitle(s.window->documentTitle().isEmpty() ? QStringLiteral("Hilfe")
                                                               : s.window->documentTitle());
  s.window->show();
  s.topicFile = path;
  return true;
}

std::string CurrentHelpPopupText() {
  HelpState& s = state();
  return s.popup && s.popup->isVisible() ? s.popupText.toStdString() : std::string();
}

std::string CurrentHelpTopicFile() {
  HelpState& s = state();
  return s.window ? s.topicFile : std::string();
}

void CloseHelpWindows() {
  HelpState& s = state();
  if (s.popup) s.popup->close();
  if (s.window) s.window->close();
}

}  // namespace ui
