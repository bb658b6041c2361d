// The user guide: a window of its own that shows the guide bundled in the program's
// resources (so it works offline), with its contents, links, Back and Forward. The guide
// takes the page "Mouse and Keyboard" in whole, so both always say the same.
#pragma once

#include <QString>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

class QAction;
class QMainWindow;
class QMenu;
class QPushButton;

namespace turnel {

// The guide's pages in the resources.
inline constexpr const char* kGuideUrl = "qrc:/help/guide.html";
inline constexpr const char* kMouseKeyboardUrl = "qrc:/help/mouse_keyboard.html";

// The guide as it is shown: guide.html with the page "Mouse and Keyboard" put in at its
// marker. Empty when the resources are missing.
QString GuideHtml();
// The page "Mouse and Keyboard" on its own.
QString MouseKeyboardHtml();

// A text browser that reads the guide through GuideHtml, pictures and other pages from
// the resources.
class THelpBrowser : public QTextBrowser {
  Q_OBJECT

 public:
  explicit THelpBrowser(QWidget* parent = nullptr);
  QVariant loadResource(int type, const QUrl& name) override;
};

class THelpWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kTitle = "TURNEL4 Help";

  explicit THelpWindow(QWidget* parent = nullptr);

  // Shows the guide at its contents, or the page "Mouse and Keyboard", and raises the window.
  void showGuide();
  void showMouseAndKeyboard();

  THelpBrowser* browser() const { return browser_; }
  QPushButton* contentsButton() const { return contents_; }
  QPushButton* backButton() const { return back_; }
  QPushButton* forwardButton() const { return forward_; }

 private:
  void showPage(const char* url);

  THelpBrowser* browser_ = nullptr;
  QPushButton* contents_ = nullptr;
  QPushButton* back_ = nullptr;
  QPushButton* forward_ = nullptr;
  QPushButton* keys_ = nullptr;
};

// Adds "TURNEL4 Help" (F1) and "Mouse and Keyboard" to `menu` and to the window, so
// that F1 works while the menus are closed. The help window is made on first use, as a
// child of `window` (found again with HelpWindowOf).
void AddHelpCommands(QMainWindow* window, QMenu* menu);
// The help window of `window`; null before the guide was first asked for.
THelpWindow* HelpWindowOf(const QWidget* window);

}  // namespace turnel
