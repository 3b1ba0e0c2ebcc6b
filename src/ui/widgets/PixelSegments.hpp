#pragma once
// A single-choice picker: one PixelButton per option (padding 7, a 10-point
// label in background when selected, else textDim), overlapping by one
// point so neighbouring borders share a line; the selected segment is
// stacked above its neighbours. A click writes the option through the
// binding and then calls onChange, also when it was already selected.
//
//   auto* bars = new PixelSegments<int>(
//       {1, 2, 4, 8, 16}, [](const int& b) { return QString::number(b); },
//       {[&vm] { return vm.project().bars; }, [&vm](const int& b) { vm.setBars(b); }},
//       Palette::accent(ChannelKind::pulse2), {}, parent);
//   observe(*bars, {&vm.changed().project}, [bars] { bars->refresh(); });
//
// With the keyboard focus (by Tab, on the row), Left and Right (or Down and
// Up) choose the neighbouring option, as a click on it does.
//
// PixelSegmentRow is the index-based core, usable on its own.
#include <QColor>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "ui/widgets/Binding.hpp"

namespace varkoon {

class PixelButton;
class PixelLabel;

class PixelSegmentRow : public QWidget {
 public:
  // `onClick` receives the index of the clicked segment.
  PixelSegmentRow(const QStringList& labels, QColor accent, std::function<void(int)> onClick,
                  QWidget* parent = nullptr);

  int count() const { return static_cast<int>(buttons_.size()); }
  PixelButton* segment(int index) const { return buttons_.at(static_cast<size_t>(index)); }
  int selectedIndex() const { return selected_; }
  // -1 (or any index out of range) selects none.
  void setSelectedIndex(int index);
  void setAccent(QColor accent);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeSegments();

  std::vector<PixelButton*> buttons_;
  std::vector<PixelLabel*> labels_;
  std::function<void(int)> onClick_;
  int selected_ = -1;
};

template <class T>
class PixelSegments : public PixelSegmentRow {
 public:
  PixelSegments(std::vector<T> options, const std::function<QString(const T&)>& label, Binding<T> selection,
                QColor accent, std::function<void(const T&)> onChange = {}, QWidget* parent = nullptr)
      : PixelSegmentRow(labelsOf(options, label), accent, [this](int index) { clicked(index); }, parent),
        options_(std::move(options)),
        selection_(std::move(selection)),
        onChange_(std::move(onChange)) {
    refresh();
  }

  const std::vector<T>& options() const { return options_; }

  // Re-reads the selection; call it when the bound value changes.
  void refresh() {
    const T current = selection_.get();
    const auto found = std::find(options_.begin(), options_.end(), current);
    setSelectedIndex(found == options_.end() ? -1 : static_cast<int>(found - options_.begin()));
  }

 private:
  static QStringList labelsOf(const std::vector<T>& options, const std::function<QString(const T&)>& label) {
    QStringList labels;
    for (const T& option : options) labels.append(label(option));
    return labels;
  }

  void clicked(int index) {
    const T option = options_.at(static_cast<size_t>(index));
    selection_.set(option);
    if (onChange_) onChange_(option);
    refresh();
  }

  std::vector<T> options_;
  Binding<T> selection_;
  std::function<void(const T&)> onChange_;
};

}  // namespace varkoon
