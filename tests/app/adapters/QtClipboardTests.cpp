/*
 * Runs QtClipboard against the application's real clipboard: notes put there by setNotes are read
 * back both from Qt and through text(), and then foreign text and an emptied clipboard are read
 * through the same object.
 */
#include "app/adapters/QtClipboard.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include "document/NotesDocument.hpp"

namespace varkoon {
namespace {

TEST(QtClipboard, NotesGoOnAsTheirOwnTypeAndAsTextAndForeignTextComesBack) {
  QtClipboard clipboard;
  const std::string document = notes_document::encode(NotesClip{.notes = {Note{.pitch = 62, .start = 0, .length = 2}}});

  clipboard.setNotes(document);
  QApplication::processEvents();
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->data("application/x-varkoon-notes").toStdString(), document);
  EXPECT_EQ(data->text().toStdString(), document);
  EXPECT_EQ(clipboard.text(), document);

  // From here the content is not the adapter's own, so text() must not answer with the notes it
  // put there earlier.
  QGuiApplication::clipboard()->setText("hello from another program");
  QApplication::processEvents();
  EXPECT_EQ(clipboard.text(), "hello from another program");

  QGuiApplication::clipboard()->clear();
  QApplication::processEvents();
  // An empty clipboard gives nullopt, not an empty string.
  EXPECT_EQ(clipboard.text(), std::nullopt);
}

}  // namespace
}  // namespace varkoon
