#pragma once

// A test's stand-in for one of the window's modal boxes (or its pause points). It stands in
// only while the TAnswer that set it lives; then the one before comes back, and in the program,
// which sets none, the real box is shown. So a stand-in cannot outlive the test, or the block,
// that made it, whether or not a box ever came to use it.

#include <utility>

namespace ui {

template <class Hook> class TSeam {
  public:
    class TAnswer {
      public:
        TAnswer(TSeam& seam, Hook hook)
            : seam_(seam), previous_(std::exchange(seam.hook_, std::move(hook))) {}
        ~TAnswer() { seam_.hook_ = std::move(previous_); }
        TAnswer(const TAnswer&) = delete;
        TAnswer& operator=(const TAnswer&) = delete;

      private:
        TSeam& seam_;
        Hook previous_;
    };

    // The stand-in until the returned answer goes.
    [[nodiscard]] TAnswer Answer(Hook hook) { return TAnswer(*this, std::move(hook)); }

    // False: no stand-in, the real box.
    explicit operator bool() const { return static_cast<bool>(hook_); }
    template <class... Arguments> decltype(auto) operator()(Arguments&&... arguments) const {
        return hook_(std::forward<Arguments>(arguments)...);
    }

  private:
    Hook hook_;
};

} // namespace ui
