/*
 * Puts notes on the system clipboard as the same UTF-8 bytes in two formats, and reads text back
 * with the notes format preferred.
 */
#include "app/adapters/QtClipboard.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "document/NotesDocument.hpp"

namespace varkoon {
namespace {

const QString& notesType() {
  // The explicit size means that mimeType needs no terminating null.
  static const QString type = QString::fromUtf8(notes_document::mimeType.data(),
                                                static_cast<qsizetype>(notes_document::mimeType.size()));
  return type;
}

}  // namespace

void QtClipboard::setNotes(const std::string& document) {
  auto* const data = new QMimeData;  // the clipboard takes it
  const QByteArray bytes = QByteArray::fromStdString(document);
  data->setData(notesType(), bytes);
  data->setText(QString::fromUtf8(bytes));
  QGuiApplication::clipboard()->setMimeData(data);
}

std::optional<std::string> QtClipboard::text() const {
  const QMimeData* const data = QGuiApplication::clipboard()->mimeData();
  if (!data) return std::nullopt;
  // Asked first because setNotes offers plain text as well; these bytes come back without a detour
  // through QString.
  if (data->hasFormat(notesType())) return data->data(notesType()).toStdString();
  if (data->hasText()) return data->text().toStdString();
  return std::nullopt;
}

}  // namespace varkoon
