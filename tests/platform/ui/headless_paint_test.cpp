// The host's windows headless and with a display: headless, Qt paints no window on its own
// (nobody sees it), while grab() still paints it on request; with a display every repaint
// paints at once. Each case runs in a process of its own (the platform starts once).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>

#include "temp_folder.h"
#include "ui/host_platform.h"

namespace {

class CountingWindow : public QDialog {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    ++paints;
    QPainter(this).fillRect(rect(), Qt::red);
  }
};

// Shows a window, lets the event loop run and repaints it: the paints made so far.
int PaintsOfShownWindow(CountingWindow& window) {
  window.resize(60, 40);
  window.show();
  QApplication::processEvents();
  window.repaint();
  return window.paints;
}

TEST(HeadlessPaint, HeadlessWindowsAreNotPaintedButGrabStillPaintsThem) {
  const TempFolder folder;
  ui::StartHostPlatform(true, folder.Path());
  CountingWindow window;
  EXPECT_EQ(PaintsOfShownWindow(window), 0);
  EXPECT_TRUE(window.isVisible());
  const QImage image = window.grab().toImage();
  EXPECT_EQ(window.paints, 1);
  EXPECT_EQ(image.pixelColor(30, 20), QColor(Qt::red));
}

TEST(HeadlessPaint, WindowsWithADisplayArePaintedAtEachRepaint) {
  const TempFolder folder;
  // The tests' offscreen platform counts as a display chosen by the user.
  ui::StartHostPlatform(false, folder.Path());
  CountingWindow window;
  const int shown = PaintsOfShownWindow(window);
  EXPECT_GE(shown, 1);
  window.repaint();
  EXPECT_EQ(window.paints, shown + 1);
}

}  // namespace
