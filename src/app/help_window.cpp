/*
 * Builds the help window around a text browser that reads its pages from the program's resources.
 * GuideHtml reads guide.html and replaces its marker comment with the body of the
 * mouse-and-keyboard page; THelpBrowser's loadResource hands out that merged text whenever the
 * guide's resource path is asked for, so links, Back and Forward see the merged page too.
 * AddHelpCommands creates the window lazily as a direct child of the main window, and HelpWindowOf
 * finds it again, so repeated commands reuse one window.
 */
#include "app/help_window.h"

#include <QAction>
#include <QFile>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/resources.h"

namespace turnel {

namespace {

// Where guide.html takes the page "Mouse and Keyboard".
const char* const kMouseKeyboardMarker = "<!-- mouse and keyboard -->";

// A file that cannot be opened gives an empty string, which GuideHtml and MouseKeyboardHtml pass
// on unchanged.
QString readResource(const QString& path) {
  InitAppResources();
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(f.readAll());
}

// The part of an HTML page between <body> and </body>.
QString bodyOf(const QString& html) {
  // Only a bare "<body>" tag matches; with attributes, or with no closing tag after it, the whole
  // page is returned.
  const qsizetype open = html.indexOf(QLatin1String("<body>"));
  const qsizetype close = html.lastIndexOf(QLatin1String("</body>"));
  if (open < 0 || close < open) return html;
  // The 6 skips the length of "<body>": in "<html><body>X</body>" the tag is at 6 and the end tag
  // at 13, giving mid(12, 1), which is "X".
  return html.mid(open + 6, close - open - 6);
}

// "qrc:/help/guide.html" gives "/help/guide.html"; callers put ":" in front to form the Qt
// resource path.
QString resourcePath(const char* url) { return QUrl(QString::fromLatin1(url)).path(); }

}  // namespace

QString MouseKeyboardHtml() {
  return readResource(QStringLiteral(":") + resourcePath(kMouseKeyboardUrl));
}

QString GuideHtml() {
  QString guide = readResource(QStringLiteral(":") + resourcePath(kGuideUrl));
  // Every occurrence of the marker is replaced; a guide without the marker comes back unchanged.
  guide.replace(QLatin1String(kMouseKeyboardMarker), bodyOf(MouseKeyboardHtml()));
  return guide;
}

THelpBrowser::THelpBrowser(QWidget* parent) : QTextBrowser(parent) {
  setOpenLinks(true);
  // Links to the web open in the desktop's browser; the guide's own stay here.
  setOpenExternalLinks(true);
}

QVariant THelpBrowser::loadResource(int type, const QUrl& name) {
  // Only HTML requests for the guide's qrc path are rerouted; pictures and other pages go to the
  // base class.
  if (type == QTextDocument::HtmlResource && name.scheme() == QLatin1String("qrc") &&
      name.path() == resourcePath(kGuideUrl))
    return GuideHtml();
  return QTextBrowser::loadResource(type, name);
}

THelpWindow::THelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(QString::fromLatin1(kTitle));
  setWindowIcon(AppIcon());
  browser_ = new THelpBrowser(this);
  browser_->setToolTip(
      QStringLiteral("The user guide: click a link to go to its part; Back returns."));
  contents_ = new QPushButton(QStringLiteral("Contents"), this);
  contents_->setToolTip(QStringLiteral("Shows the guide's table of contents."));
  keys_ = new QPushButton(QStringLiteral("Mouse and Keyboard"), this);
  keys_->setToolTip(QStringLiteral("Shows every mouse gesture and key on one page."));
  back_ = new QPushButton(QStringLiteral("Back"), this);
  back_->setToolTip(QStringLiteral("Goes back to the part shown before."));
  forward_ = new QPushButton(QStringLiteral("Forward"), this);
  forward_->setToolTip(QStringLiteral("Goes forward again after Back."));
  // Both start disabled and then follow the browser's history through the two connections below.
  back_->setEnabled(false);
  forward_->setEnabled(false);

  connect(contents_, &QPushButton::clicked, this, &THelpWindow::showGuide);
  connect(keys_, &QPushButton::clicked, this, &THelpWindow::showMouseAndKeyboard);
  connect(back_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
  connect(forward_, &QPushButton::clicked, browser_, &QTextBrowser::forward);
  connect(browser_, &QTextBrowser::backwardAvailable, back_, &QPushButton::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QPushButton::setEnabled);

  // Escape closes the guide, as it closes a dialog.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  // The shortcut fires while this window is active, whichever child has focus.
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, &QWidget::close);

  auto* row = new QHBoxLayout;
  row->addWidget(contents_);
  row->addWidget(keys_);
  row->addStretch(1);
  row->addWidget(back_);
  row->addWidget(forward_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addLayout(row);
  layout->addWidget(browser_, 1);
  resize(760, 640);
}

void THelpWindow::showPage(const char* url) {
  browser_->setSource(QUrl(QString::fromLatin1(url)));
  browser_->scrollToAnchor(QString());
  // A minimized window is restored first; raise and activateWindow then bring it to the front with
  // focus.
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

void THelpWindow::showGuide() { showPage(kGuideUrl); }

void THelpWindow::showMouseAndKeyboard() { showPage(kMouseKeyboardUrl); }

THelpWindow* HelpWindowOf(const QWidget* window) {
  // Direct children only, so a help window deeper in the tree is not found; AddHelpCommands makes
  // at most one per window this way.
  return window->findChild<THelpWindow*>(QString(), Qt::FindDirectChildrenOnly);
}

void AddHelpCommands(QMainWindow* window, QMenu* menu) {
  // Made on the first trigger with `window` as parent, so it is deleted with the main window;
  // later triggers find the same one.
  auto helpWindow = [window] {
    THelpWindow* h = HelpWindowOf(window);
    return h ? h : new THelpWindow(window);
  };
  auto* guide = new QAction(QString::fromLatin1(THelpWindow::kTitle), window);
  guide->setObjectName(QStringLiteral("AHelpContents"));
  guide->setShortcut(QKeySequence(Qt::Key_F1));
  guide->setShortcutContext(Qt::WindowShortcut);
  QObject::connect(guide, &QAction::triggered, window, [helpWindow] { helpWindow()->showGuide(); });
  auto* keys = new QAction(QStringLiteral("Mouse and Keyboard"), window);
  keys->setObjectName(QStringLiteral("AHelpMouseKeyboard"));
  QObject::connect(keys, &QAction::triggered, window,
                   [helpWindow] { helpWindow()->showMouseAndKeyboard(); });
  // Each action goes on both the window and the menu, so the F1 shortcut and the menu entry share
  // one action.
  for (QAction* a : {guide, keys}) {
    window->addAction(a);
    menu->addAction(a);
  }
}

}  // namespace turnel
