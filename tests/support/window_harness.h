// What the window tests share: a main window shown on the test display and settled, key
// presses through the shortcut map as a keyboard delivers them, and a fixture whose
// Setup.ini and recovery copies live in a folder of the test, never in the user's.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeySequence>
#include <QTemporaryDir>

#include <memory>

#include "app/main_window.h"
#include "qstring_print.h"

// What QTest uses to let a key press go through the shortcut map first.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k,
                                               Qt::KeyboardModifiers mods,
                                               const QString& text = QString(),
                                               bool autorep = false, ushort count = 1);

namespace turnel::test {

// Runs the posted events and the window's idle pass until both are quiet.
inline void Settle(TMainFrm& w, int rounds = 5) {
  for (int k = 0; k < rounds; ++k) {
    QApplication::processEvents();
    w.runIdleNow();
  }
}

// A window with these options, shown, made the active window and settled.
inline std::unique_ptr<TMainFrm> ShowWindow(const TMainFrmOptions& options) {
  auto w = std::make_unique<TMainFrm>(options);
  w->show();
  QApplication::setActiveWindow(w.get());
  Settle(*w);
  return w;
}

// The first chord of keys, pressed through the shortcut map of the active window. True when
// a shortcut took it.
inline bool PressShortcut(QWidget& window, const QKeySequence& keys) {
  const QKeyCombination kc = keys[0];
  QApplication::setActiveWindow(&window);
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
  return qt_sendShortcutOverrideEvent(target, 0, kc.key(), kc.keyboardModifiers());
}

// Settings and recovery copies in a temporary folder of the test.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
  }
  QTemporaryDir home;
};

}  // namespace turnel::test
