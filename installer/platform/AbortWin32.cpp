// How the Windows program ends on a bug: an exception that nothing caught, or a precondition
// that libstdc++'s assertions found broken. The library's own handlers print the exception's
// type or the broken condition on stderr, which a window program has not, and bring the
// demangler, the debug-mode formatter and printf with them (90 KB of the .exe). Defined here,
// theirs are never linked; the tests link the fault platform and keep them, with their text.

#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
    std::abort();
}

} // namespace __gnu_cxx

namespace std { // NOLINT(cert-dcl58-cpp): the library's own replaceable reporter

void __glibcxx_assert_fail(const char* /*file*/, int /*line*/, const char* /*function*/,
                           const char* /*condition*/) noexcept {
    std::abort();
}

} // namespace std
