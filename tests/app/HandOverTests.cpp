// A document handed over from a second launch or the file manager while
// another window has the focus: the editor comes to the front, and so does an
// alert the document causes.
#include <gtest/gtest.h>

#include <QDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QTest>

#include "app/instance/HandOver.hpp"
#include "app/support/AppHarness.hpp"
#include "files/AtomicWrite.hpp"
#include "document/ProjectStore.hpp"
#include "support/TempDir.hpp"
#include "ui/window/AlertPresenter.hpp"
#include "ui/window/MainView.hpp"

namespace varkoon {
namespace {

using testkit::AppHarness;
using testkit::TempDir;

TEST(HandOver, RaisesTheWindowAndAnyAlertAboveIt) {
  const TempDir dir;
  const auto good = dir / "good.varkoon", bad = dir / "bad.varkoon";
  ASSERT_EQ(atomicWrite(good, project_store::encode(Project())), std::nullopt);
  ASSERT_EQ(atomicWrite(bad, "{not json"), std::nullopt);
  AppHarness harness(std::nullopt);
  ASSERT_TRUE(harness.showActive());
  QWidget other;  // another application's window, as far as the editor can tell
  other.resize(200, 100);

  struct Case {
    const char* name;
    std::vector<std::filesystem::path> urls;
    bool minimized;
    bool alert;
  };
  const Case cases[] = {
      {"a document", {good}, false, false},
      {"just the window (a second launch without a file)", {}, false, false},
      {"while minimized", {good}, true, false},
      {"a document that cannot be read", {bad}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    if (c.minimized) harness.window().showMinimized();

    harness.app->openFromOutside(c.urls);
    QMessageBox* const alert = harness.app->content().alert().box();
    QWidget* const expected = c.alert ? static_cast<QWidget*>(alert) : &harness.window();
    ASSERT_NE(expected, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == expected; }, 2000));
    EXPECT_FALSE(harness.window().isMinimized());
    EXPECT_EQ(alert && alert->isVisible(), c.alert);
    if (alert && alert->isVisible()) alert->accept();
  }
}

// Save As, an alert or the export window would otherwise act on a song that
// changed behind them.
TEST(HandOver, WaitsWhileAModalDialogIsOpenThenDeliversInOrder) {
  for (const Qt::WindowModality modality : {Qt::ApplicationModal, Qt::WindowModal}) {
    SCOPED_TRACE(static_cast<int>(modality));
    QWidget window;
    window.show();
    std::vector<std::filesystem::path> delivered;
    HandOver handOver([&](const HandOver::URLs& urls) { delivered.push_back(urls.at(0)); });
    QDialog dialog(&window);
    dialog.setWindowModality(modality);
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);

    handOver.request({"first.varkoon"});
    handOver.request({"second.varkoon"});
    QTest::qWait(3 * HandOver::retryMilliseconds);
    EXPECT_TRUE(delivered.empty());
    dialog.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return delivered.size() == 2; }, 2000));
    EXPECT_EQ(delivered, (std::vector<std::filesystem::path>{"first.varkoon", "second.varkoon"}));
  }
}

}  // namespace
}  // namespace varkoon
