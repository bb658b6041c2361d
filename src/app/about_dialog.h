// The About dialog: program name, maker, the maker's web address and the version.
#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

#include <functional>

class QLabel;
class QPushButton;

namespace turnel {

class TAboutDlg : public QDialog {
  Q_OBJECT

 public:
  // The maker's web address shown as the link.
  static const char* const kMakerAddress;

  explicit TAboutDlg(QWidget* parent = nullptr);

  // Centred over the parent window, modal.
  void Execute();

  // The version text: the application version as four numbers
  // (major.minor.release.build, missing parts 0), or "4.0" when it has none.
  static QString VersionText(const QString& applicationVersion);

  QLabel* versionLabel() const { return version_; }
  QLabel* linkLabel() const { return link_; }
  QPushButton* okButton() const { return ok_; }

  // What a click on the link does; by default asks the desktop to open the address.
  // Failures are ignored.
  void setLinkOpener(std::function<bool(const QUrl&)> opener) { opener_ = std::move(opener); }
  void openLink();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* version_ = nullptr;
  QLabel* link_ = nullptr;
  QPushButton* ok_ = nullptr;
  std::function<bool(const QUrl&)> opener_;
};

}  // namespace turnel
