#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace varkoon {

// A per-property change notification: observers subscribe and are called, on
// the main thread, during the operation that made the change.
class Signal {
 public:
  using Handler = std::function<void()>;

  // A copy would share the original's observers.
  Signal() = default;
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  // Ends the subscription when destroyed; safe to outlive the signal.
  class Connection {
   public:
    Connection() = default;
    Connection(Connection&&) noexcept = default;
    Connection& operator=(Connection&& other) noexcept {
      disconnect();
      handlers_ = std::move(other.handlers_);
      id_ = other.id_;
      return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { disconnect(); }

    void disconnect() {
      if (const auto handlers = handlers_.lock()) std::erase_if(*handlers, [&](auto& s) { return s.first == id_; });
      handlers_.reset();
    }

   private:
    friend class Signal;
    using Handlers = std::vector<std::pair<uint64_t, Handler>>;
    Connection(std::weak_ptr<Handlers> handlers, uint64_t id) : handlers_(std::move(handlers)), id_(id) {}
    std::weak_ptr<Handlers> handlers_;
    uint64_t id_ = 0;
  };

  [[nodiscard]] Connection connect(Handler handler) {
    handlers_->emplace_back(++lastId_, std::move(handler));
    return Connection(handlers_, lastId_);
  }

  // Observers may subscribe or unsubscribe while being told: work on a copy,
  // and skip any handler that was disconnected meanwhile. The list is held here
  // too, so an observer may even destroy the signal's owner.
  void emit() const {
    const auto handlers = handlers_;
    const auto snapshot = *handlers;
    for (const auto& [id, handler] : snapshot)
      if (isConnected(*handlers, id)) handler();
  }

 private:
  static bool isConnected(const Connection::Handlers& handlers, uint64_t id) {
    for (const auto& entry : handlers)
      if (entry.first == id) return true;
    return false;
  }

  std::shared_ptr<Connection::Handlers> handlers_ = std::make_shared<Connection::Handlers>();
  uint64_t lastId_ = 0;
};

// Gives a published property a new value and notifies its observers, unless
// the value is the one it has.
template <class T>
void assign(T& field, T value, const Signal& signal) {
  if (field == value) return;
  field = std::move(value);
  signal.emit();
}

}  // namespace varkoon
