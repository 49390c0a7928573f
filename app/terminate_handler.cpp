// What std::terminate calls. The C++ library's own default first writes the
// demangled name of the pending exception to stderr, and for that it links
// the whole demangler and MinGW's printf engine into the executable: more
// than a fifth of its size. A GUI program has no stderr anyone reads, and
// the end is the same abort(), so here terminate goes straight to it.
//
// This definition stands in for the library's because the C++ library is
// linked statically (cmake/mingw-i686.cmake): the linker takes the symbol
// from this object and never pulls the library's member that defines it.

#include <cstdlib>
#include <exception>

void __gnu_cxx::__verbose_terminate_handler() { std::abort(); }
