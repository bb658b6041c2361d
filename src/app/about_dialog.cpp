/*
 * Builds a fixed-size modal dialog: an icon and two title lines over a framed panel, a clickable
 * address label, a version label, and a centred OK button. The address label becomes clickable
 * because the dialog installs itself as its event filter. A left-button release on it calls
 * openLink, which passes the label's text as a URL to a replaceable opener function. Execute
 * centres the dialog over the parent's top-level window before running it modally.
 */
#include "app/about_dialog.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dialog_placement.h"
#include "app/resources.h"

namespace turnel {

const char* const TAboutDlg::kMakerAddress = "https://orvae-project.example.org/";

namespace {

// Makes a label owned by parent with the given point size and weight, keeping the rest of the
// label's default font.
QLabel* textLabel(const QString& text, int points, QWidget* parent, bool bold = false) {
  auto* label = new QLabel(text, parent);
  QFont f = label->font();
  f.setPointSize(points);
  f.setBold(bold);
  label->setFont(f);
  return label;
}

}  // namespace

QString TAboutDlg::VersionText(const QString& applicationVersion) {
  const QStringList parts = applicationVersion.trimmed().split(QLatin1Char('.'));
  if (applicationVersion.trimmed().isEmpty() || parts.size() > 4) return QStringLiteral("4.0");
  QStringList numbers;
  for (const QString& p : parts) {
    bool ok = false;
    const uint v = p.toUInt(&ok);
    // Each part of a file version is a 16-bit number.
    if (!ok || v > 65535) return QStringLiteral("4.0");
    numbers << QString::number(v);
  }
  while (numbers.size() < 4) numbers << QStringLiteral("0");
  return numbers.join(QLatin1Char('.'));
}

TAboutDlg::TAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Version Infomation"));
  setModal(true);
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
  // Default opener; setLinkOpener can replace it.
  opener_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

  auto* panel = new QFrame(this);
  panel->setFrameShape(QFrame::StyledPanel);
  auto* icon = new QLabel(panel);
  icon->setPixmap(AppIconPixmap(64));
  icon->setFixedSize(64, 64);
  auto* title = textLabel(QStringLiteral("TURNEL"), 25, panel, true);
  auto* subtitle = textLabel(QStringLiteral("- Sculpted Prim / Mesh Maker -"), 14, panel);
  auto* maker = textLabel(QStringLiteral("ORVAE PROJECT"), 16, panel);
  maker->setAlignment(Qt::AlignCenter);
  link_ = textLabel(QString::fromLatin1(kMakerAddress), 16, panel);
  link_->setAlignment(Qt::AlignCenter);
  link_->setStyleSheet(QStringLiteral("QLabel { color: blue; }"));
  link_->setCursor(Qt::PointingHandCursor);
  // A QLabel has no click signal of its own; eventFilter below turns left-button releases on it
  // into openLink.
  link_->installEventFilter(this);
  link_->setToolTip(QStringLiteral("Opens the maker's web site in your browser."));
  version_ = new QLabel(VersionText(QCoreApplication::applicationVersion()), panel);
  version_->setAlignment(Qt::AlignRight);

  auto* head = new QHBoxLayout;
  head->addWidget(icon, 0, Qt::AlignTop);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(0);
  titles->addWidget(title);
  titles->addWidget(subtitle);
  head->addLayout(titles, 1);

  auto* inner = new QVBoxLayout(panel);
  inner->addLayout(head);
  inner->addStretch(1);
  inner->addWidget(maker);
  inner->addWidget(link_);
  inner->addStretch(1);
  inner->addWidget(version_);

  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setToolTip(QStringLiteral("Closes this window."));
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addStretch(1);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(8, 8, 8, 8);
  outer->addWidget(panel, 1);
  outer->addLayout(buttons);
  // expandedTo keeps the larger of the design size and what the layout needs, in each direction
  // separately.
  setFixedSize(QSize(395, 264).expandedTo(minimumSizeHint()));
}

void TAboutDlg::openLink() {
  // The URL is read from the label's text at click time. With no opener set nothing happens, and
  // the opener's result is discarded.
  if (opener_) opener_(QUrl(link_->text()));
}

// Returning true consumes the release so the label does not also handle it; every other event and
// widget goes to the base class.
bool TAboutDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == link_ && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    openLink();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TAboutDlg::Execute() {
  // With no parent, CentreOverWindow returns at once and the dialog keeps its default position.
  CentreOverWindow(this, parentWidget() ? parentWidget()->window() : nullptr);
  exec();
}

}  // namespace turnel
