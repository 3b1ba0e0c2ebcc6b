#include "ui/widgets/Observe.hpp"

#include <QObject>
#include <QWidget>
#include <memory>
#include <vector>

#include "viewmodel/Signal.hpp"

namespace varkoon {
namespace {

// A child of the owner, so Qt destroys it, and with it the subscriptions, with the owner.
class Subscriptions : public QObject {
 public:
  explicit Subscriptions(QObject& owner) : QObject(&owner) {}
  std::vector<Signal::Connection> connections;
};

}  // namespace

void observe(QObject& owner, std::initializer_list<Signal*> sources, std::function<void()> onChange) {
  auto* const subscriptions = new Subscriptions(owner);  // owned by owner
  const auto shared = std::make_shared<const std::function<void()>>(std::move(onChange));
  for (Signal* const signal : sources)
    subscriptions->connections.push_back(signal->connect([shared] { (*shared)(); }));
}

void observeUpdate(QWidget& widget, std::initializer_list<Signal*> sources) {
  observe(widget, sources, [&widget] { widget.update(); });
}

}  // namespace varkoon
