#pragma once
// The Qt windows behind framework dialogs: the client that holds the controls (and paints
// and answers help requests for its dialog), and the top-level window around it.

#include <QDialog>
#include <functional>

class CDialog;
class QPainter;

namespace ui::detail {

class ClientWidget : public QWidget {
 public:
  ClientWidget(CDialog* owner, QWidget* parent);
  // Painted before the dialog's own painting (wizard pages: background, watermark).
  std::function<void(QPainter&)> background;
  CDialog* owner() const { return owner_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  CDialog* owner_;
};

// A top-level window: Enter presses the default button (or sends IDOK), Escape and closing
// send IDCANCEL; both go through the owner's command handling.
class DialogWindow : public QDialog {
 public:
  DialogWindow(QWidget* parent, std::function<void(int)> command);
  void reject() override;
  void accept() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  std::function<void(int)> command_;
};

}  // namespace ui::detail
