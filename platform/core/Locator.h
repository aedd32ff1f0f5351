// One service of a kind, reached from anywhere (static game code included) while
// whoever owns it keeps it bound. A binding is an object: it binds in its
// constructor and undoes itself in its destructor, so nothing stays bound to an
// object that has died, whatever way a scope is left.
//
//   class AdService : public engine::Locator<AdService> { ... };
//   engine::HouseAdService ads(engine);
//   AdService::Binding bound(&ads);         // AdService::currentOrNull() == &ads
//
// Bindings stack: the newest live one is in force, and when it goes the one it
// covered is back. A binding that dies out of turn only takes itself off the
// stack, so the service in force is always one whose binding still lives. Binding
// nullptr hides the ones below it (a test's "nothing bound here").
//
// Tag tells two locators of the same type apart (two keys that are both strings).
// The main thread only.
#pragma once

namespace engine {

template <typename T, typename Tag = T>
class Locator {
  public:
    class [[nodiscard]] Binding {
      public:
        explicit Binding(T* service) : service_(service), below_(top_) { top_ = this; }
        ~Binding() {
            for (Binding** link = &top_; *link != nullptr; link = &(*link)->below_) {
                if (*link == this) {
                    *link = below_;
                    break;
                }
            }
        }
        Binding(const Binding&) = delete;
        Binding& operator=(const Binding&) = delete;

      private:
        friend class Locator;
        T* service_;
        Binding* below_;
    };

    // The service in force, nullptr when none is.
    static T* currentOrNull() { return top_ != nullptr ? top_->service_ : nullptr; }

  private:
    static inline Binding* top_ = nullptr;
};

}  // namespace engine
